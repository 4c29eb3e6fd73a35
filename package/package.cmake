# The Debian package: `cpack -G DEB` in the build directory (or the `package` target) takes
# what `cmake --install` installs, under /usr, and declares the shared libraries the binary
# links as its dependencies (dpkg-shlibdeps, from dpkg-dev; CPack also needs `file`), and the
# library it loads itself.

set(NELMO_PACKAGE_MAINTAINER "NELMO maintainers <maintainers@users.noreply.c-seed-27694a50.example>"
  CACHE STRING "The Maintainer of the Debian package")

# The documentation every Debian package carries: the copyright notice, and a changelog of
# the version in Debian's form, gzipped as the manual is (its date is SOURCE_DATE_EPOCH's
# when set, for a reproducible package).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
string(TIMESTAMP nelmo_changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${PROJECT_BINARY_DIR}/doc/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(nelmo_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nelmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${NELMO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VT102 and VT52 terminal for a serial line")
file(READ ${CMAKE_CURRENT_LIST_DIR}/description CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The telnet library is loaded by the program when a telnet line needs it, so the binary does
# not name it for dpkg-shlibdeps: the package does (its shlibs file names no version).
set(CPACK_DEBIAN_PACKAGE_DEPENDS libtelnet2)
# The file transfers run lrzsz's programs by default.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS lrzsz)
include(CPack)
