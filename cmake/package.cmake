# The Debian package of what cmake/install.cmake installs, made with
# `cpack -G DEB` in the build folder (or `make package` at the top): its
# dependencies found from the programs' own libraries by dpkg-shlibdeps
# (dpkg-dev), the files below /usr. A rutmire-cli linked statically simply
# adds none.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rutmire)
set(CPACK_PACKAGE_VENDOR "The Rutmire developers")
set(CPACK_PACKAGE_CONTACT "The Rutmire developers <rutmire@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terrain tasks for SP:WAW maps, in a window and on the command line")
# Lines within 80 columns, as Debian's tools show them; CPack indents them
# and writes the empty line as " .".
set(CPACK_PACKAGE_DESCRIPTION "Rutmire changes the terrain of maps and scenarios of the wargame SP:WAW in
random patches, so that a scenario designer does not have to paint hexes by
hand: invisible mud, broken roads, smoke, retyped or hazardous woods,
treacherous rough and swamp, or the whole map raised 30 m.

The window (rutmire, in the desktop's Games menu) takes a task, an input and
an output map and the task's options; the command line (rutmire-cli) runs the
same tasks, lists a map's sections and draws pictures of maps and of what a
run changed. The input map is never written.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Rutmire developers <rutmire@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${RUTMIRE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's font is Arial, whose metrics Liberation Sans shares; the
# pictures' text is drawn in DejaVu.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
