# Installs like a desktop game under any prefix: the programs in games/, the shipped files in
# share/games/shiftbot (the program finds them there from its own place, and they never
# share a folder with the player's share/shiftbot), a desktop entry, an icon and AppStream
# metadata; CPack makes a .deb of the same tree.

include(GNUInstallDirs)
set(SHIFTBOT_INSTALL_GAMESDIR games CACHE STRING "Where the programs go under the prefix (games or bin)")
install(TARGETS shiftbot shiftbot-cipher RUNTIME DESTINATION ${SHIFTBOT_INSTALL_GAMESDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/games/shiftbot)
install(FILES dist/dev.shiftbot.Shiftbot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/dev.shiftbot.Shiftbot.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES dist/dev.shiftbot.Shiftbot.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME shiftbot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Shiftbot developers <shiftbot@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A transforming robot on timed missions in a city")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries it links are found by dpkg-shlibdeps; the font and the software
# OpenGL driver are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, ca-certificates, libgl1-mesa-dri, libegl-mesa0, libglx-mesa0")
include(CPack)

if(SHIFTBOT_TESTS)
  add_test(NAME Install.IntoAPrefixAndAsADeb
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.IntoAPrefixAndAsADeb PROPERTIES LABELS game)
endif()
