/*
 * Hands out the configuration's own privacy pass phrase, by reference.
 */
#include "ads/AGameUtils.h"

#include "platform/io/config.h"

const std::string& AGameUtils::Cipher_Passwords() { return Config::get().privacy_passphrase; }
