# Install rules and the Debian package: `cmake --install` puts the commands, their manual pages
# and the documentation under the prefix; `cpack -G DEB` builds a .deb of the same tree, its
# commands stripped. The Debian files (copyright, changelog, the installed README, lintian's
# overrides) are in tools/debian.
include(GNUInstallDirs)
set(OX_PACKAGE ornatex-companions)
set(OX_DEBIAN ${CMAKE_SOURCE_DIR}/tools/debian)
# Debian keeps a package's documents under its own name.
set(OX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${OX_PACKAGE})

set(OX_COMMANDS oxfonts oxsetup oxcatch oxdos mkeditor oxbanner oxcatch-run)
install(TARGETS ${OX_COMMANDS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# oxbanner's demo library, where the installed command looks for it (PREFIX/share/oxbanner).
install(FILES ${CMAKE_BINARY_DIR}/share/oxbanner/demo.oxf DESTINATION ${CMAKE_INSTALL_DATADIR}/oxbanner)

# Manual pages are written as man sources (docs/man/*.1), whose header names the project; the
# built pages carry its version too, and are compressed as Debian wants them.
find_program(OX_GZIP gzip REQUIRED)
file(GLOB OX_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
set(OX_MAN_PAGES)
foreach(source ${OX_MAN_SOURCES})
  get_filename_component(page ${source} NAME)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUT=${out}
                             -DVERSION=${PROJECT_VERSION} -DGZIP=${OX_GZIP}
                             -P ${CMAKE_SOURCE_DIR}/tools/man_page.cmake
                     DEPENDS ${source} ${CMAKE_SOURCE_DIR}/tools/man_page.cmake VERBATIM)
  list(APPEND OX_MAN_PAGES ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${OX_MAN_PAGES})
install(FILES ${OX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The installed documents: a README for the installed commands, the docs, the Debian copyright
# and changelog (compressed, as Debian wants it).
file(STRINGS ${OX_DEBIAN}/changelog OX_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT OX_CHANGELOG_TOP MATCHES "^${OX_PACKAGE} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "tools/debian/changelog starts with \"${OX_CHANGELOG_TOP}\": its top "
                      "entry must be for ${PROJECT_VERSION}, the project's version")
endif()
set(OX_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${OX_CHANGELOG}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
                   COMMAND ${OX_GZIP} -9nc ${OX_DEBIAN}/changelog > ${OX_CHANGELOG}
                   DEPENDS ${OX_DEBIAN}/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${OX_CHANGELOG})
file(GLOB OX_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${OX_DEBIAN}/README ${OX_DEBIAN}/copyright ${OX_CHANGELOG} ${OX_DOCS}
        DESTINATION ${OX_DOC_DIR})
install(FILES ${OX_DEBIAN}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${OX_PACKAGE})

set(CPACK_PACKAGE_NAME ${OX_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Ornatex companions")
set(CPACK_PACKAGE_CONTACT "Ornatex companions <companions@ornatex.invalid>")
# Debian's limits: a synopsis of at most 80 characters, description lines of at most 80.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "font editor, setup and screen capture for the Ornatex ANSI-art editor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries the commands link decide the dependencies, and libansilove, which the
# commands load only to draw a picture (tools/ansi_pictures), is named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libansilove1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox, ansilove, figlet, toilet")
# CPack puts the synopsis above these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "OXFONTS edits the banner-font library of Ornatex, a DOS editor of coloured
text-mode art; OXSETUP changes the settings stored inside its executable;
OXCATCH captures text screens to .OX, ANSI, ASCII and self-displaying .COM
files. They run in the terminal inside a small virtual PC, and oxdos is a DOS
session in which all three run together.
.
The package also holds oxbanner, which types banner text in a library's fonts
and converts FIGlet and TOIlet fonts, and oxcatch-run, which captures the
screen of any terminal program or Linux console with OXCATCH's options.")
# The commands are stripped as Debian strips its own (tools/debian/strip.cmake).
find_program(CPACK_OX_STRIP strip REQUIRED)
set(CPACK_PRE_BUILD_SCRIPTS ${OX_DEBIAN}/strip.cmake)
include(CPack)
