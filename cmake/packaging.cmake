# Installing and packaging. On Linux: the program, its manual page, and the
# copyright and changelog files; CPack makes a Debian package of them. On
# Windows: a zip of the program, README.txt and LICENSE.txt, CR LF texts.
#   cmake --build BUILD && cpack --config BUILD/CPackConfig.cmake
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME nibunhou)
set(CPACK_PACKAGE_VENDOR "The nibunhou authors")
set(CPACK_PACKAGE_CONTACT "The nibunhou authors <nibunhou@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "root of a fixed polynomial by bisection, with a gnuplot plot")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(packaged ${CMAKE_BINARY_DIR}/packaged)

if(WIN32)
  install(TARGETS nibunhou RUNTIME DESTINATION .)
  foreach(text packaging/README-windows.txt:README.txt LICENSE:LICENSE.txt)
    string(REPLACE ":" ";" names ${text})
    list(GET names 0 from)
    list(GET names 1 to)
    file(READ ${PROJECT_SOURCE_DIR}/${from} contents)
    string(REPLACE "\r\n" "\n" contents "${contents}")
    string(REPLACE "\n" "\r\n" contents "${contents}")
    file(WRITE ${packaged}/${to} "${contents}")
    install(FILES ${packaged}/${to} DESTINATION .)
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME nibunhou-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(TARGETS nibunhou RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The compilers' version notes are of no use to a user.
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/nibunhou\")")
  # The manual page and the changelog as Debian keeps them: gzip at its
  # strongest, without a time stamp.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed "")
  foreach(text man/nibunhou.1:nibunhou.1.gz packaging/changelog:changelog.gz)
    string(REPLACE ":" ";" names ${text})
    list(GET names 0 from)
    list(GET names 1 to)
    add_custom_command(OUTPUT ${packaged}/${to}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaged}
      COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/${from} > ${packaged}/${to}
      DEPENDS ${PROJECT_SOURCE_DIR}/${from} VERBATIM)
    list(APPEND compressed ${packaged}/${to})
  endforeach()
  add_custom_target(compressed_texts ALL DEPENDS ${compressed})
  install(FILES ${packaged}/nibunhou.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${packaged}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/nibunhou)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Without its tools CPack would make a package without a Depends line.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package-tools.cmake)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-x11 | gnuplot-qt")
  # CPack puts the summary first and indents these lines itself.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "nibunhou is an interactive console program that finds the one real root
of x^5 - 3x^4 - 3x^3 - 8x^2 + 8x - 10 by bisection. It shows the curve in
a gnuplot window, asks for the two ends of an interval, halves it until it
is narrower than 10^-6 and prints the root. Its arithmetic is the x87
double-extended format everywhere, so its rounded results are the same
bits on every platform.")
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# The way back from `cmake --install`. The manifest it reads, and the
# record of where the install went, are made here, by whoever configures
# the build, so that an install run with sudo fills them without leaving a
# file of root's in the build tree.
set(install_manifest ${CMAKE_BINARY_DIR}/install_manifest.txt)
set(install_record ${CMAKE_BINARY_DIR}/install_prefix.txt)
foreach(file ${install_manifest} ${install_record})
  if(NOT EXISTS ${file})
    file(TOUCH ${file})
  endif()
endforeach()
# The install's last step, after every file: the record takes the prefix
# the install used (--prefix sets it at install time), its DESTDIR, and a
# digest of the list about to go into the manifest, so that the uninstall
# reads only a manifest this install wrote. CPack stages a package with the
# same steps, run inside cpack rather than as a script: the manifest then
# keeps the last install's list, and the record stays as it was.
string(CONFIGURE [[
  if(DEFINED CMAKE_SCRIPT_MODE_FILE)
    get_filename_component(installed_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    set(installed_destdir "$ENV{DESTDIR}")
    if(NOT installed_destdir STREQUAL "")
      get_filename_component(installed_destdir "${installed_destdir}" ABSOLUTE)
    endif()
    list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" installed_list)
    string(SHA256 installed_digest "${installed_list}")
    file(WRITE "@install_record@"
         "prefix=${installed_prefix}\ndestdir=${installed_destdir}\ndigest=${installed_digest}\n")
  else()
    file(STRINGS "@install_manifest@" CMAKE_INSTALL_MANIFEST_FILES)
  endif()
]] record_install @ONLY)
install(CODE "${record_install}")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${install_manifest} -DRECORD=${install_record}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)

include(CPack)
