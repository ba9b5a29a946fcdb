// shiftbot-cipher: makes and reads the game's encrypted text files.
//
//   shiftbot-cipher encrypt|decrypt --passphrase-env VAR  < in > out
//
// The pass phrase comes from the environment variable VAR, so it never shows in a process
// list or a shell history. Exit 0 on success, 1 with one line on standard error when the
// text can't be encrypted or decrypted, 2 for bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/io/text_cipher.h"

namespace {

constexpr const char* kUsage = "usage: shiftbot-cipher encrypt|decrypt --passphrase-env VAR";

int fail(int code, const std::string& reason) {
    std::fprintf(stderr, "shiftbot-cipher: %s\n", reason.c_str());
    return code;
}

bool read_all(std::FILE* in, std::string& out) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        out.append(buffer, got);
        if (out.size() > kTextCipherMaxSize) break;  // the cipher refuses it as too long
    }
    return !std::ferror(in);
}

bool write_all(std::FILE* out, std::string_view text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
    return std::fflush(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode;
    std::string variable;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", kUsage);
            return 0;
        }
        if (arg == "--passphrase-env" && i + 1 < argc) {
            variable = argv[++i];
        } else if (arg.starts_with("--passphrase-env=")) {
            variable = std::string(arg.substr(std::strlen("--passphrase-env=")));
        } else if ((arg == "encrypt" || arg == "decrypt") && mode.empty()) {
            mode = std::string(arg);
        } else {
            return fail(2, kUsage);
        }
    }
    if (mode.empty() || variable.empty()) return fail(2, kUsage);
    const char* pass = std::getenv(variable.c_str());
    if (!pass || !*pass) return fail(2, "environment variable " + variable + " holds no pass phrase");

    std::string input;
    if (!read_all(stdin, input)) return fail(1, "cannot read standard input");

    CipherResult result = mode == "encrypt" ? encrypt_text(input, pass) : decrypt_text(input, pass);
    if (!result) return fail(1, result.error);
    // A cipher text is one line of text; a plain text is given back byte for byte.
    if (mode == "encrypt") result.text += '\n';
    if (!write_all(stdout, result.text)) return fail(1, "cannot write standard output");
    return 0;
}
