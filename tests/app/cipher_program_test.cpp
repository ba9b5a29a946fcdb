// The shiftbot-cipher program, run as a child process the way the asset script runs it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/temp_path.h"

namespace {

struct CipherRun {
    int exit_code = -1;
    std::string out, err;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs shiftbot-cipher with args and input on its standard input; env is its whole
// environment, so a pass phrase variable is there only when a test puts it there.
CipherRun run_cipher(const std::vector<std::string>& args, const std::string& input,
               std::vector<std::string> env) {
    const std::string in_path = temp_path("cipher-in"), out_path = temp_path("cipher-out"),
                      err_path = temp_path("cipher-err");
    std::ofstream(in_path, std::ios::binary) << input;

    std::vector<std::string> argv_strings{SHIFTBOT_CIPHER_BINARY};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    CipherRun run;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << SHIFTBOT_CIPHER_BINARY << ": " << rc;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    for (const std::string& p : {in_path, out_path, err_path}) std::remove(p.c_str());
    return run;
}

const std::vector<std::string> kEnv = {"DOC_PASS=Kq7Zt2Lm9Xw4Rb1", "OTHER_PASS=Kq7Zt2Lm9Xw4Rb2"};

TEST(CipherProgram, EncryptThenDecryptGivesTheTextBack) {
    const std::string text = "Privacy notice\n\xc3\xa9t\xc3\xa9 \xe2\x9c\x93\n";
    const CipherRun sealed = run_cipher({"encrypt", "--passphrase-env", "DOC_PASS"}, text, kEnv);
    ASSERT_EQ(sealed.exit_code, 0) << sealed.err;
    EXPECT_EQ(sealed.err, "");
    ASSERT_FALSE(sealed.out.empty());
    EXPECT_EQ(sealed.out.back(), '\n');
    EXPECT_EQ(sealed.out.find('\n'), sealed.out.size() - 1) << "one line of Base64";

    const CipherRun opened = run_cipher({"decrypt", "--passphrase-env=DOC_PASS"}, sealed.out, kEnv);
    ASSERT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_EQ(opened.out, text);
}

TEST(CipherProgram, FailuresExitWithOneLine) {
    const CipherRun sealed = run_cipher({"encrypt", "--passphrase-env", "DOC_PASS"}, "secret", kEnv);
    ASSERT_EQ(sealed.exit_code, 0);
    struct Case {
        std::vector<std::string> args;
        std::string input;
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
        const CipherRun run = run_cipher(c.args, c.input, kEnv);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "") << c.err;
    }
}

}  // namespace
