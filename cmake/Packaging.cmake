# The Debian package, built by CPack from the install rules:
#   cmake --build build && (cd build && cpack -G DEB)
# Dependencies come from dpkg-shlibdeps on the installed programs; the
# package also carries the desktop file, the icon, the language files, the
# AppStream metainfo, and the copyright and changelog Debian asks for.

set(VELMARO_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/velmaro")
install(FILES ${PROJECT_SOURCE_DIR}/ui/resources/velmaro.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.velmaro.velmaro.metainfo.xml)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${VELMARO_DOC_DIR})

# Debian wants the changelog compressed with gzip -9n (no name, no time).
set(VELMARO_DEB_RELEASE 1)
set(VELMARO_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${VELMARO_CHANGELOG_GZ}
  COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/debian/changelog.Debian > ${VELMARO_CHANGELOG_GZ}
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian
  VERBATIM)
add_custom_target(velmaro_changelog ALL DEPENDS ${VELMARO_CHANGELOG_GZ})
install(FILES ${VELMARO_CHANGELOG_GZ} DESTINATION ${VELMARO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmaro)
set(CPACK_PACKAGE_VENDOR "The VELMARO developers")
set(CPACK_PACKAGE_CONTACT "VELMARO support <support@velmaro.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "document scanner: scan, correct and save pages as PDF or TIFF")
set(CPACK_PACKAGE_DESCRIPTION
  "VELMARO scans pages from any scanner SANE supports, or opens images,
multi-page TIFF and PDF files, shows them as checkable thumbnails beside a
large page view, and corrects them: crop frame, quarter and half turns,
brightness and contrast, brush strokes with undo. The checked pages are
saved as one multi-page PDF or TIFF file, or one PDF, TIFF, JPEG or PNG
file per page, with VELMARO's own PDF and TIFF writers.

velmaro-cli runs the same conversion headless, for scripts and servers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELMARO_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmaro.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The image formats beyond Qt's built-in ones are plug-ins, and Qt's own
# texts in the interface language are data files: dpkg-shlibdeps sees neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sane-utils")
# Text recognition links libtesseract (dpkg-shlibdeps finds it too) and
# reads English language data, a data package no library check sees.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtesseract5, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
