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
include(${CMAKE_CURRENT_LIST_DIR}/support/own_children.cmake)

function(dialogue name)
  if(name STREQUAL CASE)
    cmake_parse_arguments(PARSE_ARGV 1 D "${dialogue_flags}" "${dialogue_values}" "${dialogue_lists}")
    set(found TRUE PARENT_SCOPE)
    set(input "${D_INPUT}" PARENT_SCOPE)
    set(expected "${D_OUTPUT}" PARENT_SCOPE)
    set(expected_status "${D_STATUS}" PARENT_SCOPE)
    set(stream "${D_STREAM}" PARENT_SCOPE)
  endif()
endfunction()
function(plotter name)
  if(name STREQUAL PLOTTER)
    cmake_parse_arguments(PARSE_ARGV 1 P "${plotter_flags}" "${plotter_values}" "${plotter_lists}")
    set(plotter_found TRUE PARENT_SCOPE)
    foreach(field MODE RECORDS STRACE RUNS RUNS_EMULATED STAYS STANDINS)
      set(plotter_${field} "${P_${field}}" PARENT_SCOPE)
    endforeach()
  endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/dialogues.cmake)
if(NOT found)
  message(FATAL_ERROR "no dialogue named ${CASE}")
endif()
if(NOT plotter_found)
  message(FATAL_ERROR "unknown plotter ${PLOTTER}")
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
    message(FATAL_ERROR "${what} differs\n  got:  ${got}\n  want: ${want}\n  got bytes:  ${got_hex}\n  want bytes: ${want_hex}${failure_report}")
  endif()
endfunction()

