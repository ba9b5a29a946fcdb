# The web build's programs: the engine's tests, run under node by "scripts/web test" (the
# host's files reached directly, so the tests find the tree as on the desktop), and the game,
# which links for WebGL 2 but has no page, main loop or web requests yet.
target_link_libraries(shiftbot_io PUBLIC OpenSSL::Crypto)
add_executable(shiftbot src/app/main.cpp)
target_link_libraries(shiftbot PRIVATE shiftbot_app)
target_link_options(shiftbot PRIVATE -sUSE_WEBGL2=1 -sFULL_ES3=1)
if(SHIFTBOT_TESTS)
  file(GLOB_RECURSE web_test_sources CONFIGURE_DEPENDS
    tests/platform/*.cpp tests/architecture/*.cpp tests/core/*.cpp tests/io/*.cpp)
  add_executable(shiftbot_engine_tests ${web_test_sources})
  target_include_directories(shiftbot_engine_tests PRIVATE tests)
  target_link_libraries(shiftbot_engine_tests PRIVATE shiftbot_standins shiftbot_draw shiftbot_bullet
    PkgConfig::HTTPLIB GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(shiftbot_engine_tests PRIVATE SHIFTBOT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(shiftbot_engine_tests PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endif()
