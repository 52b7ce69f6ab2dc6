# Install rules and the Debian package: `cmake --install` puts the commands, their manual pages
# and the documentation under the prefix; `cpack -G DEB` builds a .deb of the same tree.
include(GNUInstallDirs)

set(OX_COMMANDS oxfonts oxsetup oxcatch oxdos mkeditor oxbanner oxcatch-run)
install(TARGETS ${OX_COMMANDS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# oxbanner's demo library, where the installed command looks for it (PREFIX/share/oxbanner).
install(FILES ${CMAKE_BINARY_DIR}/share/oxbanner/demo.oxf DESTINATION ${CMAKE_INSTALL_DATADIR}/oxbanner)

# Manual pages are written as man sources (docs/man/*.1) and compressed when built.
find_program(OX_GZIP gzip REQUIRED)
file(GLOB OX_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
set(OX_MAN_PAGES)
foreach(source ${OX_MAN_SOURCES})
  get_filename_component(page ${source} NAME)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND ${OX_GZIP} -9nc ${source} > ${out}
                     DEPENDS ${source} VERBATIM)
  list(APPEND OX_MAN_PAGES ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${OX_MAN_PAGES})
install(FILES ${OX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(GLOB OX_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${OX_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME ornatex-companions)
set(CPACK_PACKAGE_VENDOR "Ornatex companions")
set(CPACK_PACKAGE_CONTACT "Ornatex companions <companions@ornatex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "font editor, configuration utility and screen capture for the Ornatex ANSI-art editor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries the commands link decide the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox, ansilove, figlet, toilet")
set(CPACK_PACKAGE_DESCRIPTION
    "OXFONTS edits the banner-font library of the Ornatex ANSI-art editor, OXSETUP changes the settings stored inside its executable, and OXCATCH captures text screens to .OX, ANSI, ASCII and self-displaying .COM files. They run in the terminal inside a small virtual PC; oxdos is a DOS session in which all three run together.")
include(CPack)
