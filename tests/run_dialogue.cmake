# Runs one dialogue of dialogues.cmake against the built program and
# compares standard output byte for byte, and the exit status.
#   cmake -DSETUP=<file> -DCASE=<name> -DPLOTTER=<mode> -P run_dialogue.cmake
# The plotters are those of dialogues.cmake.
# SETUP sets PROGRAM, EMULATOR (empty unless cross-compiled), WORK_ROOT,
# STRACE, and for Windows programs TARGET_WINDOWS and STANDIN_PLOTTER.
# Output is captured to files: an output variable would drop the carriage
# returns that some platforms write.
cmake_minimum_required(VERSION 3.16)

include(${SETUP})

function(dialogue name)
  if(name STREQUAL CASE)
    cmake_parse_arguments(PARSE_ARGV 1 D "WINDOW" "INPUT;OUTPUT;STATUS" "PLOTTERS;WINDOWS_PLOTTERS")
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
# On Windows the plotting command is pgnuplot, else gnuplot (recorded), and
# the stand-ins are copied in under those names (standins).
set(path "${dir}/bin")
set(runs 1)
set(prefix "")
set(recorded "")
set(standins "")
if(PLOTTER STREQUAL "record")
  # It records into its working folder, the case's, which it shares with
  # the program.
  set(script "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > gnuplot_args\ngrep '^Sig[BI]' /proc/self/status > plot_signals\nexec cat > gnuplot_input\n")
  set(path "${dir}/bin:/usr/bin:/bin")
  if(TARGET_WINDOWS)
    set(recorded pgnuplot)
  else()
    set(recorded gnuplot)
  endif()
  set(standins ${recorded})
elseif(PLOTTER MATCHES "^(gnuplot_only|both|lingering)$")
  if(NOT TARGET_WINDOWS)
    message(FATAL_ERROR "${PLOTTER} is a Windows plotter")
  endif()
  set(recorded gnuplot)
  set(standins gnuplot)
  if(PLOTTER STREQUAL "both")
    set(recorded pgnuplot)
    set(standins pgnuplot gnuplot)
  elseif(PLOTTER STREQUAL "lingering")
    set(ENV{PLOT_STANDIN} "linger")
  endif()
elseif(PLOTTER STREQUAL "deaf" OR PLOTTER STREQUAL "deaf_late")
  set(script "#!/bin/sh\nexit 0\n")
  set(ENV{PLOT_STANDIN} "deaf")
  set(standins pgnuplot)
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
elseif(NOT PLOTTER STREQUAL "missing")
  message(FATAL_ERROR "unknown plotter ${PLOTTER}")
endif()
if(TARGET_WINDOWS)
  # A Windows program finds its plotting command in its own folder.
  foreach(name IN LISTS standins)
    file(COPY_FILE ${STANDIN_PLOTTER} ${dir}/${name}.exe)
  endforeach()
elseif(DEFINED script)
  file(WRITE ${dir}/standin "${script}")
  file(COPY ${dir}/standin DESTINATION ${dir}/bin
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  file(RENAME ${dir}/bin/standin ${dir}/bin/gnuplot)
endif()

if(prefix MATCHES "strace")
  # A sanitizer build's leak check cannot run under ptrace.
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
endif()
set(ENV{PATH} "${path}")
set(ENV{HOME} "${dir}/home")
set(ENV{GNUTERM} "dumb")
unset(ENV{DISPLAY})

# A native run takes milliseconds; a stall fails its own row, here, long
# before the suite's time is up. An emulator starts slowly.
if(EMULATOR)
  set(bound 20)
else()
  set(bound 5)
endif()
if(PLOTTER STREQUAL "lingering")
  # A Windows run takes a second or two; the stand-in stays for a minute.
  set(bound 10)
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

if(TARGET_WINDOWS AND recorded)
  # The program goes on once its line is taken; the stand-in may still be
  # writing its records, and cmd.exe deciding whether to start gnuplot.
  math(EXPR ticks "${bound} * 10")
  foreach(tick RANGE 1 ${ticks})
    if(EXISTS ${dir}/${recorded}_done)
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
endif()
if(PLOTTER STREQUAL "lingering")
  # The run has ended while the stand-in stays; this test ends it.
  file(STRINGS ${dir}/gnuplot_pid pid)
  execute_process(COMMAND ${EMULATOR} taskkill /f /pid ${pid} OUTPUT_QUIET ERROR_QUIET)
endif()
if(recorded)
  expect_file_bytes(${dir}/${recorded}_input "${plot_line}" "what ${recorded} read")
  expect_file_bytes(${dir}/${recorded}_args "1\n-persist\n" "the arguments of ${recorded}")
  if(NOT recorded STREQUAL "gnuplot" AND EXISTS ${dir}/gnuplot_args)
    message(FATAL_ERROR "gnuplot was started as well as ${recorded}")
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
  if(NOT EMULATOR AND NOT TARGET_WINDOWS)
    # Masks in hexadecimal; SIGPIPE (13) is bit 12, the fourth digit from
    # the right. The command must get SIGPIPE as the user's shell has it.
    file(STRINGS ${dir}/plot_signals masks)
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
