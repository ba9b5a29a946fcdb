// Web requests against a real server on the loopback address (the desktop's; a page's go
// through the browser, which tests/web checks), and what needs no server: requests that may
// not go, and local files, which a page reads as well.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/temp_path.h"
#include "platform/io/device.h"
#include "platform/io/web_request.h"
#include "platform/lifecycle_probe.h"
#include "platform/scene/engine.h"
#ifndef __EMSCRIPTEN__
#include "support/loopback_http.h"
#include "support/silent_name_server.h"
#endif

namespace {

// A picture's first bytes, with the NULs and high bytes a text path would mangle.
constexpr char kPictureBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\xff\xfe";
// The length is passed explicitly because the constructor that takes only a pointer stops at the
// first NUL, which here would keep 8 of the 22 bytes. The minus 1 drops the terminator the literal
// adds.
const std::string kPicture(kPictureBytes, sizeof kPictureBytes - 1);

// Each test gets its own fixture and so its own engine and request service; settings such as a
// resolver or the polling mode end with the test. The class needs no server, so it also builds for
// Emscripten.
class LocalRequestTest : public ::testing::Test {
protected:
    // Issues a request, checks it is not done in its own frame, and runs that frame.
    std::shared_ptr<WebRequest> fetch(std::shared_ptr<WebRequest> request) {
        // One step is enough only while the service is in its deterministic mode, where a frame
        // waits for the requests issued before it. Tests that switch that mode off step the engine
        // themselves instead of calling this helper.
        EXPECT_FALSE(request->done()) << request->url();
        engine.step();
        EXPECT_TRUE(request->done()) << request->url();
        return request;
    }
    std::shared_ptr<WebRequest> fetch_text(const std::string& url, const WebRequestOptions& options = {}) {
        return fetch(web().get_text(url, options));
    }

    WebRequests& web() { return engine.service<WebRequests>(); }

