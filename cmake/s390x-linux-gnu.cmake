# SPDX-License-Identifier: MIT
# 64-bit IBM Z Linux: big-endian, and char is unsigned.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(INIFILE_CROSS_TRIPLET s390x-linux-gnu)
set(INIFILE_QEMU_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
