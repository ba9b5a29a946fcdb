#pragma once
// Cross-promotion as a launch meets it: a shipped-files folder and a data folder of the
// test's own, a loopback HTTP server for the documents and pictures, the configured pass
// phrase and a short time-out, and an engine of its own, whose run starts as a launch does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "support/loopback_http.h"

class PromotionTest : public ::testing::Test {
public:
    static constexpr const char* kPass = "Pr0moTest2Pass7";  // 15 letters and digits
    static constexpr double kTimeout = 0.3;                  // seconds; the stalled server's wait

    // A document with one "ADDIDs" element of these attributes (written as in XML).
    static std::string document(const std::string& attributes);
    // XML enciphered with kPass, as the files hold it.
    static std::string encrypt(const std::string& xml);

protected:
    PromotionTest();
    ~PromotionTest() override;
    // Writes the shipped Data.xml (enciphered).
    void ship(const std::string& xml);
    // Serves an enciphered document at path; returns its URL.
    std::string serve_document(const std::string& path, const std::string& xml);
    // Serves a one-colour picture of package; returns its promotion link, whose download
    // address is /pictures/PACKAGE (its last segment names the package).
    std::string serve_picture(const std::string& package, unsigned char r, unsigned char g, unsigned char b);
    // The promotion link of package, served or not.
    std::string link_of(const std::string& package) const;
    // The download address of package's link (what hits() counts).
    static std::string picture_path(const std::string& package);
    // The cache file of package and marker in the data folder.
    std::string cache_file(const std::string& package, const std::string& marker = "#icon") const;
    // Writes a cache file directly, as an earlier run would have left it.
    void write_cache(const std::string& package, const std::string& bytes, const std::string& marker = "#icon") const;

    // Every log line's text, in order; and the position of a text (-1 if absent).
    std::vector<std::string> log_texts();
    int log_position(const std::string& text);
    // The error lines' texts.
    std::vector<std::string> error_lines();
    // How many live objects carry a behaviour of type T.
    template <class T>
    int count_objects_with() const {
        int n = 0;
        for (const auto& object : engine.objects())
            if (!object->removal_pending() && object->get_component<T>()) ++n;
        return n;
    }
    // The files in the data folder, by name.
    std::vector<std::string> data_files() const;

    std::string root_;
    std::string assets_dir_;
    std::string data_dir_;
    LoopbackHttp http;
    Engine engine{60};
};