# Everything the run left in its folder, so that a failure of the records
# explains itself: each file's size and first bytes, and how long the row took.
function(records_report out)
  file(GLOB files RELATIVE ${dir} ${dir}/*)
  set(report "\nthe row took ${row_seconds} s (the program's bound is 5 s after the line); the run's folder:")
  foreach(name IN LISTS files)
    if(IS_DIRECTORY ${dir}/${name})
      continue()
    endif()
    file(SIZE ${dir}/${name} size)
    file(READ ${dir}/${name} head LIMIT 160)
    shown("${head}" head)
    string(APPEND report "\n  ${name} (${size} bytes): ${head}")
  endforeach()
  set(${out} "${report}" PARENT_SCOPE)
endfunction()
set(failure_report "")

set(dir ${WORK_ROOT}/${CASE}.${PLOTTER})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/bin ${dir}/home)
file(WRITE ${dir}/input "${input}")

# The stand-in takes the plotting command's name; the real gnuplot, if the
# machine has one, is never reached and could not write to the console.
# On Windows the plotting command is pgnuplot, else gnuplot.
if(TARGET_WINDOWS)
  set(platform_command pgnuplot)
else()
  set(platform_command gnuplot)
endif()
list(TRANSFORM plotter_STANDINS REPLACE "^PLATFORM$" ${platform_command} OUTPUT_VARIABLE standins)
list(REMOVE_ITEM standins none)
string(REPLACE PLATFORM ${platform_command} recorded "${plotter_RECORDS}")
if(recorded STREQUAL "none")
  set(recorded "")
endif()
set(stays ${plotter_STAYS})
if(PLOTTER MATCHES "^(gnuplot_only|both)$" AND NOT TARGET_WINDOWS)
  message(FATAL_ERROR "${PLOTTER} is a Windows plotter")
endif()
set(ENV{PLOT_STANDIN} "${plotter_MODE}")
# A stand-in that runs records into its working folder, the case's, which
# it shares with the program, with the system's tools on the search path.
set(path "${dir}/bin")
if(plotter_MODE MATCHES "^(|late|linger|stubborn)$" AND standins)
  set(path "${dir}/bin:/usr/bin:/bin")
endif()
set(runs 1)
if(plotter_RUNS)
  set(runs ${plotter_RUNS})
  if(EMULATOR)
    set(runs ${plotter_RUNS_EMULATED})
  endif()
endif()
set(prefix "")
if(plotter_STRACE)
  if(EMULATOR OR NOT STRACE)
    message("SKIPPED: ${plotter_STRACE} needs strace on a native build")
    return()
  endif()
  if(plotter_STRACE STREQUAL "delay_spawn")
    # Every write then meets a command that has already exited.
    set(prefix ${STRACE} -o /dev/null -e trace=clone,clone3,vfork
               -e inject=clone,clone3,vfork:delay_exit=300000)
  elseif(plotter_STRACE STREQUAL "fail_pipe")
    set(prefix ${STRACE} -o /dev/null -e trace=pipe,pipe2 -e inject=pipe,pipe2:error=EMFILE)
  elseif(plotter_STRACE STREQUAL "count_waits")
    set(prefix ${STRACE} -o ${dir}/waits -e trace=rt_sigtimedwait)
  else()
    message(FATAL_ERROR "unknown STRACE ${plotter_STRACE}")
  endif()
endif()
if(stream)
  if(TARGET_WINDOWS)
    message("SKIPPED: a closed standard stream is a POSIX row")
    return()
  endif()
  if(stream STREQUAL "stdin_closed")
    set(prefix ${prefix} /bin/sh -c "exec \"$0\" \"$@\" <&-")
  elseif(stream STREQUAL "stdout_closed")
    set(prefix ${prefix} /bin/sh -c "exec \"$0\" \"$@\" >&-")
  else()
    message(FATAL_ERROR "unknown STREAM ${stream}")
  endif()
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
# Where the plotter stays, the output goes through a pipe to a reader that
# ends only when every writer has let go: the program must have ended it.
# (A Windows program's output comes through wine-run.sh's file.)
set(reader "")
if(stays)
  math(EXPR bound "${bound} + 7")
  if(NOT TARGET_WINDOWS)
    set(reader COMMAND cat)
  endif()
endif()
string(TIMESTAMP row_started "%s" UTC)
# One run of the program, with its checks of time, status and output; a
# failed check leaves its message in run_failure.
macro(run_program_once run)
  set(run_failure "")
  file(REMOVE ${dir}/output ${dir}/error)
  execute_process(
    COMMAND ${prefix} ${EMULATOR} ${PROGRAM}
    ${reader}
    WORKING_DIRECTORY ${dir}
    INPUT_FILE ${dir}/input
    OUTPUT_FILE ${dir}/output
    ERROR_FILE ${dir}/error
    RESULT_VARIABLE last_status
    RESULTS_VARIABLE statuses
    TIMEOUT ${bound})
  list(GET statuses 0 status)
  string(TIMESTAMP now "%s" UTC)
  math(EXPR row_seconds "${now} - ${row_started}")
  file(READ ${dir}/error error)
  if(last_status MATCHES "timeout" OR row_seconds GREATER bound)
    message(FATAL_ERROR "run ${run}: the program stalled: the row has taken ${row_seconds} s, the bound is ${bound} s")
  endif()
  if(NOT status STREQUAL expected_status)
    set(run_failure "run ${run}: exit status ${status}, want ${expected_status}\n${error}")
  else()
    file(WRITE ${dir}/output.expected "${expected}")
    file(READ ${dir}/output.expected want_hex HEX)
    file(READ ${dir}/output got_hex HEX)
    if(NOT got_hex STREQUAL want_hex)
      set(run_failure "run ${run}: standard output differs")
    endif()
  endif()
endmacro()

# Under Wine the program now and then does not run at all: once in three
# CI runs a row ended at once with status 1 and nothing on standard output
# or error, though every run of the program prints its first prompt (and
# the command interpreter's messages, where the plotter is missing), and in
# some 2,000 runs here, loaded as CI loads the machine, it did not happen
# again. Such a run says nothing of the program; it is made once more, with
# every check, and what it left is reported. A program that is broken so
# that it prints nothing fails the second run as well.
macro(fail_or_retry_silent_run run)
  if(run_failure)
    file(SIZE ${dir}/output output_size)
    file(SIZE ${dir}/error error_size)
    if(TARGET_WINDOWS AND NOT retried AND output_size EQUAL 0 AND error_size EQUAL 0
       AND NOT (recorded AND EXISTS ${dir}/${recorded}_args))
      set(retried TRUE)
      records_report(silent)
      message("NOTE: the program printed nothing in run ${run}, under Wine (${run_failure}); once more:${silent}")
      string(TIMESTAMP row_started "%s" UTC)
      run_program_once(${run})
    endif()
  endif()
  if(run_failure)
    if(run_failure MATCHES "standard output differs")
      expect_file_bytes(${dir}/output "${expected}" "run ${run}: standard output")
    endif()
    message(FATAL_ERROR "${run_failure}")
  endif()
endmacro()
set(retried FALSE)
foreach(run RANGE 1 ${runs})
  run_program_once(${run})
  fail_or_retry_silent_run(${run})
endforeach()

# Under Wine the plotting command now and then never starts: cmd.exe ends
# at once, and the stand-in, though it is there, leaves no record (twice in
# some 800 runs of the Windows rows on a loaded machine: once with nothing
# on standard error, once with cmd.exe not finding pgnuplot.exe beside the
# program). The run then says nothing of the program, which goes on as it
# does without a plotter; so it is made once more, with every check. A
# fault of the program's that keeps the stand-in from starting fails the
# second run as well.
if(TARGET_WINDOWS AND recorded AND NOT EXISTS ${dir}/${recorded}_args)
  records_report(never_started)
  message("NOTE: ${recorded} never started in run ${runs}; once more:${never_started}")
  string(TIMESTAMP row_started "%s" UTC)
  run_program_once(${runs})
  fail_or_retry_silent_run(${runs})
endif()

if(plotter_STRACE STREQUAL "count_waits")
  # The bound is counted in slices: exactly 100 of 50 ms, for a plotter
  # that never ends.
  file(STRINGS ${dir}/waits slices REGEX "rt_sigtimedwait\\(\\[CHLD\\], NULL, {tv_sec=0, tv_nsec=50000000}")
  list(LENGTH slices count)
  if(NOT count EQUAL 100)
    message(FATAL_ERROR "the bounded wait took ${count} slices of 50 ms, want 100")
  endif()
endif()
if(stays)
  # The run has ended while the stand-in stays; this test ends it, and it
  # must still have been there.
  end_own_standin(${dir}/${standins}_pid ${dir} gone)
  if(NOT gone)
    message(FATAL_ERROR "the stand-in that stays had ended by the end of the run")
  endif()
endif()
if(recorded)
  # The program waits for a command that ends once it has its input, so
  # the records are complete when the run has ended.
  records_report(failure_report)
  if(NOT EXISTS ${dir}/${recorded}_done)
    message(FATAL_ERROR "the run ended before ${recorded} had ended${failure_report}")
  endif()
  expect_file_bytes(${dir}/${recorded}_input "${plot_line}" "what ${recorded} read")
  expect_file_bytes(${dir}/${recorded}_args "1\n-persist\n" "the arguments of ${recorded}")
  if(NOT recorded STREQUAL "gnuplot" AND EXISTS ${dir}/gnuplot_args)
    message(FATAL_ERROR "gnuplot was started as well as ${recorded}${failure_report}")
  endif()
  if(TARGET_WINDOWS)
    # A console of its own, shared with cmd.exe only, not the program's.
    file(STRINGS ${dir}/${recorded}_console sharing)
    if(NOT sharing EQUAL 2)
      message(FATAL_ERROR "${recorded} shares its console with ${sharing} processes, want 2 (itself and cmd.exe)${failure_report}")
    endif()
  endif()
endif()

if(PLOTTER STREQUAL "missing")
  # The command interpreter says once that it found no plotting command;
  # on Windows the program does, where it has looked.
  file(STRINGS ${dir}/error complaints)
  list(LENGTH complaints lines)
  if(NOT lines EQUAL 1)
    file(READ ${dir}/error error)
    message(FATAL_ERROR "want one line on standard error, got ${lines}:\n${error}")
  endif()
  file(READ ${dir}/error complaint)
  if(TARGET_WINDOWS AND NOT complaint MATCHES "^gnuplot not found \\(looked on PATH, .*\\): no plot; install gnuplot for Windows from gnuplot.info\r?\n$")
    message(FATAL_ERROR "the line on standard error does not say where gnuplot was looked for: ${complaint}")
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
