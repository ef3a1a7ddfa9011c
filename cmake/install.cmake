# What `cmake --install` puts where, in the GNU folders under the prefix: the
# window and the command line, the command line's manual page, and on Linux
# the desktop's share of it: the desktop entry with the map files' MIME type,
# the icon in the hicolor theme (the SVG and PNG sizes made from it), the
# AppStream metainfo; and the licence, also as the Debian copyright file.
# cmake/package.cmake makes a Debian package of the same tree.

include(GNUInstallDirs)
# The documentation folder named after the package, as Debian places it (the
# GNU default is named after the project, "Rutmire").
set(RUTMIRE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/rutmire)

# Where the project's pages are served: the metainfo's homepage and the
# address of its screenshot, docs/done-box.png below it.
set(RUTMIRE_HOMEPAGE "https://example.org/rutmire" CACHE STRING "The project's home page")

# The programs, however they are linked.
install(TARGETS rutmire-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The pictures' drawing, which rutmire-cli loads only when it draws.
if(TARGET rutmire_picture)
  install(TARGETS rutmire_picture LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/rutmire)
endif()
if(TARGET rutmire)
  install(TARGETS rutmire RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The manual page, compressed as the system keeps its manual pages.
if(TARGET rutmire-cli-man)
  set(man_page ${PROJECT_BINARY_DIR}/cli/rutmire-cli.1)
  set(man_page_gz ${PROJECT_BINARY_DIR}/rutmire-cli.1.gz)
  add_custom_command(OUTPUT ${man_page_gz}
    COMMAND gzip -9 -n -c ${man_page} > ${man_page_gz}
    DEPENDS ${man_page} rutmire-cli-man
    COMMENT "Compressing the manual page rutmire-cli.1")
  add_custom_target(rutmire-cli-man-gz ALL DEPENDS ${man_page_gz})
  install(FILES ${man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The licence, and the same text as Debian's machine-readable copyright file
# (the permission and disclaimer from "Permission" on, lines indented by one
# blank and empty lines written as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" copyright_line "${licence}")
set(RUTMIRE_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" permission_start)
if(NOT RUTMIRE_COPYRIGHT OR permission_start LESS 0)
  message(FATAL_ERROR "LICENSE: no copyright line or no permission text")
endif()
string(SUBSTRING "${licence}" ${permission_start} -1 licence_text)
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text " ${licence_text}")
set(RUTMIRE_LICENCE_TEXT "${licence_text}")
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/copyright DESTINATION ${RUTMIRE_INSTALL_DOCDIR})

# The desktop's share: only with the window, and only where the desktop
# follows the freedesktop.org rules.
if(NOT TARGET rutmire OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(desktop_data ${PROJECT_SOURCE_DIR}/data/desktop)
install(FILES ${desktop_data}/org.example.Rutmire.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_data}/rutmire.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
configure_file(${desktop_data}/org.example.Rutmire.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/org.example.Rutmire.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/org.example.Rutmire.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the drawing itself, and the sizes of a menu and a task bar drawn
# from it with rsvg-convert (librsvg2-bin).
set(icon_svg ${PROJECT_SOURCE_DIR}/data/icons/rutmire.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RUTMIRE_RSVG_CONVERT rsvg-convert)
if(RUTMIRE_RSVG_CONVERT)
  set(icon_pngs)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/rutmire.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${RUTMIRE_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${icon_svg}
      DEPENDS ${icon_svg}
      COMMENT "Drawing the ${size}x${size} icon"
      VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(rutmire-icons ALL DEPENDS ${icon_pngs})
else()
  message(STATUS "No PNG icons: rsvg-convert (librsvg2-bin) is missing; the SVG icon alone is installed")
endif()
