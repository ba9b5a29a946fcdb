# The web build's libraries: built by scripts/web with emscripten from Debian's source packages
# into SHIFTBOT_WEB_PREFIX, under the names the desktop build's packages give them.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "SHIFTBOT_WEB needs emscripten's toolchain: scripts/web configures it (emcmake cmake)")
endif()
set(SHIFTBOT_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/prefix" CACHE PATH "The web build's libraries (scripts/web)")
set(web_include "${SHIFTBOT_WEB_PREFIX}/include")
set(web_lib "${SHIFTBOT_WEB_PREFIX}/lib")

# shiftbot_web_library(TARGET [LIBS lib...] [INCLUDES dir...] [USES target...])
function(shiftbot_web_library target)
  cmake_parse_arguments(WL "" "" "LIBS;INCLUDES;USES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${WL_LIBS})
    if(NOT EXISTS "${web_lib}/lib${lib}.a")
      message(FATAL_ERROR "${web_lib}/lib${lib}.a is missing: scripts/web builds it")
    endif()
    list(APPEND libs "${web_lib}/lib${lib}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${web_include};${WL_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${libs};${WL_USES}")
endfunction()

shiftbot_web_library(glm::glm)
shiftbot_web_library(CLI11::CLI11)
shiftbot_web_library(tomlplusplus::tomlplusplus)
shiftbot_web_library(Threads::Threads)
shiftbot_web_library(ZLIB::ZLIB LIBS z)
shiftbot_web_library(SQLite::SQLite3 LIBS sqlite3)
shiftbot_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES "${web_include}/bullet")
shiftbot_web_library(PNG::PNG LIBS png16 USES ZLIB::ZLIB)
shiftbot_web_library(JPEG::JPEG LIBS jpeg)
shiftbot_web_library(TinyGLTF::TinyGLTF LIBS tinygltf)
shiftbot_web_library(pugixml::pugixml LIBS pugixml)
shiftbot_web_library(OpenSSL::Crypto LIBS crypto)
shiftbot_web_library(SDL2::SDL2 LIBS SDL2)
shiftbot_web_library(X11::X11)  # a page has no X server: the window part is not built for it yet
shiftbot_web_library(GTest::gtest LIBS gtest)
shiftbot_web_library(GTest::gmock LIBS gmock)
shiftbot_web_library(GTest::gtest_main LIBS gtest_main)
shiftbot_web_library(PkgConfig::HTTPLIB)
# A page finds no fonts through fontconfig and makes web requests through the browser.
shiftbot_web_library(PkgConfig::FONTCONFIG)
shiftbot_web_library(CURL::libcurl)

# Exceptions throughout (the game reports bad input by them); memory grows as scenes load.
# The coroutines are emscripten's std::experimental ones (platform/scene/coroutine.h), which
# its compiler warns will go; it also takes a coroutine that starts another of itself for
# endless recursion.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
