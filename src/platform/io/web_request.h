#pragma once
// Web requests: text documents and pictures over http, https and file URLs, on libcurl on the
// desktop and on the browser's fetch in a page.
//
//   auto request = Web::get_text(url);  // or engine.service<WebRequests>().get_text(url)
//   co_await *request;                   // in a timed routine: resumes once it is done
//   if (request->succeeded()) use(request->text()); else Debug::log(request->error());
//
// Everything but name lookups happens on the main thread; a frame never blocks on the network
// except in the deterministic mode below. Each host name is looked up on a worker thread of its
// own whose result the frame only polls (a name server that never answers holds nothing but
// that thread), and curl is handed the addresses found, so it never looks up a name itself.
// Redirects are followed here, one hop at a time, each new host looked up the same way. Transfers advance and results are published only at the end of
// a frame (the engine's end of frame calls WebRequests::end_frame), so a request is never
// done in the frame that issued it, even one that fails at once.
//
// Deterministic mode (the default, for headless runs): the end of a frame waits for every
// request in flight, each bounded by its time-out, so every request is done in the frame
// after it was issued and a script or a recording replays the same way. A window turns it
// off: then each end of frame only does the network work that is ready and publishes what
// has finished.
//
// Every failure has an error text: a host that can't be looked up, an address the options
// refuse (a link from outside reaching loopback or the local network), an HTTP status of 300 or more (a redirect that was not
// followed, 404, 500 ...), no connection, the time-out, a body over the size limit, a body
// cut short, a redirect to anything but http or https, an unreadable file, and http or https
// while the device is offline ("network unreachable"). File URLs are local and work offline.
//
// In a page the browser carries out web requests between frames, and a frame never waits for
// one, whatever the mode: each result is published at the end of the first frame after it
// came. The time-out, the size limit and the error texts are the desktop's. A URL without a
// scheme is the page's (resolved against its address), file URLs read the page's own files,
// and the browser follows redirects and looks up names itself: public_addresses_only refuses
// numeric local hosts and localhost, and lets the page's own origin through. A connection
// the browser could not make reads "could not connect" (it tells no more).

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/routine.h"

// Limits of one request.
struct WebRequestOptions {
    double timeout_seconds = 15.0;         // the whole request: lookups, redirects, transfers
    size_t max_bytes = 8u * 1024u * 1024u;  // a larger body is a failure
    bool allow_files = true;               // false refuses file URLs (links from outside)
    // True refuses every host that resolves to a loopback, private, link-local or
    // unique-local address, also after a redirect (links from outside).
    bool public_addresses_only = false;
};

// Looks up a host name: its numeric addresses, or none with the reason in error. Called on a
// worker thread, so it may take as long as it likes.
using NameResolver = std::function<std::vector<std::string>(const std::string& host, std::string& error)>;
// The system's lookup (getaddrinfo).
std::vector<std::string> system_name_lookup(const std::string& host, std::string& error);
// Whether a numeric IPv4 or IPv6 address is loopback, private, link-local, unique-local or
// unspecified (also written as an IPv4-mapped IPv6 address). Not numeric: false.
bool is_local_address(const std::string& address);

class WebRequest final : public Awaitable {
public:
    enum class Kind { Text, Bytes };

    WebRequest(std::string url, Kind kind, WebRequestOptions options);

    // The URL as asked for (an absolute path is read as a file URL).
    const std::string& url() const { return url_; }
    Kind kind() const { return kind_; }
    const WebRequestOptions& options() const { return options_; }

    // True once the request has succeeded or failed; what a waiting routine polls.
    bool is_ready() const override { return done_; }
    // Same as is_ready.
    bool done() const { return done_; }
    // Done without an error.
    bool succeeded() const { return done_ && error_.empty(); }
    // Why it failed; "" while it runs and when it succeeded.
    const std::string& error() const { return error_; }
    // The last HTTP status received; 0 for file URLs and when no response came.
    long status() const { return status_; }
    // The body: for text without a leading UTF-8 byte order mark, for bytes exactly as
    // received. Empty unless the request succeeded.
    const std::string& text() const { return body_; }
    // The same body as bytes (a picture's file).
    std::span<const unsigned char> bytes() const {
        return {reinterpret_cast<const unsigned char*>(body_.data()), body_.size()};
    }

    // Lets a timed routine write `co_await *request;`.
    RoutineWaiter operator co_await() const { return wait_until(*this); }

private:
    friend class WebRequests;
    void finish(std::string body, std::string error, long status);

    std::string url_;
    Kind kind_;
    WebRequestOptions options_;
    bool done_ = false;
    std::string error_;
    long status_ = 0;
    std::string body_;
};

// The engine's web requests: issues them, advances them and publishes their results.
class WebRequests : public EngineService {
public:
    WebRequests();
    ~WebRequests() override;  // requests still in flight fail with "cancelled"
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    // Starts fetching url as a text document, with the default options.
    std::shared_ptr<WebRequest> get_text(const std::string& url);
    // Starts fetching url as a text document, with these options.
    std::shared_ptr<WebRequest> get_text(const std::string& url, const WebRequestOptions& options);
    // Starts fetching url as bytes (a picture), with the default options.
    std::shared_ptr<WebRequest> get_bytes(const std::string& url);
    // Starts fetching url as bytes (a picture), with these options.
    std::shared_ptr<WebRequest> get_bytes(const std::string& url, const WebRequestOptions& options);

    // The options of requests issued without their own.
    const WebRequestOptions& default_options() const { return defaults_; }
    void set_default_options(const WebRequestOptions& options) { defaults_ = options; }

    // Whether the end of a frame waits for every request in flight (see the top of the file).
    bool deterministic() const { return deterministic_; }
    void set_deterministic(bool deterministic) { deterministic_ = deterministic; }

    // How host names are looked up (the system's lookup unless replaced; tests point it at a
    // name server of their own). Requests already issued keep theirs.
    void set_resolver(NameResolver resolver);

    // Advances the transfers and publishes the finished ones; the engine calls it at the end
    // of every frame. A request that nobody holds any more is dropped.
    void end_frame() override;
    // Requests issued and not yet published.
    size_t in_flight() const;

private:
    struct Transfer;
    struct Curl;
    struct Lookup;

    std::shared_ptr<WebRequest> issue(const std::string& url, WebRequest::Kind kind, const WebRequestOptions& options);
    void advance();  // starts the transfers whose lookups are done, fails those past their time
    void perform();  // one round of network work that is ready, then collects what finished
    void publish();  // hands the results of finished transfers to their requests
    void drop_abandoned();

    WebRequestOptions defaults_;
    bool deterministic_ = true;
    std::shared_ptr<const NameResolver> resolver_;
    std::unique_ptr<Curl> curl_;                      // made with the first network request
    std::vector<std::unique_ptr<Transfer>> transfers_;  // in issue order
};

// A file URL for an absolute path, with the characters a URL can't hold escaped.
std::string file_url(const std::string& path);

// The game's way to web requests: the current engine's service.
namespace Web {
std::shared_ptr<WebRequest> get_text(const std::string& url);
std::shared_ptr<WebRequest> get_bytes(const std::string& url);
}  // namespace Web
