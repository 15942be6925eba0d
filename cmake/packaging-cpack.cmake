# SPDX-License-Identifier: MIT
# Read by cpack when it makes the packages: the shared library's own
# dependencies, which dpkg-shlibdeps finds in the library built (cpack does
# not run it for that package: see cmake/packaging.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(INIFILE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(INIFILE_DPKG_SHLIBDEPS)
    set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
    file(MAKE_DIRECTORY "${work}/debian")
    file(WRITE "${work}/debian/control" "Source: inifile\n\nPackage: libinifile1\nArchitecture: any\n")
    execute_process(COMMAND "${INIFILE_DPKG_SHLIBDEPS}" -O "$<TARGET_FILE:inifile>"
      WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE found RESULT_VARIABLE failed ERROR_VARIABLE why)
    if(failed OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
      message(FATAL_ERROR "dpkg-shlibdeps on the library: ${why}")
    endif()
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
  endif()
endif()
