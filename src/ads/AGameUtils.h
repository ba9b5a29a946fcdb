#pragma once
// Small game-wide utilities.

#include <string>

class AGameUtils {
public:
    // The pass phrase of the shipped privacy text. It comes from the configuration (the
    // environment first), never from the program text; empty when none is configured.
    static const std::string& Cipher_Passwords();
};
