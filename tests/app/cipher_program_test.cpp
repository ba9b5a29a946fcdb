// The shiftbot-cipher program, run as a child process the way the asset script runs it.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/temp_path.h"
#include "support/child_program.h"

namespace {

// Runs shiftbot-cipher with args and input on its standard input; env is its whole
// environment, so a pass phrase variable is there only when a test puts it there.
ProgramRun run_cipher(const std::vector<std::string>& args, const std::string& input,
                      std::vector<std::string> env) {
    // Three separate files, so that the output and the error text can be checked apart from each
    // other and from the input.
    const std::string in_path = temp_path("cipher-in"), out_path = temp_path("cipher-out"),
                      err_path = temp_path("cipher-err");
    // The stream is a temporary, closed at the end of this statement, so the input is complete on
    // disk before the child starts. Binary mode keeps bytes such as \xff as given.
    std::ofstream(in_path, std::ios::binary) << input;

    // The first entry is the program's own path, as argv requires; the test's arguments follow it.
    std::vector<std::string> argv{SHIFTBOT_CIPHER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramRun run = run_program(std::move(argv), std::move(env), in_path, out_path, err_path);
    for (const std::string& p : {in_path, out_path, err_path}) std::remove(p.c_str());
    return run;
}

// The two phrases differ in their last character only, so the wrong-phrase case is a near miss.
const std::vector<std::string> kEnv = {"DOC_PASS=Kq7Zt2Lm9Xw4Rb1", "OTHER_PASS=Kq7Zt2Lm9Xw4Rb2"};

TEST(CipherProgram, EncryptThenDecryptGivesTheTextBack) {
    // Holds multi-byte UTF-8 sequences and two line breaks, one of them at the end, which must all
    // come back unchanged.
    const std::string text = "Privacy notice\n\xc3\xa9t\xc3\xa9 \xe2\x9c\x93\n";
    const ProgramRun sealed = run_cipher({"encrypt", "--passphrase-env", "DOC_PASS"}, text, kEnv);
    ASSERT_EQ(sealed.exit_code, 0) << sealed.err;
    EXPECT_EQ(sealed.err, "");
    ASSERT_FALSE(sealed.out.empty());
    EXPECT_EQ(sealed.out.back(), '\n');
    // The first line break is also the last byte, so there is no other.
    EXPECT_EQ(sealed.out.find('\n'), sealed.out.size() - 1) << "one line of Base64";

    // Here the option is joined by an equals sign, while encrypt above takes it as two words: both
    // forms must work. The line break that ends the sealed text is passed in as well.
    const ProgramRun opened = run_cipher({"decrypt", "--passphrase-env=DOC_PASS"}, sealed.out, kEnv);
    ASSERT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_EQ(opened.out, text);
}

TEST(CipherProgram, FailuresExitWithOneLine) {
    const ProgramRun sealed = run_cipher({"encrypt", "--passphrase-env", "DOC_PASS"}, "secret", kEnv);
    ASSERT_EQ(sealed.exit_code, 0);
    struct Case {
        std::vector<std::string> args;
        std::string input;
        // 1 stands for input that can't be processed, 2 for a wrong command line or a variable
        // that isn't set.
        int exit_code;
        std::string err;
    };
    const std::string usage = "shiftbot-cipher: usage: shiftbot-cipher encrypt|decrypt --passphrase-env VAR\n";
    const Case cases[] = {
        {{"decrypt", "--passphrase-env", "DOC_PASS"}, "not*base64", 1, "shiftbot-cipher: bad Base64\n"},
        {{"decrypt", "--passphrase-env", "OTHER_PASS"}, sealed.out, 1,
         "shiftbot-cipher: wrong pass phrase or bad padding\n"},
        {{"encrypt", "--passphrase-env", "DOC_PASS"}, "\xff", 1, "shiftbot-cipher: plain text is not UTF-8\n"},
        {{"decrypt", "--passphrase-env", "MISSING"}, sealed.out, 2,
         "shiftbot-cipher: environment variable MISSING holds no pass phrase\n"},
        {{"decrypt"}, sealed.out, 2, usage},
        {{"--passphrase-env", "DOC_PASS"}, sealed.out, 2, usage},
        {{"scramble", "--passphrase-env", "DOC_PASS"}, sealed.out, 2, usage},
        {{"encrypt", "decrypt", "--passphrase-env", "DOC_PASS"}, sealed.out, 2, usage},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_cipher(c.args, c.input, kEnv);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.err;
        EXPECT_EQ(run.err, c.err);
        // A failed run leaves standard output empty, so a caller that redirects it gets no partial
        // text.
        EXPECT_EQ(run.out, "") << c.err;
    }
}

}  // namespace
