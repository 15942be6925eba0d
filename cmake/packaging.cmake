# SPDX-License-Identifier: MIT
# Debian packages through cpack: libinifile1 (the shared library alone),
# libinifile-dev (headers, the static library, the CMake package and the
# pkg-config file), inifile (the tool, its manual page and its bash
# completion) and python3-inifile (the Python module). Configure a shared
# build with -DINIFILE_PACKAGE=ON and -DCMAKE_INSTALL_PREFIX=/usr, build,
# then run `cpack -G DEB`.
if(NOT BUILD_SHARED_LIBS)
  message(FATAL_ERROR "INIFILE_PACKAGE needs BUILD_SHARED_LIBS=ON: the runtime package holds the shared library")
endif()

# Hardened as Debian's build flags ask of a package: fortified calls and a
# stack protector where optimised, read-only relocations bound at load, and
# position-independent programs. No .comment section names the compiler in
# each object. Given to the library's targets, made before this file is
# read, and to every target made after it.
set(INIFILE_HARDENING_COMPILE $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong -fno-ident)
set(INIFILE_HARDENING_LINK -Wl,-z,relro,-z,now)
target_compile_options(inifile_objects PRIVATE ${INIFILE_HARDENING_COMPILE})
target_link_options(inifile PRIVATE ${INIFILE_HARDENING_LINK})
add_compile_options(${INIFILE_HARDENING_COMPILE})
add_link_options(${INIFILE_HARDENING_LINK})
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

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
# The Python module's package where the module is built.
include(${PROJECT_SOURCE_DIR}/cmake/python.cmake)
set(INIFILE_PACKAGES libinifile1:runtime libinifile-dev:dev inifile:tool)
if(INIFILE_PYTHON AND INIFILE_PYTHON_FOUND)
  list(APPEND INIFILE_PACKAGES python3-inifile:python)
else()
  message(STATUS "inifile: no package python3-inifile: the Python module is not built here")
endif()
foreach(package_component ${INIFILE_PACKAGES})
  string(REPLACE ":" ";" pair ${package_component})
  list(GET pair 0 package)
  list(GET pair 1 component)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} RENAME copyright COMPONENT ${component})
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/debian/inifile.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)

# The library's control files: the ldconfig trigger, as Debian wants it of
# a shared library; its shlibs; and its symbols, each exported call with the
# version that first had it, from cmake/libinifile1.symbols, which
# tests/packages/run checks against the build. cpack's own shlibs would come
# with ldconfig calls in maintainer scripts, which the trigger replaces, so
# the library's package is made without them (its dependencies are found at
# packaging time by cmake/packaging-cpack.cmake).
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
file(WRITE ${PROJECT_BINARY_DIR}/debian/shlibs
  "libinifile ${PROJECT_VERSION_MAJOR} libinifile1 (>= ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})\n")
configure_file(${PROJECT_SOURCE_DIR}/cmake/libinifile1.symbols ${PROJECT_BINARY_DIR}/debian/symbols COPYONLY)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/debian/triggers ${PROJECT_BINARY_DIR}/debian/shlibs ${PROJECT_BINARY_DIR}/debian/symbols)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/debian/cpack-project.cmake
  INPUT ${PROJECT_SOURCE_DIR}/cmake/packaging-cpack.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/cpack-project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/packaging-strip.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME inifile)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package has its own synopsis, the first line of its description: a
# summary of the whole would be put before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${INIFILE_PACKAGES})
list(TRANSFORM CPACK_COMPONENTS_ALL REPLACE "^[^:]*:" "")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_LICENSE ${INIFILE_LICENSE})
# Each description is its synopsis, then its text, paragraphs apart by an
# empty line: cpack writes it in the form of Debian's policy, each line
# begun with one blank and an empty one as " .".
set(INIFILE_DEB_ABOUT
  "inifile reads, queries and writes INI configuration files. A file read in\n"
  "the common dialect (blank lines, indentation, continued values, keys\n"
  "assigned several times as systemd units hold them) is written back byte\n"
  "for byte, and a change rewrites its own lines alone. A save replaces a\n"
  "file only by a complete, synced copy that keeps its owner, mode, access\n"
  "control list and extended attributes.\n\n")
string(JOIN "" INIFILE_DEB_ABOUT ${INIFILE_DEB_ABOUT})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libinifile1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "INI file library that keeps every comment and line - shared library
${INIFILE_DEB_ABOUT}This package holds the shared library, which needs only the C library.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libinifile-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libinifile1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "INI file library that keeps every comment and line - development files
${INIFILE_DEB_ABOUT}This package holds what a C or C++ program is built with: the C header,
which is the library's manual, a C++17 header over it, the static library,
a CMake package and a pkg-config file.")
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME inifile)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "libinifile1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOL_DESCRIPTION "command-line tool to read and edit INI files from scripts
${INIFILE_DEB_ABOUT}This package holds the tool inifile, which gets, sets, deletes, merges,
lists and checks the entries of INI files, as shell assignments or JSON
too, and locks a file across a change. A manual page and bash completion
come with it.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-inifile)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "libinifile1 (= ${PROJECT_VERSION}), python3 (>= 3.9~)")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Python 3 module to read and edit INI files line by line
${INIFILE_DEB_ABOUT}This package holds the Python 3 module inifile: a file's sections and
keys as mappings, every value of a repeated key, one-line edits and the
safe save, where configparser drops comments and refuses repeated keys.")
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
