# SPDX-License-Identifier: MIT
# Run by cpack on the files it is about to package, after its own strip: the
# .comment and .note sections go from every program and shared library, as
# Debian's packaging tools take them (the C runtime's start files bring a
# .comment of their own into each).
find_program(INIFILE_OBJCOPY NAMES objcopy REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR file MATCHES "\\.a$")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${INIFILE_OBJCOPY}" --remove-section=.comment --remove-section=.note "${file}"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
