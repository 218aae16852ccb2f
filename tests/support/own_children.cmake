# The CMake scripts' one way to end a process: the stand-in plotter that a
# dialogue's run left behind, by the pid it wrote in the run's folder. The
# pid must be a number above 1 and, where /proc tells, the process must be
# working in that folder: a stand-in of this run. Sets ${ended} to TRUE when
# the signal was sent and taken; a pid that fails a check is a failure of
# the test, and nothing is signalled.
function(end_own_standin pid_file dir ended)
  if(NOT EXISTS ${pid_file})
    message(FATAL_ERROR "no ${pid_file}: the stand-in that stays never started, or never wrote its pid")
  endif()
  file(STRINGS ${pid_file} pid LIMIT_COUNT 1)
  if(NOT pid MATCHES "^[1-9][0-9]*$" OR pid LESS_EQUAL 1)
    message(FATAL_ERROR "refused to signal \"${pid}\" from ${pid_file}: not a process id above 1")
  endif()
  if(TARGET_WINDOWS)
    # A Windows pid: taskkill reaches only the processes of this Wine prefix.
    execute_process(COMMAND ${EMULATOR} taskkill /f /pid ${pid} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  else()
    if(EXISTS /proc/self/cwd)
      execute_process(COMMAND readlink /proc/${pid}/cwd OUTPUT_VARIABLE cwd ERROR_QUIET
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      file(REAL_PATH ${dir} run_dir)
      if(NOT cwd STREQUAL run_dir)
        # Gone, or another's: either way this run's stand-in is not there.
        set(${ended} FALSE PARENT_SCOPE)
        return()
      endif()
    endif()
    execute_process(COMMAND kill ${pid} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(result EQUAL 0)
    set(${ended} TRUE PARENT_SCOPE)
  else()
    set(${ended} FALSE PARENT_SCOPE)
  endif()
endfunction()
