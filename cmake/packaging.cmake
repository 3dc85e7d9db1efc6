# `make deb`: a Debian package (CPack) holding exactly what `make install` installs, under /usr.

# The copyright file and the changelog, where Debian keeps them; gzip -n leaves out the time, so
# the same changelog gives the same bytes.
set(KIVO_DOC_DIR share/doc/kivo)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog
          ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(kivo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${KIVO_DOC_DIR})

# The maintainer: KIVO_MAINTAINER, else Debian's DEBFULLNAME and DEBEMAIL, else the project's.
if(NOT KIVO_MAINTAINER AND DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(KIVO_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(KIVO_MAINTAINER "KIVO maintainers <maintainers@users.noreply.c-seed-0264ce4a.example>"
    CACHE STRING "The package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision: the top entry of packaging/changelog is this version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "KIVO")
set(CPACK_PACKAGE_CONTACT "${KIVO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text editor for Bulgarian texts that reads them aloud")
set(CPACK_PACKAGE_DESCRIPTION
    "KIVO edits plain-text documents (UTF-8, Windows-1251, MIK) and speaks them
with its own built-in Bulgarian speech synthesizer, highlighting what it
reads. It keeps unsaved text safe across a crash and can save the speech
as a WAV file.

The package also holds kivo-say, which speaks a text from the command line
or writes it to a WAV file, and sd_kivo, a speech-dispatcher output module
through which screen readers and other programs speak Bulgarian with the
same voice.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# The programs go stripped, their debug information dropped: CPack 3.25's -dbgsym package lists
# its files by their build-tree paths in its md5sums.
set(CPACK_STRIP_FILES ON)
# The libraries the programs and our modules link come from dpkg-shlibdeps; Qt's platform
# plugins are loaded at run time, so they are named here, and so are the libraries of the book
# and audio modules, which a package missing them would fail only when a book is opened.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libzip4, libxml2, libpoppler-cpp0v5, libsndfile1, libopus0, libogg0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
# The maintainer scripts link speech-dispatcher's clients/kivo.conf and take the link back.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_SOURCE_DIR}/packaging/postinst;${CMAKE_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
