# SPDX-License-Identifier: MIT
# Whether the Python module can be built here: INIFILE_PYTHON_FOUND, else
# INIFILE_PYTHON_WHY says why not. Read by python/ and by the packaging.
include_guard(GLOBAL)
set(INIFILE_PYTHON_FOUND OFF)
if(CMAKE_CROSSCOMPILING OR WIN32)
  set(INIFILE_PYTHON_WHY "it is built for Linux, natively")
  return()
endif()
# A sanitizer's runtime must be the first library of the process, which the
# interpreter's is not.
if(CMAKE_C_FLAGS MATCHES "-fsanitize" OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(INIFILE_PYTHON_WHY "it is not built with sanitizers")
  return()
endif()
# Debian's python3 comes first: a python3 of one's own earlier on PATH (a
# pyenv shim, say) may lack the headers or pytest. -DPython3_EXECUTABLE=...
# picks another.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 3.9 COMPONENTS Interpreter Development.Module)
if(NOT Python3_Development.Module_FOUND)
  set(INIFILE_PYTHON_WHY "no Python 3 headers (Debian: apt-get install python3-dev)")
  return()
endif()
set(INIFILE_PYTHON_FOUND ON)
