# The text cipher: OpenSSL's libcrypto for PBKDF2, Base64 and random bytes (the Rijndael
# block cipher itself is ours), the shiftbot-cipher program, and the tests that check the
# cipher against libmcrypt, an independent Rijndael, linked into those tests only.

find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(shiftbot_io PUBLIC OpenSSL::Crypto)

add_executable(shiftbot-cipher src/app/cipher_main.cpp)
target_link_libraries(shiftbot-cipher PRIVATE shiftbot_io)

if(SHIFTBOT_TESTS)
  # The game's tests run the program.
  target_compile_definitions(shiftbot_tests PRIVATE
    SHIFTBOT_CIPHER_BINARY="$<TARGET_FILE:shiftbot-cipher>")
  add_dependencies(shiftbot_tests shiftbot-cipher)

  find_library(MCRYPT_LIBRARY mcrypt REQUIRED)
  find_path(MCRYPT_INCLUDE_DIR mcrypt.h REQUIRED)
  file(GLOB SHIFTBOT_INTEROP_SOURCES CONFIGURE_DEPENDS tests/interop/*.cpp)
  add_executable(shiftbot_cipher_interop_tests ${SHIFTBOT_INTEROP_SOURCES})
  target_include_directories(shiftbot_cipher_interop_tests PRIVATE tests ${MCRYPT_INCLUDE_DIR})
  target_link_libraries(shiftbot_cipher_interop_tests PRIVATE
    shiftbot_io ${MCRYPT_LIBRARY} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(shiftbot_cipher_interop_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS engine)
endif()