    // 60 is the frame rate. The fetch helper relies on no frame running between issuing a request
    // and its own step.
    Engine engine{60};
};

// The file is opened in binary mode so that no line end is translated. The stream is a temporary,
// closed at the end of its statement, so the bytes are written out before the path is returned. A
// file of the same name is replaced.
std::string write_temp_file(const std::string& name, const std::string& bytes) {
    const std::string path = temp_path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A request that may not go at all is done in the next frame all the same, with an empty body
// and an error text that says why; so is a file that is missing or over the limit.
TEST_F(LocalRequestTest, RequestsThatCannotGoSayWhy) {
    // This file exists and could be read, so the two refusals below can come only from
    // allow_files, not from a missing file.
    const std::string secret = write_temp_file("secret.txt", "not for the web");
    // 1001 bytes is one more than the limit of 1000 set below, the smallest body that must fail.
    const std::string large = write_temp_file("large.txt", std::string(1001, 'l'));
    WebRequestOptions no_files;
    no_files.allow_files = false;
    WebRequestOptions small;
    small.max_bytes = 1000;
    struct Case {
        std::string url;
        WebRequestOptions options;
        std::string error;
    };
    // The fourth URL builds its tail with an explicit length of 10 so that the NUL becomes part of
    // the string instead of ending it. The same secret file is asked for by URL and by plain path,
    // since both forms reach the disk and both must obey allow_files.
    const Case cases[] = {
        {"ftp://127.0.0.1/doc.txt", {}, "unsupported URL \"ftp://127.0.0.1/doc.txt\""},
        {"doc.txt", {}, "unsupported URL \"doc.txt\""},
        {"", {}, "empty URL"},
        {"http://127.0.0.1:1/doc.txt" + std::string("\0/../other", 10), {}, "malformed URL: it holds control characters"},
        {"http://127.0.0.1:1/doc.txt\r\nX-Injected: 1", {}, "malformed URL: it holds control characters"},
        {file_url(secret), no_files, "file URL \"" + file_url(secret) + "\" refused here"},
        {secret, no_files, "file URL \"" + secret + "\" refused here"},
        {file_url(temp_path("no-such-file.txt")), {}, "cannot read the file"},
        {file_url(large), small, "body larger than the limit of 1000 bytes"},
    };
    for (const Case& c : cases) {
        auto request = fetch_text(c.url, c.options);
        EXPECT_FALSE(request->succeeded()) << c.url;
        // Calling rfind with position 0 can match only at the start, so this is a prefix test: a
        // message may go on after the expected words, as the one for unsupported URLs does.
        EXPECT_EQ(request->error().rfind(c.error, 0), 0u) << c.url << " gave: " << request->error();
        // Status 0 means that no HTTP answer was received.
        EXPECT_EQ(request->status(), 0) << c.url;
        EXPECT_EQ(request->text(), "") << c.url;
    }
    // A failed request must leave the count too, not just a successful one.
    EXPECT_EQ(web().in_flight(), 0u);
}

TEST_F(LocalRequestTest, FilesAreReadDirectlyByUrlOrAbsolutePath) {
    // The space and the # matter: a # left unescaped in a URL would start a fragment and cut the
    // name short. The content is the picture, so a read that stops at a NUL shows up as well.
    const std::string path = write_temp_file("Data file #1.xml", kPicture);
    for (const std::string& url : {file_url(path), path}) {
        auto request = fetch(web().get_bytes(url));
        ASSERT_TRUE(request->succeeded()) << url << ": " << request->error();
        EXPECT_EQ(request->text(), kPicture) << url;
        // A file has no HTTP status, so 0 goes with success here; callers have to ask succeeded()
        // and not compare the status with 200.
        EXPECT_EQ(request->status(), 0) << url;
    }
    // The slashes stay as separators while the space, # and % are escaped. The % has to become
    // %25, or a name that contains something like %20 would be decoded into another name.
    EXPECT_EQ(file_url("/a b/c#d%.png"), "file:///a%20b/c%23d%25.png");
    // The first three bytes are the UTF-8 byte order mark, which a text request drops from files
    // just as it does from web answers.
    const std::string marked = write_temp_file("marked.txt", "\xEF\xBB\xBFQUJD");
    EXPECT_EQ(fetch_text(marked)->text(), "QUJD");
}

// The pairs sit on the edges of the ranges: 172.16 to 172.31 is local while 172.15 and 172.32 are
// not, 100.64 is local and 100.128 is not, febf is the last link-local prefix and fec0 lies past
// it. An IPv4 address mapped into IPv6 is judged by the IPv4 part. Text that is no address gives
// false, so false alone does not prove a public address.
TEST(LocalAddressTest, TellsLocalFromPublicAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},      {"127.255.0.9", true},   {"10.0.0.1", true},        {"172.16.0.1", true},
        {"172.31.255.255", true}, {"172.32.0.1", false},   {"172.15.0.1", false},     {"192.168.1.1", true},
        {"192.169.0.1", false},   {"169.254.169.254", true}, {"0.0.0.0", true},       {"100.64.0.1", true},
        {"100.128.0.1", false},   {"8.8.8.8", false},      {"203.0.113.7", false},    {"::1", true},
        {"::", true},             {"fe80::1", true},       {"febf::1", true},         {"fec0::1", false},
        {"fc00::1", true},        {"fdff::1", true},       {"2001:db8::1", false},    {"::ffff:10.0.0.1", true},
        {"::ffff:8.8.8.8", false}, {"not an address", false},
    };
    for (const auto& [address, local] : cases) EXPECT_EQ(is_local_address(address), local) << address;
}

#ifdef __EMSCRIPTEN__
// Under node there is no browser to fetch with: a web request fails in the next frame saying so
// (a page's own requests are checked in a browser, by tests/web), and the service's end
// cancels what it has not published.
TEST_F(LocalRequestTest, WithoutABrowserWebRequestsFailSayingSo) {
    auto request = fetch_text("http://127.0.0.1:1/doc.txt");
    EXPECT_EQ(request->error(), "could not start the request: no browser to fetch with");
    // A service of the test's own, which hides the fixture's web() from here on, so that it can be
    // ended while the engine lives on.
    auto web = std::make_unique<WebRequests>();
    // No frame runs between this request and the service's end, so its result has not been
    // published, even though the file can be read.
    auto pending = web->get_text(write_temp_file("pending.txt", "x"));
    web.reset();
    EXPECT_EQ(pending->error(), "cancelled");
}
#else

// The server belongs to the derived fixture, so it is built after the engine and destroyed before
// it.
class WebRequestTest : public LocalRequestTest {
protected:
    // Routes and hit counts start afresh with each test, because each test has its own server.
    LoopbackHttp http;
};

