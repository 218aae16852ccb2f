# Read by cpack before it packs: the Debian package's dependency scan needs
# dpkg-shlibdeps (dpkg-dev) and file, and without them CPack would quietly
# make a package that declares no Depends.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool dpkg-shlibdeps file)
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
      message(FATAL_ERROR "The Debian package needs ${tool} for its dependency scan: apt-get install dpkg-dev file")
    endif()
  endforeach()
endif()
