# Runs one dialogue of dialogues.cmake against the built program and
# compares standard output byte for byte, and the exit status.
#   cmake -DSETUP=<file> -DCASE=<name> -DPLOTTER=<mode> -P run_dialogue.cmake
# The plotters are those of dialogues.cmake.
# SETUP sets PROGRAM, EMULATOR (empty unless cross-compiled), WORK_ROOT,
# STRACE, STANDIN_PLOTTER (the stand-in for this platform) and, for Windows
# programs, TARGET_WINDOWS.
# Output is captured to files: an output variable would drop the carriage
# returns that some platforms write.
cmake_minimum_required(VERSION 3.16)

include(${SETUP})

function(dialogue name)
  if(name STREQUAL CASE)
    cmake_parse_arguments(PARSE_ARGV 1 D "${dialogue_flags}" "${dialogue_values}" "${dialogue_lists}")
    set(found TRUE PARENT_SCOPE)
    set(input "${D_INPUT}" PARENT_SCOPE)
    set(expected "${D_OUTPUT}" PARENT_SCOPE)
    set(expected_status "${D_STATUS}" PARENT_SCOPE)
  endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/dialogues.cmake)
if(NOT found)
  message(FATAL_ERROR "no dialogue named ${CASE}")
endif()

set(plot_line "plot x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10\n")
if(TARGET_WINDOWS)
  # Standard output and the pipe are text streams there: every line feed
  # arrives as CR LF.
  string(REPLACE "\n" "\r\n" expected "${expected}")
  string(REPLACE "\n" "\r\n" plot_line "${plot_line}")
endif()

function(shown text out)
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(expect_file_bytes file want what)
  file(WRITE ${file}.expected "${want}")
  file(READ ${file}.expected want_hex HEX)
  set(got_hex "")
  set(got "")
  if(EXISTS ${file})
    file(READ ${file} got_hex HEX)
    file(READ ${file} got)
  endif()
  if(NOT got_hex STREQUAL want_hex)
    shown("${got}" got)
    shown("${want}" want)
    message(FATAL_ERROR "${what} differs\n  got:  ${got}\n  want: ${want}\n  got bytes:  ${got_hex}\n  want bytes: ${want_hex}")
  endif()
endfunction()

set(dir ${WORK_ROOT}/${CASE}.${PLOTTER})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/bin ${dir}/home)
file(WRITE ${dir}/input "${input}")

# The stand-in takes the plotting command's name; the real gnuplot, if the
# machine has one, is never reached and could not write to the console.
# On Windows the plotting command is pgnuplot, else gnuplot; the stand-ins
# are copied in under those names (standins), and the one whose records are
# checked is recorded.
set(path "${dir}/bin")
set(runs 1)
set(prefix "")
if(TARGET_WINDOWS)
  set(recorded pgnuplot)
else()
  set(recorded gnuplot)
endif()
set(standins ${recorded})
set(stays FALSE)
if(PLOTTER MATCHES "^(record|late|lingering|stubborn)$")
  # It records into its working folder, the case's, which it shares with
  # the program.
  set(path "${dir}/bin:/usr/bin:/bin")
  if(PLOTTER STREQUAL "late")
    set(ENV{PLOT_STANDIN} "late")
  elseif(PLOTTER STREQUAL "lingering")
    set(ENV{PLOT_STANDIN} "linger")
    set(stays TRUE)
  elseif(PLOTTER STREQUAL "stubborn")
    set(ENV{PLOT_STANDIN} "stubborn")
    set(stays TRUE)
    set(recorded "")
  endif()
elseif(PLOTTER MATCHES "^(gnuplot_only|both)$")
  if(NOT TARGET_WINDOWS)
    message(FATAL_ERROR "${PLOTTER} is a Windows plotter")
  endif()
  set(recorded gnuplot)
  set(standins gnuplot)
  if(PLOTTER STREQUAL "both")
    set(recorded pgnuplot)
    set(standins pgnuplot gnuplot)
  endif()
elseif(PLOTTER STREQUAL "deaf" OR PLOTTER STREQUAL "deaf_late")
  set(ENV{PLOT_STANDIN} "deaf")
  set(recorded "")
  if(PLOTTER STREQUAL "deaf")
    # Enough runs to meet the race; an emulator's start-up is slow.
    if(EMULATOR)
      set(runs 3)
    else()
      set(runs 25)
    endif()
  elseif(EMULATOR OR NOT STRACE)
    message("SKIPPED: holding the program up needs strace on a native build")
    return()
  else()
    # Delays the program after it has started the command, so that every
    # write meets a command that has already exited.
    set(prefix ${STRACE} -o /dev/null -e trace=clone,clone3,vfork
               -e inject=clone,clone3,vfork:delay_exit=300000)
  endif()
elseif(PLOTTER STREQUAL "no_pipe")
  if(EMULATOR OR NOT STRACE)
    message("SKIPPED: failing the pipe needs strace on a native build")
    return()
  endif()
  set(prefix ${STRACE} -o /dev/null -e trace=pipe,pipe2 -e inject=pipe,pipe2:error=EMFILE)
  set(recorded "")
  set(standins "")
elseif(PLOTTER STREQUAL "missing")
  set(recorded "")
  set(standins "")
