# Puts a settings file at FILE unless something is there already: beside the
# built window it makes the build folder a portable copy, which keeps its
# settings there (cmake -DFILE=... -P settings_beside.cmake).
if(NOT EXISTS "${FILE}" AND NOT IS_SYMLINK "${FILE}")
  file(WRITE "${FILE}" "; The window's settings, kept here beside the program while this file is here.\r\n")
endif()
