# No test, benchmark, fuzzing or CI source signals a process but through
# the helpers that check it is an own child (tests/support/own_children.*,
# own_child.sh). First the scan is shown a raw signal of each kind, which it
# must find; then it scans the tree.
#   cmake -DROOT=<project> -DWORK=<folder> -P signals_only_own_children.cmake
cmake_minimum_required(VERSION 3.16)

set(c_call "(^|[^A-Za-z0-9_])(kill|killpg|tgkill|sigqueue|pidfd_send_signal)[ \t]*\\(")
set(shell_command "(^|[;&|(`$ \t])(kill|pkill|killall)([ \t]|$)")
set(cmake_command "COMMAND[ \t]+([^ \t]+[ \t]+)?(kill|taskkill|pkill|killall)([ \t]|$)")
set(helpers tests/support/own_children.cpp tests/support/own_children.h tests/support/own_child.sh
            tests/support/own_children.cmake)
set(scanner tests/signals_only_own_children.cmake)  # its fixture holds raw signals

# Lines of the files under root that signal a process directly.
function(raw_signals root out)
  file(GLOB_RECURSE files RELATIVE ${root}
       ${root}/tests/* ${root}/bench/* ${root}/fuzz/* ${root}/cmake/* ${root}/packaging/* ${root}/.ci/*)
  set(found "")
  foreach(file IN LISTS files)
    if(file IN_LIST helpers OR file STREQUAL scanner OR file MATCHES "^tests/vectors/|^fuzz/seeds/")
      continue()
    endif()
    if(file MATCHES "\\.(c|cpp|h)$")
      set(pattern "${c_call}")
    elseif(file MATCHES "\\.sh$|^\\.ci/")
      set(pattern "${shell_command}")
    elseif(file MATCHES "\\.cmake$|CMakeLists\\.txt$")
      set(pattern "${cmake_command}")
    else()
      continue()
    endif()
    file(STRINGS ${root}/${file} lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*(#|//)")
        continue()
      endif()
      if(line MATCHES "${pattern}")
        string(REPLACE ";" "," line "${line}")
        list(APPEND found "${file}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The scan must see each kind of raw signal, and pass the helpers' calls.
set(fixture ${WORK}/raw_signals)
file(REMOVE_RECURSE ${fixture})
file(WRITE ${fixture}/tests/a.cpp "    kill(child, SIGKILL);\n    x = signal_own_child(child, SIGKILL);\n")
file(WRITE ${fixture}/tests/b.h "if (killpg (group, SIGTERM) != 0)\n")
file(WRITE ${fixture}/tests/c.sh "wait; kill \"$session\" 2>/dev/null\nend_own_child \"$x\"\n")
file(WRITE ${fixture}/tests/d.cmake "execute_process(COMMAND \${EMULATOR} taskkill /f /pid 7)\n")
file(WRITE ${fixture}/.ci/run "pkill -f nibunhou\n")
raw_signals(${fixture} seen)
list(LENGTH seen count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "the scan found ${count} of the fixture's 5 raw signals:\n${seen}")
endif()

raw_signals(${ROOT} found)
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "signals sent without the own-child check (use signal_own_child, "
                      "end_own_child or end_own_standin):\n${lines}")
endif()
message(STATUS "every signal goes through the own-child helpers")