TEST_F(WebRequestTest, ATextDocumentArrivesInTheNextFrame) {
    http.serve("/doc.txt", "hello, world");
    auto request = fetch_text(http.url("/doc.txt"));
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->text(), "hello, world");
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(web().in_flight(), 0u);
}

TEST_F(WebRequestTest, APictureArrivesByteForByte) {
    http.serve("/icons/com.example.game.png", kPicture, "image/png");
    auto request = fetch(web().get_bytes(http.url("/icons/com.example.game.png")));
    ASSERT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->kind(), WebRequest::Kind::Bytes);
    // The sizes are compared first, and with ASSERT, because the three-iterator std::equal below
    // trusts the second range to be as long as the first and would read past kPicture if the body
    // were longer.
    ASSERT_EQ(request->bytes().size(), kPicture.size());
    // The cast makes both sides unsigned. Where char is signed, the first byte would compare as
    // -119 against 137 and differ although the bits agree.
    EXPECT_TRUE(std::equal(request->bytes().begin(), request->bytes().end(),
                           reinterpret_cast<const unsigned char*>(kPicture.data())));
}

TEST_F(WebRequestTest, TextLosesALeadingByteOrderMarkButBytesKeepIt) {
    http.serve("/bom.txt", "\xEF\xBB\xBFQUJD");
    EXPECT_EQ(fetch_text(http.url("/bom.txt"))->text(), "QUJD");
    // Removing the mark belongs to the kind of request, not to text(): a bytes request gives all 7
    // bytes through the same accessor that gave 4 above.
    EXPECT_EQ(fetch(web().get_bytes(http.url("/bom.txt")))->text(), "\xEF\xBB\xBFQUJD");
}

TEST_F(WebRequestTest, RedirectsToTheWebAreFollowed) {
    http.serve("/new.txt", "moved here");
    // Three forms of redirect: a full URL with the default status, a bare path that has to be
    // resolved against the server that sent it, and a chain in which /twice leads to /relative and
    // that to /new.txt.
    http.redirect("/absolute", http.url("/new.txt"));
    http.redirect("/relative", "/new.txt", 301);
    http.redirect("/twice", http.url("/relative"), 307);
    for (const char* path : {"/absolute", "/relative", "/twice"}) {
        auto request = fetch_text(http.url(path));
        EXPECT_TRUE(request->succeeded()) << path << ": " << request->error();
        EXPECT_EQ(request->text(), "moved here") << path;
        // The status is that of the last answer, so a caller does not see the 301, 302 or 307 on
        // the way.
        EXPECT_EQ(request->status(), 200) << path;
    }
}

