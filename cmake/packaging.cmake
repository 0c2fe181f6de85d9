# What `cmake --install` puts beside the programs, and the Debian package built from it with
# `cpack -G DEB`. The programs install to bin/ and the shipped data to share/kwazzle/ from
# their own folders; the manual pages from man/.
#
#   cmake --install build --strip                       # to /usr/local, programs stripped
#   cd build && cpack -G DEB                            # kwazzle_<version>_<arch>.deb
#
# The package puts everything under /usr: the four programs in /usr/bin (the board's batch
# files and the sysop's nightly jobs find them on the ordinary PATH), the data in
# /usr/share/kwazzle, the manual pages in /usr/share/man and the README in
# /usr/share/doc/kwazzle.

# The commented sample configuration, beside the other shipped data.
set(KWAZZLE_SAMPLE_CONFIG ${CMAKE_SOURCE_DIR}/data/KWAZZLE.CNF)
configure_file(${KWAZZLE_SAMPLE_CONFIG} ${CMAKE_BINARY_DIR}/share/kwazzle/KWAZZLE.CNF COPYONLY)
install(FILES ${KWAZZLE_SAMPLE_CONFIG} DESTINATION share/kwazzle)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/kwazzle)

set(KWAZZLE_PACKAGE_MAINTAINER "Kwazzle sysop <root@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME kwazzle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "multi-player phrase-guessing door game for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "Kwazzle is a door for bulletin-board systems: all callers, on every node and every day, \
play against one shared pool of hidden phrases, one key per turn against a countdown. The \
package holds the door and the sysop's tools kzadd, kzsysop and kzblt.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KWAZZLE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The package built, unpacked in a scratch folder and run from there. Skipped where cpack,
# dpkg-deb or dpkg-shlibdeps is missing.
if(BUILD_TESTING)
  add_test(NAME DebianPackage
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/check_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(DebianPackage PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
