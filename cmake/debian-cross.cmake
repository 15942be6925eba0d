# SPDX-License-Identifier: MIT
# Cross-compiling for Linux on another processor with Debian's cross
# compilers; the programs run under QEMU's user-mode emulator, which loads
# each program's libraries from the target's root that Debian installs in
# /usr/<triplet>. Included by a toolchain file that sets INIFILE_CROSS_TRIPLET
# and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${INIFILE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${INIFILE_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${INIFILE_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(INIFILE_QEMU qemu-${INIFILE_QEMU_ARCH} NO_CMAKE_FIND_ROOT_PATH)
if(INIFILE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${INIFILE_QEMU} -L /usr/${INIFILE_CROSS_TRIPLET})
endif()