// Every failure of a request that went is done in the next frame with an empty body and an
// error text that says why.
TEST_F(WebRequestTest, EveryFailureSaysWhy) {
    // A real, readable file, so following the redirect to it would deliver its text and fail the
    // check for an empty body.
    const std::string secret = write_temp_file("secret.txt", "not for the web");
    http.serve("/broken", "oops", "text/plain", 500);
    http.stall("/stalled");
    // The answer announces 100 bytes and carries 10, so the connection ends before the body is
    // complete.
    http.truncated("/short.png", std::string(10, 'x'), 100);
    http.serve("/big.txt", std::string(1001, 'b'));
    // A chunked answer gives no length in advance, so the limit can be noticed only while the data
    // arrives. The provider sends 600 bytes at offsets 0, 600, 1200, 1800 and 2400 and finishes at
    // 3000; the second chunk, at 1200 bytes in all, already passes the limit of 1000.
    http.route("/big-chunked.txt", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 3000) {
                sink.done();
                return true;
            }
            const std::string chunk(600, 'c');
            sink.write(chunk.data(), chunk.size());
            return true;
        });
    });
    http.redirect("/to-file", file_url(secret));
    http.redirect("/loop", "/loop");
    std::string closed_port_url;
    {
        // A server that lives only for this block supplies a port that was free to use and has no
        // listener once the block ends, which is what the connection failure needs.
        LoopbackHttp gone;
        closed_port_url = gone.url("/doc.txt");
    }

    WebRequestOptions quick;
    quick.timeout_seconds = 0.2;
    WebRequestOptions small;
    small.max_bytes = 1000;
    struct Case {
        std::string url;
        WebRequestOptions options;
        std::string error;
        long status;
    };
    // The status tells how far a request got: 0 when no answer arrived, otherwise the code
    // received, even when the request fails afterwards. A body that is cut short or too large
    // therefore fails with 200, and a refused redirect or a loop with 302.
    const Case cases[] = {
        {http.url("/missing.txt"), {}, "HTTP status 404", 404},
        {http.url("/broken"), {}, "HTTP status 500", 500},
        {http.url("/stalled"), quick, "timed out after 200 ms", 0},
        {http.url("/short.png"), {}, "body cut short", 200},
        {http.url("/big.txt"), small, "body larger than the limit of 1000 bytes", 200},
        {http.url("/big-chunked.txt"), small, "body larger than the limit of 1000 bytes", 200},
        {http.url("/to-file"), {}, "redirect to " + file_url(secret) + " refused: only http and https are followed", 302},
        {http.url("/loop"), {}, "too many redirects", 302},
        {closed_port_url, {}, "could not connect", 0},
        {http.url("/doc.txt\r\nX-Injected: 1"), {}, "malformed URL: it holds control characters", 0},
    };
    for (const Case& c : cases) {
        auto request = fetch_text(c.url, c.options);
        EXPECT_FALSE(request->succeeded()) << c.url;
        EXPECT_EQ(request->error().rfind(c.error, 0), 0u) << c.url << " gave: " << request->error();
        EXPECT_EQ(request->status(), c.status) << c.url;
        // Bytes that did arrive, such as the ten of /short.png or the error page of /broken, are
        // not handed out with a failure.
        EXPECT_EQ(request->text(), "") << c.url;
    }
    EXPECT_EQ(web().in_flight(), 0u);
}

TEST_F(WebRequestTest, OfflineTheWebFailsAtOnceButFilesStillRead) {
    http.serve("/doc.txt", "hello");
    const std::string path = write_temp_file("offline.txt", "local");
    // The flag decides, not the network: the loopback server is still up and would have answered
    // the first URL.
    device().offline = true;
    for (const std::string& url : {http.url("/doc.txt"), std::string("https://127.0.0.1:1/doc.txt")}) {
        auto request = fetch_text(url);
        EXPECT_EQ(request->error(), "network unreachable") << url;
    }
    // The server saw no request, so the failure came before any connection was made.
    EXPECT_EQ(http.hits("/doc.txt"), 0);
    auto local = fetch_text(path);
    EXPECT_TRUE(local->succeeded()) << local->error();
    EXPECT_EQ(local->text(), "local");
}

// ---- Timed routines ----------------------------------------------------------------------

struct Fetched {
    // Frame numbers as Time counts them. A value still 0 after the run means that the routine
    // never got that far, which the test checks before it compares the two.
    uint64_t issued = 0;
    uint64_t resumed = 0;
    std::string result;
};

// The URL and options are taken by value because a coroutine outlives the call that creates it,
// and references to temporaries would dangle after the first suspension. The target of out has to
// outlive the routine.
Routine fetch_and_note(std::string url, WebRequestOptions options, Fetched* out) {
    auto request = Engine::current().service<WebRequests>().get_text(url, options);
    out->issued = Time::frame_count();
    // The local shared pointer lives in the coroutine's frame and keeps the request alive during
    // the wait; the service drops requests that nobody holds.
    co_await *request;
    out->resumed = Time::frame_count();
    out->result = request->succeeded() ? request->text() : "error: " + request->error();
}

