# The web build's programs: the engine's tests, run under node by "scripts/web test" (the
# host's files reached directly, so the tests find the tree as on the desktop), and the game's
# page in page/: our index.html, the game (shiftbot.js, .wasm) and its package of shipped files
# (shiftbot.data: assets/ at /assets, and a font, as a page has no fontconfig).
target_link_libraries(shiftbot_io PUBLIC OpenSSL::Crypto)
# Web requests go through emscripten's fetch; its cache in the browser's database is not used.
target_link_options(shiftbot_io PUBLIC -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0)
add_executable(shiftbot src/app/main.cpp)
target_link_libraries(shiftbot PRIVATE shiftbot_app)
set(SHIFTBOT_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "The page's font (fonts-dejavu-core)")
if(NOT EXISTS "${SHIFTBOT_WEB_FONT}")
  message(FATAL_ERROR "${SHIFTBOT_WEB_FONT} is missing: scripts/web installs fonts-dejavu-core")
endif()
set(page_dir "${CMAKE_BINARY_DIR}/page")
set_target_properties(shiftbot PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${page_dir}")
# WebGL 2 only; the saves in IndexedDB (web/pre.js mounts it); the page is ours, so no .html
# output. -O2 at the link: the wasm is most of the download.
target_link_options(shiftbot PRIVATE -O2 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sENVIRONMENT=web -sINITIAL_MEMORY=64MB -lidbfs.js
  # What SDL's sound and input call in the page (emscripten's own SDL port asks for the same).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json"
  "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  "--preload-file=${SHIFTBOT_WEB_FONT}@/fonts/DejaVuSans.ttf")
# The package is made at the link: a changed asset or page file links again.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET shiftbot APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js" ${web_assets})
# The page itself, beside the game: shiftbot_page.
add_custom_command(OUTPUT "${page_dir}/index.html" "${page_dir}/icon.png"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/index.html" "${page_dir}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/assets/icon.png" "${page_dir}/icon.png"
  DEPENDS "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/assets/icon.png")
add_custom_target(shiftbot_page ALL DEPENDS shiftbot "${page_dir}/index.html" "${page_dir}/icon.png")
include(cmake/web_promotion.cmake)
if(SHIFTBOT_TESTS)
  file(GLOB_RECURSE web_test_sources CONFIGURE_DEPENDS
    tests/platform/*.cpp tests/architecture/*.cpp tests/core/*.cpp tests/io/*.cpp)
  add_executable(shiftbot_engine_tests ${web_test_sources})
  target_include_directories(shiftbot_engine_tests PRIVATE tests)
  target_link_libraries(shiftbot_engine_tests PRIVATE shiftbot_standins shiftbot_draw shiftbot_bullet
    PkgConfig::HTTPLIB GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(shiftbot_engine_tests PRIVATE SHIFTBOT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(shiftbot_engine_tests PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  # The page's web requests in a browser, driven by tests/web/fetch_test.js.
  add_executable(shiftbot_fetch_check tests/web/fetch_check.cpp)
  target_link_libraries(shiftbot_fetch_check PRIVATE shiftbot_io)
endif()
