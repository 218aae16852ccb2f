# The Debian package is made where its tools are: cpack -G DEB must succeed
# and declare the C library among its dependencies. It is made from a build
# of its own with the tested build's settings (support/own_build.cmake).
#   cmake -DSOURCE=<source dir> -DSETTINGS=<cache file> -DGENERATOR=<generator> -DWORK=<folder>
#         -P debian_package.cmake
cmake_minimum_required(VERSION 3.16)
foreach(tool dpkg-shlibdeps file dpkg-deb)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: the Debian package needs ${tool} (apt-get install dpkg-dev file)")
    return()
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(build ${WORK}/build)
include(${CMAKE_CURRENT_LIST_DIR}/support/own_build.cmake)
own_build("${SOURCE}" "${SETTINGS}" "${GENERATOR}" "${build}")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${build}/CPackConfig.cmake -B ${WORK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed where its tools are installed:\n${output}")
endif()
file(GLOB packages ${WORK}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, want 1:\n${output}")
endif()
execute_process(COMMAND dpkg-deb -f ${packages} Depends OUTPUT_VARIABLE depends RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT depends MATCHES "libc6")
  message(FATAL_ERROR "the package declares no dependency on the C library: Depends: ${depends}")
endif()
message(STATUS "${packages}: Depends: ${depends}")
