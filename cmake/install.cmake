# Installs like a desktop game under any prefix: the programs in games/, the shipped files in
# share/games/shiftbot (the program finds them there from its own place, and they never
# share a folder with the player's share/shiftbot), a desktop entry, an icon and AppStream
# metadata; CPack makes a .deb of the same tree.

include(GNUInstallDirs)
set(SHIFTBOT_SUMMARY "Transforming robot on timed missions in a city")
set(SHIFTBOT_SUMMARY_LOWER "transforming robot on timed missions in a city")
set(SHIFTBOT_INSTALL_GAMESDIR games CACHE STRING "Where the programs go under the prefix (games or bin)")
install(TARGETS shiftbot shiftbot-cipher RUNTIME DESTINATION ${SHIFTBOT_INSTALL_GAMESDIR})
# assets/web is the page's alone.
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/games/shiftbot REGEX "/assets/web$" EXCLUDE)
install(FILES dist/dev.shiftbot.shiftbot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/dev.shiftbot.shiftbot.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# PNG sizes beside the SVG for the desktops that want them (scripts/make-icons renders them).
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES dist/icons/${size}x${size}/dev.shiftbot.shiftbot.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES dist/dev.shiftbot.shiftbot.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The licence, the change log and the manual pages, compressed as Debian keeps them.
# shiftbot(6) is made from the program's --help by help2man; shiftbot-cipher(6) is written.
set(SHIFTBOT_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(SHIFTBOT_MAN_PAGES ${SHIFTBOT_DOC_BUILD}/shiftbot-cipher.6.gz)
if(HELP2MAN)
  add_custom_command(OUTPUT ${SHIFTBOT_DOC_BUILD}/shiftbot.6.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SHIFTBOT_DOC_BUILD}
    COMMAND ${HELP2MAN} --no-info --section=6 --name=${SHIFTBOT_SUMMARY_LOWER}
            --include=${CMAKE_SOURCE_DIR}/dist/shiftbot.h2m --output=${SHIFTBOT_DOC_BUILD}/shiftbot.6
            $<TARGET_FILE:shiftbot>
    COMMAND ${GZIP} -9nf ${SHIFTBOT_DOC_BUILD}/shiftbot.6
    DEPENDS shiftbot ${CMAKE_SOURCE_DIR}/dist/shiftbot.h2m VERBATIM)
  list(APPEND SHIFTBOT_MAN_PAGES ${SHIFTBOT_DOC_BUILD}/shiftbot.6.gz)
else()
  message(WARNING "help2man not found: no manual page for shiftbot (scripts/setup installs it)")
endif()
add_custom_command(OUTPUT ${SHIFTBOT_DOC_BUILD}/shiftbot-cipher.6.gz ${SHIFTBOT_DOC_BUILD}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SHIFTBOT_DOC_BUILD}
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/dist/shiftbot-cipher.6 > ${SHIFTBOT_DOC_BUILD}/shiftbot-cipher.6.gz
  COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/dist/changelog > ${SHIFTBOT_DOC_BUILD}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/shiftbot-cipher.6 ${CMAKE_SOURCE_DIR}/dist/changelog)
add_custom_target(shiftbot_docs ALL DEPENDS ${SHIFTBOT_MAN_PAGES} ${SHIFTBOT_DOC_BUILD}/changelog.gz)
install(FILES ${SHIFTBOT_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/copyright ${SHIFTBOT_DOC_BUILD}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME shiftbot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Shiftbot developers <developers@shiftbot.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${SHIFTBOT_SUMMARY})
# The extended description under the summary; CPack indents it and marks the empty line.
set(CPACK_PACKAGE_DESCRIPTION "Steer a robot through a city. At the press of a button it turns into a car,
a bike, a helicopter or a plane (in the horse levels a leopard instead of the
car), and any of them can take off and fly.

Each level is a mission against the clock: destroy enough traffic cars with
rockets before time runs out. Winning a level unlocks the next, and progress
is kept between runs. The game shows advertisements and collects analytics
events; its first launch asks for consent to personalised advertisements.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://shiftbot.dev/)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Stripped programs; their debug symbols go to a package of their own (shiftbot-dbgsym, the
# generator strips them itself, so CPACK_STRIP_FILES stays off).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The shared libraries it links are found by dpkg-shlibdeps; what it loads at run time is
# named here: OpenGL through GLX (libgl1, libglx0) with Mesa's drivers, and the font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-dejavu-core, ca-certificates, libgl1, libglx0, libegl1, libgl1-mesa-dri, libegl-mesa0, libglx-mesa0")
# The links the game opens go to the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(SHIFTBOT_TESTS)
  add_test(NAME Install.IntoAPrefixAndAsADeb
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
  # One of the longest tests: where ctest has no times yet, it starts first rather than last.
  set_tests_properties(Install.IntoAPrefixAndAsADeb PROPERTIES LABELS game COST 60)
endif()
