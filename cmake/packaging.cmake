# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a Release build folder makes
# skymarks_<version>_amd64.deb, which installs /usr/bin/skymarks, its manual
# page (compressed, as Debian keeps them), and the copyright file and the
# changelog in /usr/share/doc/skymarks, and the page in
# /usr/share/skymarks/skymarks.html when the build is given one (SKYMARKS_PAGE). What `cmake --install` puts under a
# prefix stays as it is: cmake/deb_staging.cmake changes only the package's
# copy of the installed files.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skymarks)
set(CPACK_PACKAGE_VENDOR "Skymarks developers")
set(CPACK_PACKAGE_CONTACT "Skymarks developers <dev@skymarks.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "add constellation names to VNX object catalogs")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Skymarks copies an object catalog (NAME.VNX) into NEW.VNX and writes into\n"
       "one chosen name field of each line the constellation in which the\n"
       "object's position lies, as its 3-letter abbreviation or its name, from a\n"
       "built-in table of the IAU constellation boundaries for B1875.0. A dialog\n"
       "at the terminal, or answers through a pipe, select the field and which\n"
       "existing contents may be overwritten.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Folders the package creates get the usual modes, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_SKYMARKS_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_staging.cmake)
include(CPack)
