# The Windows zip: rutmire.exe, rutmire-cli.exe, the README as text with
# Windows line ends, and the licence when the tree has one; made by
# `cpack -G ZIP` in the cross build folder. Executables are stripped of
# their debugging information.
install(TARGETS rutmire rutmire-cli RUNTIME DESTINATION .)

set(RUTMIRE_README_TEXT ${CMAKE_BINARY_DIR}/package/README.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${RUTMIRE_README_TEXT} "${readme}")
install(FILES ${RUTMIRE_README_TEXT} DESTINATION .)

if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REPLACE "\r\n" "\n" licence "${licence}")
  string(REPLACE "\n" "\r\n" licence "${licence}")
  file(WRITE ${CMAKE_BINARY_DIR}/package/LICENSE.txt "${licence}")
  install(FILES ${CMAKE_BINARY_DIR}/package/LICENSE.txt DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Rutmire)
set(CPACK_PACKAGE_VENDOR "The Rutmire developers")
set(CPACK_PACKAGE_FILE_NAME rutmire-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
