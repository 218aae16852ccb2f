# A build of the program alone, of a test's own, with the tested build's
# settings (an initial cache written by tests/CMakeLists.txt): the tests
# that install or pack do it there, so that the tested build's manifest
# stays that of its own install.
#   own_build(SOURCE SETTINGS GENERATOR DIR)
function(own_build source settings generator dir)
  foreach(step "configure;-S;${source};-B;${dir};-G;${generator};-C;${settings};-DBUILD_TESTING=OFF"
               "build;--build;${dir}")
    list(POP_FRONT step name)
    execute_process(COMMAND ${CMAKE_COMMAND} ${step} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "the test's own build in ${dir} did not ${name}:\n${output}")
    endif()
  endforeach()
endfunction()
