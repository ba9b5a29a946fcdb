/*
 * Builds a throwaway folder tree for each test, points the device paths and the configuration at
 * it, and fills it or the loopback server with promotion data. Documents pass through one cipher
 * step keyed with the same phrase the configuration receives, whether they go to disk or over
 * HTTP. Pictures and cache files stay as plain bytes. The remaining helpers read back the engine's
 * log and the data folder so a test can check what a run did.
 */
#include "support/promotion_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ads/StringCipher.h"
#include "ads/WQN_ReaderXMLController.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/config.h"
#include "platform/io/device.h"
#include "support/test_pictures.h"

namespace fs = std::filesystem;

PromotionTest::PromotionTest() {
    // mkdtemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    std::string pattern = (fs::path(::testing::TempDir()) / "shiftbot-promo-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
    assets_dir_ = root_ + "/assets";
    data_dir_ = root_ + "/data";
    fs::create_directories(assets_dir_);
    fs::create_directories(data_dir_);

    // The engine and server members are already constructed here, so their constructors ran before
    // these settings.
    device().assets_dir = assets_dir_;
    device().data_dir = data_dir_;
    GameConfig config;
    config.config_passphrase = kPass;
    config.promotion.timeout_seconds = kTimeout;
    config.promotion.allow_local_addresses = true;  // the test's server is on 127.0.0.1
    Config::set(config);
    engine.random().set_seed(1);
}

PromotionTest::~PromotionTest() {
    // The error_code overload keeps a failed removal from throwing out of the destructor. The
    // engine and the server are still alive at this point, as members are destroyed after this
    // body.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string PromotionTest::document(const std::string& attributes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Promotion>\n  <ADDIDs " + attributes + "/>\n</Promotion>\n";
}

std::string PromotionTest::encrypt(const std::string& xml) { return StringCipher::Encrypt(xml, kPass); }

void PromotionTest::ship(const std::string& xml) {
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(assets_dir_ + "/Data.xml", std::ios::binary) << encrypt(xml);
}

std::string PromotionTest::serve_document(const std::string& path, const std::string& xml) {
    http.serve(path, encrypt(xml));
    return http.url(path);
}

std::string PromotionTest::serve_picture(const std::string& package, unsigned char r, unsigned char g,
                                         unsigned char b) {
    http.serve(picture_path(package), png_of(8, 8, r, g, b), "image/png");
    return link_of(package);
}

std::string PromotionTest::link_of(const std::string& package) const {
    // For package a.b the link ends in /pictures/a.b/a.b.png while the served route is
    // /pictures/a.b. Routes match whole paths, so requesting the link unshortened gets a 404.
    return http.url(picture_path(package) + "/" + package + ".png");
}

std::string PromotionTest::picture_path(const std::string& package) { return "/pictures/" + package; }

std::string PromotionTest::cache_file(const std::string& package, const std::string& marker) const {
    return data_dir_ + "/" + package + marker + ".png";
}

void PromotionTest::write_cache(const std::string& package, const std::string& bytes, const std::string& marker) const {
    std::ofstream(cache_file(package, marker), std::ios::binary) << bytes;
}

std::vector<std::string> PromotionTest::log_texts() {
    std::vector<std::string> texts;
    for (const LogLine& line : engine.log().lines()) texts.push_back(line.text);
    return texts;
}

int PromotionTest::log_position(const std::string& text) {
    const std::vector<std::string> texts = log_texts();
    // Matches the whole text, not a part of it, and gives the first of several equal lines.
    const auto found = std::find(texts.begin(), texts.end(), text);
    return found == texts.end() ? -1 : static_cast<int>(found - texts.begin());
}

std::vector<std::string> PromotionTest::error_lines() {
    std::vector<std::string> errors;
    for (const LogLine& line : engine.log().lines())
        if (line.error) errors.push_back(line.text);
    return errors;
}

std::vector<std::string> PromotionTest::data_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_dir_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so sorting lets tests compare against a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}
