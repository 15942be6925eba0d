# SPDX-License-Identifier: MIT
# Debian packages through cpack: libinifile1 (the shared library alone),
# libinifile-dev (headers, the static library, the CMake package and the
# pkg-config file) and inifile (the tool, its manual page and its bash
# completion). Configure a shared build with -DINIFILE_PACKAGE=ON and
# -DCMAKE_INSTALL_PREFIX=/usr, build, then run `cpack -G DEB`.
if(NOT BUILD_SHARED_LIBS)
  message(FATAL_ERROR "INIFILE_PACKAGE needs BUILD_SHARED_LIBS=ON: the runtime package holds the shared library")
endif()

# The static library of the development package, from the same objects but
# compiled for a static link.
add_library(inifile_static STATIC ${INIFILE_SOURCES})
target_include_directories(inifile_static PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(inifile_static PRIVATE INIFILE_BUILDING)
target_compile_options(inifile_static PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-fno-exceptions -fno-rtti>)
set_target_properties(inifile_static PROPERTIES OUTPUT_NAME inifile CXX_VISIBILITY_PRESET hidden)
install(TARGETS inifile_static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)

set(CPACK_PACKAGE_CONTACT "inifile maintainers <maintainers@inifile.invalid>")

# Each package's folder in /usr/share/doc holds its licence as copyright
# and, the packages being native, the Debian changelog as changelog.gz;
# manual pages are compressed too. gzip -n keeps no time, so that a
# rebuild gives the same bytes.
string(TIMESTAMP INIFILE_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
find_program(INIFILE_GZIP gzip REQUIRED)
foreach(file debian/changelog cli/inifile.1)
  if(file MATCHES "^cli/")
    set(from ${PROJECT_SOURCE_DIR}/${file})
  else()
    set(from ${PROJECT_BINARY_DIR}/${file})
  endif()
  get_filename_component(name ${file} NAME)
  execute_process(COMMAND ${INIFILE_GZIP} -9n -c ${from} OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/${name}.gz
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/cli/inifile.1 ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.in)
foreach(package_component libinifile1:runtime libinifile-dev:dev inifile:tool)
  string(REPLACE ":" ";" pair ${package_component})
  list(GET pair 0 package)
  list(GET pair 1 component)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} RENAME copyright COMPONENT ${component})
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/debian/inifile.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)

# The ldconfig trigger, as Debian wants it of a shared library, in place of
# the ldconfig calls that cpack writes into maintainer scripts where the
# package names none: naming scripts that do not exist keeps them out
# (cpack warns that it found neither).
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/debian/triggers ${PROJECT_BINARY_DIR}/debian/none/postinst ${PROJECT_BINARY_DIR}/debian/none/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME inifile)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tool)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# A shlibs file, so that what links the library depends on its package.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_LICENSE ${INIFILE_LICENSE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libinifile1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "INI files read, queried and written: the shared library\n The library reads, queries and writes INI files, keeping every comment,\n and saves without ever losing a file. Licence: ${INIFILE_LICENSE}.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libinifile-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libinifile1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "INI files read, queried and written: development files\n Headers, static library, CMake package and pkg-config file, what a C\n or C++ program is built with. Licence: ${INIFILE_LICENSE}.")
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME inifile)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "libinifile1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOL_DESCRIPTION "INI files read and edited from scripts, keeping every comment\n inifile gets, sets, deletes, merges and lists the entries of INI files,\n as shell assignments or JSON too, and writes back byte for byte but for\n what changed. Licence: ${INIFILE_LICENSE}.")
# dpkg-shlibdeps says which versions of the C and C++ libraries each needs;
# it finds libinifile.so.1 in the build, whose package is named above.
find_program(INIFILE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(INIFILE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
else()
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()
include(CPack)
