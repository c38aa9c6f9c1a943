# SPDX-License-Identifier: GPL-3.0-or-later
# What a distribution takes besides the program: the manual page, the
# AppStream metadata, the copyright and changelog of the package, and the
# Debian package that `cpack` makes of it all.

include(ReleaseNotes)
bioedit_read_releases(${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
list(GET BIOEDIT_RELEASES 0 newestRelease)
if(NOT newestRelease VERSION_EQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md's newest release is ${newestRelease}, the project's version ${PROJECT_VERSION}")
endif()
set(BIOEDIT_RELEASE_DATE ${BIOEDIT_RELEASE_${PROJECT_VERSION}_DATE})

set(BIOEDIT_APP_ID org.example.bioedit)
set(BIOEDIT_MAINTAINER "${BIOEDIT_HOLDER} <${BIOEDIT_CONTACT}>")
set(packageDocDir ${CMAKE_INSTALL_DATADIR}/doc/bioedit)
set(generated ${PROJECT_BINARY_DIR}/packaging)

bioedit_appstream_releases(BIOEDIT_APPSTREAM_RELEASES)
set(BIOEDIT_METAINFO ${generated}/${BIOEDIT_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/bioedit.metainfo.xml.in ${BIOEDIT_METAINFO} @ONLY)
set(BIOEDIT_MANUAL ${generated}/bioedit.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/bioedit.1.in ${BIOEDIT_MANUAL} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${generated}/copyright @ONLY)
bioedit_debian_changelog(bioedit "${BIOEDIT_MAINTAINER}" debianChangelog)
file(CONFIGURE OUTPUT ${generated}/changelog CONTENT "${debianChangelog}" @ONLY)

# Manual pages and changelogs are installed compressed, at the most, and
# without a time stamp, so that the same sources give the same bytes.
set(compressed)
foreach(file bioedit.1 changelog)
    add_custom_command(OUTPUT ${generated}/${file}.gz
        COMMAND gzip -9 -n -c ${generated}/${file} > ${generated}/${file}.gz
        DEPENDS ${generated}/${file} VERBATIM)
    list(APPEND compressed ${generated}/${file}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed})

install(FILES ${BIOEDIT_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated}/bioedit.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${packageDocDir})

# The package: `cpack` in the build folder makes bioedit_VERSION_ARCH.deb.
# The package ships no maintainer scripts: the MIME, desktop and icon caches
# are built again by the triggers of the packages that own them
# (shared-mime-info, desktop-file-utils, hicolor-icon-theme), on install and
# on removal alike, so that removing it leaves them as they were.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bioedit)
set(CPACK_PACKAGE_VENDOR "${BIOEDIT_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${BIOEDIT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the Valdrenn biography file and plain text")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
A desktop editor for the Valdrenn biography file bio.dat, a run of 8-bit
text records each ended by a 0 byte, and for any plain text file. Every
file opens in a window of its own, and each record is a line.

Bytes that are not printable ASCII show as decimal escapes such as <10>,
and are typed the same way. A file opened and saved unchanged stays byte
for byte the same: plain text keeps its line breaks and its bytes, UTF-8
or 8-bit. Saves never leave a half-written file.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icon is an SVG file, which Qt draws through its plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# The toolkit's own dialogs and buttons speak the user's language with
# Debian's Qt translations; without them they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The binary goes in stripped; its debug symbols stay in the build folder.
set(CPACK_STRIP_FILES ON)
# The package installs the component that holds everything, so that its
# list of files, install_manifest_bioedit.txt, is not that of an install
# into a prefix, install_manifest.txt, which uninstalling it reads.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};bioedit;/")
include(CPack)
