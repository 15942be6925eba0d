# SPDX-License-Identifier: MIT
# Debian packages through cpack: libinifile1 (the shared library and the
# tool) and libinifile-dev (headers, the static library, the CMake package
# and the pkg-config file). Configure a shared build with -DINIFILE_PACKAGE=ON
# and -DCMAKE_INSTALL_PREFIX=/usr, build, then run `cpack -G DEB`.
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

# Debian puts each package's licence in its documentation folder as copyright.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libinifile1 RENAME copyright COMPONENT runtime)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libinifile-dev RENAME copyright COMPONENT dev)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME inifile)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "inifile maintainers <maintainers@inifile.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# A shlibs file, and with it the ldconfig trigger of a shared library.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_LICENSE ${INIFILE_LICENSE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libinifile1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "INI files read, queried and written: library and tool\n The library reads, queries and writes INI files, keeping every comment,\n and saves without ever losing a file. Licence: ${INIFILE_LICENSE}.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libinifile-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libinifile1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "INI files read, queried and written: development files\n Headers, static library, CMake package and pkg-config file, what a C\n or C++ program is built with. Licence: ${INIFILE_LICENSE}.")
# The library needs only the C library; dpkg-shlibdeps says which version.
find_program(INIFILE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(INIFILE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()
include(CPack)
