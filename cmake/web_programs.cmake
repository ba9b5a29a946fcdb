# The web build's programs: the engine's tests, run under node by "scripts/web test" (the
# host's files reached directly, so the tests find the tree as on the desktop), and the game,
# which links for WebGL 2 but has no page or main loop yet.
target_link_libraries(shiftbot_io PUBLIC OpenSSL::Crypto)
# Web requests go through emscripten's fetch; its cache in the browser's database is not used.
target_link_options(shiftbot_io PUBLIC -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0)
add_executable(shiftbot src/app/main.cpp)
target_link_libraries(shiftbot PRIVATE shiftbot_app)
target_link_options(shiftbot PRIVATE -sUSE_WEBGL2=1 -sFULL_ES3=1)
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
