# SPDX-License-Identifier: MIT
# 32-bit ARM Linux (hard float): char is unsigned, size_t has 32 bits.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(INIFILE_CROSS_TRIPLET arm-linux-gnueabihf)
set(INIFILE_QEMU_ARCH arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
