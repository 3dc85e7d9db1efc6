# `make deb`: a Debian package (CPack) holding exactly what `make install` installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KIVO")
set(CPACK_PACKAGE_CONTACT "KIVO developers <kivo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text editor for Bulgarian texts that reads them aloud")
set(CPACK_PACKAGE_DESCRIPTION
    "KIVO edits plain-text documents (UTF-8, Windows-1251, MIK) and speaks them with its own built-in Bulgarian speech synthesizer. It comes with kivo-say, which speaks a text from the command line or writes it to a WAV file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# The libraries the programs link come from dpkg-shlibdeps; Qt's platform plugins are loaded at
# run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
