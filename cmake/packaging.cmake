# cpack -G DEB: a Debian package of the three programs, made from a Release
# build (scripts/build.sh, scripts/test-deb.sh). dpkg-shlibdeps reads
# the libraries they link and declares the runtime packages (libpq,
# SQLite, the C++ runtime).
set(CPACK_PACKAGE_NAME sstkez)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Export tool writing the fixed-width interface files of the terminal software")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "sstkez developers <sstkez-dev@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
