# Fails when the program needs a shared library other than the C library
# (and its maths library): each one costs every run its loading and binding.
#   cmake -DREADELF=<readelf> -DPROGRAM=<program> -P needed_libraries.cmake
cmake_minimum_required(VERSION 3.16)

execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
set(needed "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
  list(APPEND needed ${library})
endforeach()
message("needed: ${needed}")
if(NOT "libc.so.6" IN_LIST needed)
  message(FATAL_ERROR "libc.so.6 is not among the needed libraries")
endif()
list(REMOVE_ITEM needed libc.so.6 libm.so.6)
if(needed)
  message(FATAL_ERROR "the program needs more than the C library: ${needed}")
endif()
