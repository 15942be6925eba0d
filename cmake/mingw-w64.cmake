# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the compilers
# with POSIX threads, which std::thread needs), the programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The compiler's own libraries linked in, so that a program runs from any
# folder without MinGW's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
find_program(INIFILE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(INIFILE_SETARCH setarch NO_CMAKE_FIND_ROOT_PATH)
if(INIFILE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${INIFILE_WINE})
  # Debian's Wine starts without its preloader, so address randomisation puts
  # the loader's heap anywhere in a gigabyte above it, now and then over the
  # page that Wine maps at 0x7ffe0000: that process dies before main ("failed
  # to map the shared user data"), about one start in 2,000, and a test run
  # starts a thousand. Without the randomisation the heap stays beside the
  # loader; the programs started from a test inherit it.
  if(INIFILE_SETARCH)
    execute_process(COMMAND ${INIFILE_SETARCH} -R true RESULT_VARIABLE randomisation_off OUTPUT_QUIET ERROR_QUIET)
    if(randomisation_off EQUAL 0)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${INIFILE_SETARCH} -R ${INIFILE_WINE})
    endif()
  endif()
endif()