else()
  message(FATAL_ERROR "unknown plotter ${PLOTTER}")
endif()
foreach(name IN LISTS standins)
  if(TARGET_WINDOWS)
    # A Windows program finds its plotting command in its own folder.
    file(COPY_FILE ${STANDIN_PLOTTER} ${dir}/${name}.exe)
  else()
    file(CREATE_LINK ${STANDIN_PLOTTER} ${dir}/bin/${name} SYMBOLIC)
  endif()
endforeach()

if(prefix MATCHES "strace")
  # A sanitizer build's leak check cannot run under ptrace.
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
endif()
set(ENV{PATH} "${path}")
set(ENV{HOME} "${dir}/home")
set(ENV{GNUTERM} "dumb")
unset(ENV{DISPLAY})

# A native run takes milliseconds; a stall fails its own row, here, long
# before the suite's time is up. An emulator starts slowly. A plotter that
# stays holds the run up to the program's bound of 5 s.
if(EMULATOR)
  set(bound 20)
else()
  set(bound 5)
endif()
if(stays)
  math(EXPR bound "${bound} + 7")
endif()
string(TIMESTAMP row_started "%s" UTC)
foreach(run RANGE 1 ${runs})
  file(REMOVE ${dir}/output)
  execute_process(
    COMMAND ${prefix} ${EMULATOR} ${PROGRAM}
    WORKING_DIRECTORY ${dir}
    INPUT_FILE ${dir}/input
    OUTPUT_FILE ${dir}/output
    ERROR_FILE ${dir}/error
    RESULT_VARIABLE status
    TIMEOUT ${bound})
  string(TIMESTAMP now "%s" UTC)
  math(EXPR row_seconds "${now} - ${row_started}")
  if(status MATCHES "timeout" OR row_seconds GREATER bound)
    message(FATAL_ERROR "run ${run}: the program stalled: the row has taken ${row_seconds} s, the bound is ${bound} s")
  endif()
  if(NOT status STREQUAL expected_status)
    file(READ ${dir}/error error)
    message(FATAL_ERROR "run ${run}: exit status ${status}, want ${expected_status}\n${error}")
  endif()
  expect_file_bytes(${dir}/output "${expected}" "run ${run}: standard output")
endforeach()

if(stays)
  # The run has ended while the stand-in stays; this test ends it, and it
  # must still have been there.
  file(STRINGS ${dir}/${standins}_pid pid)
  if(TARGET_WINDOWS)
    execute_process(COMMAND ${EMULATOR} taskkill /f /pid ${pid} RESULT_VARIABLE gone OUTPUT_QUIET ERROR_QUIET)
  else()
    execute_process(COMMAND kill ${pid} RESULT_VARIABLE gone OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT gone EQUAL 0)
    message(FATAL_ERROR "the stand-in that stays had ended by the end of the run")
  endif()
endif()
if(recorded)
  # The program waits for a command that ends once it has its input, so
  # the records are complete when the run has ended.
  if(NOT EXISTS ${dir}/${recorded}_done)
    message(FATAL_ERROR "the run ended before ${recorded} had ended")
  endif()
  expect_file_bytes(${dir}/${recorded}_input "${plot_line}" "what ${recorded} read")
  expect_file_bytes(${dir}/${recorded}_args "1\n-persist\n" "the arguments of ${recorded}")
  if(NOT recorded STREQUAL "gnuplot" AND EXISTS ${dir}/gnuplot_args)
    message(FATAL_ERROR "gnuplot was started as well as ${recorded}")
  endif()
  if(TARGET_WINDOWS)
    # A console of its own, shared with cmd.exe only, not the program's.
    file(STRINGS ${dir}/${recorded}_console sharing)
    if(NOT sharing EQUAL 2)
      message(FATAL_ERROR "${recorded} shares its console with ${sharing} processes, want 2 (itself and cmd.exe)")
    endif()
  endif()
endif()

if(PLOTTER STREQUAL "missing")
  # The command interpreter says once that it found no plotting command.
  file(STRINGS ${dir}/error complaints)
  list(LENGTH complaints lines)
  if(NOT lines EQUAL 1)
    file(READ ${dir}/error error)
    message(FATAL_ERROR "want one line on standard error, got ${lines}:\n${error}")
  endif()
endif()
if(PLOTTER STREQUAL "record")
  if(NOT TARGET_WINDOWS)
    # Masks in hexadecimal; SIGPIPE (13) is bit 12, the fourth digit from
    # the right. The command must get SIGPIPE as the user's shell has it.
    file(STRINGS ${dir}/gnuplot_signals masks)
    foreach(line IN LISTS masks)
      string(REGEX MATCH "^(Sig[A-Za-z]+):[ \t]*([0-9a-f]+)$" parsed "${line}")
      string(LENGTH "${CMAKE_MATCH_2}" digits)
      math(EXPR at "${digits} - 4")
      string(SUBSTRING "${CMAKE_MATCH_2}" ${at} 1 digit)
      if(digit MATCHES "[13579bdf]")
        message(FATAL_ERROR "the plotting command has SIGPIPE in ${CMAKE_MATCH_1}: ${line}")
      endif()
    endforeach()
  endif()
endif()