TEST_F(WebRequestTest, AWaitingRoutineResumesInTheNextFrameWhereverItAsked) {
    http.serve("/doc.txt", "document");
    http.stall("/stalled");
    WebRequestOptions quick;
    quick.timeout_seconds = 0.2;
    struct Case {
        const char* when;
        std::string url;
        std::string result;
    };
    // The first three cases ask from different points of a frame, the last two end in errors. All
    // five must take exactly one frame, including the stalled one, whose frame waits out the 200
    // ms.
    const Case cases[] = {
        {"start", http.url("/doc.txt"), "document"},
        {"update", http.url("/doc.txt"), "document"},
        {"late_update", http.url("/doc.txt"), "document"},
        {"update", http.url("/stalled"), "error: timed out after 200 ms"},
        {"update", "gopher://127.0.0.1/", "error: unsupported URL \"gopher://127.0.0.1/\": only http, https and file URLs are fetched"},
    };
    for (const Case& c : cases) {
        Journal journal;
        Fetched fetched;
        Probe* probe = nullptr;
        engine.build([&] { probe = add_probe(journal, "Fetcher"); });
        // The update hooks run in every frame, so fired lets only the first call start the
        // routine. The lambda has to be mutable because it changes its own copy of that flag.
        auto begin = [&, fired = false](Probe& p) mutable {
            if (fired) return;
            fired = true;
            p.start_routine(fetch_and_note(c.url, quick, &fetched));
        };
        const std::string when = c.when;
        if (when == "start") probe->on_start_hook = begin;
        if (when == "update") probe->on_update_hook = begin;
        if (when == "late_update") probe->on_late_hook = begin;
        engine.run_frames(3);
        EXPECT_NE(fetched.issued, 0u) << c.when << " " << c.url;
        EXPECT_EQ(fetched.resumed, fetched.issued + 1) << c.when << " " << c.url;
        EXPECT_EQ(fetched.result, c.result) << c.when << " " << c.url;
        // The probe is destroyed, and a frame run to complete it, while the journal, the result
        // and the variables its hook refers to still exist; they go out of scope with this pass of
        // the loop.
        destroy(probe->game_object());
        engine.step();
    }
}

// ---- Windowed runs and the service's end --------------------------------------------------

TEST_F(WebRequestTest, AWindowFrameNeverWaitsAndCompletesByPolling) {
    // From here on a frame only looks whether requests have finished and does not wait for them,
    // so the number of frames a request takes is no longer fixed.
    web().set_deterministic(false);
    http.stall("/stalled");
    http.serve("/doc.txt", "polled");
    auto stalled = web().get_text(http.url("/stalled"));
    auto request = web().get_text(http.url("/doc.txt"));
    engine.step();
    // In deterministic mode this step would have waited for the stalled request; here it returns
    // with the request still open.
    EXPECT_FALSE(stalled->done());
    // The local server answers within a few polls; the bound only stops a broken build.
    for (int frame = 0; frame < 1000000 && !request->done(); ++frame) engine.step();
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->text(), "polled");
    EXPECT_FALSE(stalled->done());
    // A request nobody holds any more is dropped at the next frame's end.
    EXPECT_EQ(web().in_flight(), 1u);
    // This was the last pointer to the request outside the service.
    stalled.reset();
    engine.step();
    EXPECT_EQ(web().in_flight(), 0u);
}

TEST_F(WebRequestTest, RequestsStillRunningWhenTheServiceEndsAreCancelled) {
    http.stall("/stalled");
    auto web = std::make_unique<WebRequests>();
    auto request = web->get_text(http.url("/stalled"));
    web.reset();
    // No frame has run: ending the service completes the request by itself. The caller's shared
    // pointer keeps it readable after the service is gone.
    EXPECT_TRUE(request->done());
    EXPECT_EQ(request->error(), "cancelled");
}

// A lookup that knows a few made-up names.
NameResolver names(std::map<std::string, std::vector<std::string>> known) {
    // The map is moved into the lambda, so the resolver stays usable after this function returns.
    // An unknown host gives an empty list together with an error text, which the service adds to
    // its own message.
    return [known = std::move(known)](const std::string& host, std::string& error) {
        const auto it = known.find(host);
        if (it == known.end()) error = "not known";
        return it == known.end() ? std::vector<std::string>{} : it->second;
    };
}

