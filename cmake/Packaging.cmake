# Installed layout and the Debian package.
#
# The program reads its own files (pointer images, Samples/, the window icon)
# from the folder of its executable, resolved through symbolic links. So the
# programs and those files live together in lib/deckweld, and bin/ holds
# relative links to the two programs, which keeps every installed prefix
# (/usr from the package, /usr/local from `cmake --install`) working alike.
set(DECKWELD_INSTALL_PROGRAM_DIR lib/deckweld)

# deckweld_install_program(TARGET): the program into lib/deckweld, a link to it in bin/.
function(deckweld_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${DECKWELD_INSTALL_PROGRAM_DIR})
  set(link ${CMAKE_BINARY_DIR}/install-links/${target})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
  file(CREATE_LINK ../${DECKWELD_INSTALL_PROGRAM_DIR}/${target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION bin)
endfunction()

# deckweld_install_manual(PAGE): a manual page, compressed as Debian expects
# (gzip -9n: no name or time stamp inside, so the build is reproducible).
function(deckweld_install_manual page)
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${compressed}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page}
    COMMENT "Compressing the manual page ${name}")
  add_custom_target(manual_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION share/man/man1)
endfunction()

# The package's own documents: the copyright notice and the change log (a
# package made by the project itself, so changelog.gz, not changelog.Debian.gz).
set(DECKWELD_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${DECKWELD_CHANGELOG_GZ}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${DECKWELD_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
add_custom_target(deckweld_changelog ALL DEPENDS ${DECKWELD_CHANGELOG_GZ})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${DECKWELD_CHANGELOG_GZ}
  DESTINATION share/doc/deckweld)

set(CPACK_PACKAGE_NAME deckweld)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quenlow")
set(CPACK_PACKAGE_CONTACT "Deckweld developers <${DECKWELD_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join several presentations into one")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://deckweld.example/")
# Dependencies as dpkg-shlibdeps reads them from the binaries, and the Qt
# platform plugins (xcb, wayland), which Qt loads at run time and only
# recommends: without them the window cannot open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# LibreOffice Impress reads .ppt, .pps, .pot and .odp and writes the 97-2003
# output; Liberation Sans has Arial's metrics, the window's font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-impress, fonts-liberation2")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Deckweld joins an ordered list of presentations into one joined.ppt, every
slide keeping its own design, colour scheme and background. Files are added
from a dialog, by dropping them on the list or by walking a folder tree.

Open XML presentations are read and written by Deckweld's own engine; old
binary and OpenDocument presentations are read through LibreOffice Impress.
The package holds the window (deckweld) and a command for scripts
(deckweld-join).")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Purging takes out the default programs that installs before this one stated
# in /etc/xdg/mimeapps.list (see cmake/debian/postrm).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
