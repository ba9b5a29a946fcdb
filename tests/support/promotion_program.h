#pragma once
// A publisher's promotion set served on the loopback address, and the real program run
// against it headless: a copy of the shipped configuration whose first document is one of
// the test's own, naming the account and game documents on the server, which name three
// promoted apps' pictures (one colour each, so a screenshot shows which is on the icon).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "ads/StringCipher.h"
#include "support/loopback_http.h"
#include "support/test_pictures.h"

// POSIX leaves it to the program to declare this; run() walks it to build the child's environment.
extern char** environ;

class PromotionProgram {
public:
    // The package names both the server path and the last segment of the link, so it must be
    // unique within the set.
    struct App {
        std::string package;
        unsigned char r, g, b;
    };
    static constexpr const char* kPass = "Pr0moRunPass123";  // 15 letters and digits
    static constexpr const char* kPassEnv = "SHIFTBOT_CONFIG_PASSPHRASE";

    // address: where the server listens; allow_local: whether the configuration lets links
    // from the documents reach local addresses (the test's server on 127.0.0.1 needs it).
    explicit PromotionProgram(const std::string& address = "127.0.0.1", bool allow_local = true) : http(address) {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "shiftbot-promo-run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        dir_ = pattern;
        // Colours no lit scene makes (the menus' red robot and car come close to a pure red):
        // a picture is found by its colour alone.
        apps_ = {{"com.example.redrobot", 220, 40, 200},
                 {"com.example.greencar", 40, 190, 60},
                 {"com.example.bluejet", 40, 80, 220}};
        std::string icons;
        const char* attributes[] = {"PakgeA", "PakgeB", "PakgeC"};
        for (size_t i = 0; i < apps_.size(); ++i) {
            const App& app = apps_[i];
            http.serve(picture_path(app.package), png_of(64, 64, app.r, app.g, app.b), "image/png");
            icons += std::string(" ") + attributes[i] + "=\"" + http.url(picture_path(app.package)) + "/" +
                     app.package + ".png\"";
        }
        http.serve("/promo/account.xml", encrypt(document("CheckAdIcon=\"true\"")));
        http.serve("/promo/game.xml", encrypt(document("CheckAdIcon=\"true\"" + icons)));
        write(dir_ / "Data.xml", encrypt(document("AO_UR=\"" + http.url("/promo/account.xml") + "\" GO_UR=\"" +
                                                  http.url("/promo/game.xml") + "\" CheckAdIcon=\"false\"")));
        // The shipped configuration, its first document pointed at the test's own.
        std::string config = read(std::filesystem::path(SHIFTBOT_SOURCE_DIR) / "assets" / "shiftbot.toml");
        const std::string key = "document = \"\"";
        const size_t at = config.find(key);
        if (at == std::string::npos) ADD_FAILURE() << "no [promotion] document key in the shipped configuration";
        else config.replace(at, key.size(), "document = \"" + (dir_ / "Data.xml").string() + "\"");
        const std::string local = "allow_local_addresses = false";
        if (const size_t l = config.find(local); l == std::string::npos)
            ADD_FAILURE() << "no [promotion] allow_local_addresses key in the shipped configuration";
        else if (allow_local)
            config.replace(l, local.size(), "allow_local_addresses = true");
        write(dir_ / "shiftbot.toml", config);
    }
    ~PromotionProgram() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PromotionProgram(const PromotionProgram&) = delete;
    PromotionProgram& operator=(const PromotionProgram&) = delete;

    // Runs the program headless on this data folder with script; returns its exit code.
    // Its log, links and error output are in log(), links() and err().
    int run(const std::string& script, const std::vector<std::string>& extra_args = {}) {
        write(dir_ / "run.script", script);
        std::vector<std::string> args = {SHIFTBOT_BINARY, "--headless", "--seed", "1",
                                         "--data-dir", (dir_ / "data").string(),
                                         "--config", (dir_ / "shiftbot.toml").string(),
                                         "--log", (dir_ / "log.txt").string(),
                                         "--links", (dir_ / "links.txt").string(),
                                         "--script", (dir_ / "run.script").string()};
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        // These pointers reach into the strings of args, so args must not change from here until
        // the spawn.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // An inherited pass phrase is dropped so that the child sees exactly one, the test's own.
        // The prefix includes the equals sign, so a variable whose name merely starts the same way
        // is kept.
        std::vector<std::string> env;
        const std::string pass_prefix = std::string(kPassEnv) + "=";
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind(pass_prefix, 0) != 0) env.emplace_back(*e);
        env.push_back(pass_prefix + kPass);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string err_path = (dir_ / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        // posix_spawn does not search PATH and returns its error number instead of setting errno.
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << SHIFTBOT_BINARY;
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal gives 128 plus its number, as a shell reports it: signal 11
        // gives 139.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::vector<std::string> log() const { return lines(dir_ / "log.txt"); }
    std::vector<std::string> links() const { return lines(dir_ / "links.txt"); }
    std::string err() const { return read(dir_ / "stderr.txt"); }
    const std::vector<App>& apps() const { return apps_; }
    const std::filesystem::path& dir() const { return dir_; }
    // Downloads of the apps' pictures so far.
    int picture_hits() const {
        int hits = 0;
        for (const App& app : apps_) hits += http.hits(picture_path(app.package));
        return hits;
    }
    // The position of a line in the log, or -1.
    int log_position(const std::string& line) const {
        // Reads the file afresh on each call and compares whole lines, so part of a line does not
        // match.
        const std::vector<std::string> all = log();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == line) return static_cast<int>(i);
        return -1;
    }

    LoopbackHttp http;

    static std::string picture_path(const std::string& package) { return "/pictures/" + package; }

private:
    static std::string document(const std::string& attributes) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Promotion>\n  <ADDIDs " + attributes + "/>\n</Promotion>\n";
    }
    static std::string encrypt(const std::string& xml) { return StringCipher::Encrypt(xml, kPass); }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> lines(const std::filesystem::path& path) {
        std::vector<std::string> out;
        std::istringstream in(read(path));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    static void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path dir_;
    std::vector<App> apps_;
};