TEST_F(WebRequestTest, ANameServerThatNeverAnswersHoldsNoFrame) {
    SilentNameServer dns;
    web().set_resolver(dns.resolver());
    WebRequestOptions options;
    options.timeout_seconds = 0.5;
    using Clock = std::chrono::steady_clock;

    // Headless: the request is done in the next frame, failed by its time-out, not the lookup's.
    const auto issued = Clock::now();
    auto request = fetch(web().get_bytes("http://icons.shiftbot.test/pic.png", options));
    // The time-out is 500 ms; the further second is slack for a slow machine.
    EXPECT_LT(Clock::now() - issued, std::chrono::milliseconds(1500));
    EXPECT_EQ(request->error(), "timed out after 500 ms looking up icons.shiftbot.test");
    EXPECT_EQ(dns.queries(), 1);  // the lookup did ask it

    // In a window every frame returns at once while the lookup hangs, until the time-out.
    web().set_deterministic(false);
    // Far longer than the 60 frames may take, so the request cannot time out inside the loop.
    options.timeout_seconds = 30;
    auto hanging = web().get_bytes("http://icons.shiftbot.test/pic.png", options);
    const auto first = Clock::now();
    for (int frame = 0; frame < 60; ++frame) engine.step();
    EXPECT_LT(Clock::now() - first, std::chrono::seconds(3));  // one blocked frame would take 30
    EXPECT_FALSE(hanging->done());
    EXPECT_EQ(web().in_flight(), 1u);
}

TEST_F(WebRequestTest, CurlConnectsToTheAddressesTheLookupGave) {
    const std::string port = std::to_string(http.port());
    http.serve("/doc.txt", "by name");
    http.redirect("/to-name", "http://promo.shiftbot.test:" + port + "/doc.txt");
    web().set_resolver(names({{"promo.shiftbot.test", {"127.0.0.1"}}}));

    // The name is looked up when it stands in the URL, when it first appears in a redirect from a
    // numeric address, and when the scheme is written in capitals.
    for (const std::string& url : {"http://promo.shiftbot.test:" + port + "/doc.txt", http.url("/to-name"),
                                   "HTTP://promo.shiftbot.test:" + port + "/doc.txt"}) {
        auto request = fetch_text(url);
        EXPECT_TRUE(request->succeeded()) << url << ": " << request->error();
        EXPECT_EQ(request->text(), "by name") << url;
    }
    auto unknown = fetch_text("http://nowhere.shiftbot.test:" + port + "/doc.txt");
    EXPECT_EQ(unknown->error(), "unknown host nowhere.shiftbot.test: not known");
}

TEST_F(WebRequestTest, PublicOnlyRequestsReachNoLocalAddress) {
    int hits = 0;
    // The route counts its own calls, so the test can tell a refused request from one that was
    // sent and failed later.
    http.route("/doc.txt", [&hits](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content("local", "text/plain");
    });
    http.redirect("/away", "http://127.0.0.1:" + std::to_string(http.port()) + "/doc.txt");
    // The second name has one public and one local address. One local address is enough to refuse
    // the whole request, and the message names that one.
    web().set_resolver(names({{"loop.shiftbot.test", {"127.0.0.1"}},
                              {"mixed.shiftbot.test", {"93.184.216.34", "10.1.2.3"}},
                              {"six.shiftbot.test", {"::1"}}}));
    WebRequestOptions outside;
    outside.public_addresses_only = true;
    const std::string port = ":" + std::to_string(http.port());
    struct Case {
        std::string url;
        std::string error;
    };
    // The first and last URLs carry an address literally and the three between them get theirs
    // from the lookup, so the check has to cover both ways.
    const Case cases[] = {
        {http.url("/doc.txt"), "address 127.0.0.1 of 127.0.0.1 refused"},
        {"http://loop.shiftbot.test" + port + "/doc.txt", "address 127.0.0.1 of loop.shiftbot.test refused"},
        {"http://mixed.shiftbot.test" + port + "/doc.txt", "address 10.1.2.3 of mixed.shiftbot.test refused"},
        {"http://six.shiftbot.test" + port + "/doc.txt", "address ::1 of six.shiftbot.test refused"},
        {"http://[::ffff:127.0.0.1]" + port + "/doc.txt", "address ::ffff:127.0.0.1 of [::ffff:127.0.0.1] refused"},
    };
    for (const Case& c : cases) {
        auto request = fetch_text(c.url, outside);
        EXPECT_EQ(request->error().rfind(c.error, 0), 0u) << c.url << " gave: " << request->error();
    }
    // None of the five requests reached the route; the only hit counted below comes from the
    // unrestricted request, through its redirect.
    EXPECT_EQ(hits, 0);
    // Without the restriction the same address is fine.
    EXPECT_TRUE(fetch_text(http.url("/away"))->succeeded());
    EXPECT_EQ(hits, 1);
}

#endif
}  // namespace
