#include "platform/io/web_request.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <emscripten.h>
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#endif
#include <mutex>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "platform/io/device.h"

namespace {
using Clock = std::chrono::steady_clock;

// What decides a request's outcome is written once here, for the desktop's transfers and the
// page's alike: the checks made when it is issued, the time-out, the size limit and what a
// status or a failure reads as.

long timeout_ms(const WebRequestOptions& options) {
    const double ms = std::ceil(options.timeout_seconds * 1000.0);
    return ms < 1.0 ? 1L : ms > 86400000.0 ? 86400000L : static_cast<long>(ms);
}

std::string timed_out_text(const WebRequestOptions& options) {
    return "timed out after " + std::to_string(timeout_ms(options)) + " ms";
}

std::string too_large_text(const WebRequestOptions& options) {
    return "body larger than the limit of " + std::to_string(options.max_bytes) + " bytes";
}

// What the final status of a response that came means: "" for the document.
std::string status_failure(long status) {
    if (status >= 400) return "HTTP status " + std::to_string(status);
    // A redirect without a place to go: what came is not the document.
    if (status >= 300) return "HTTP status " + std::to_string(status) + " (redirect not followed)";
    return "";
}

std::string with_detail(std::string what, const char* detail) {
    if (detail && *detail) what += std::string(": ") + detail;
    return what;
}

std::string local_address_refusal(const std::string& address, const std::string& host) {
    return "address " + address + " of " + host + " refused: links may reach only public addresses";
}

// Whether text begins with prefix, ignoring the case of ASCII letters (URL schemes).
bool has_prefix(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

void strip_byte_order_mark(std::string& text) {
    // Searching backwards from position 0 can match only at the very start, so a mark further
    // inside the text stays.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
}

// Where a request goes: an absolute path is read as a file URL.
struct Target {
    std::string url;
    bool web = false;
    bool file = false;
};

Target target_of(const std::string& url) {
    Target t;
    t.url = !url.empty() && url.front() == '/' ? file_url(url) : url;
    t.web = has_prefix(t.url, "http://") || has_prefix(t.url, "https://");
    t.file = has_prefix(t.url, "file://");
    return t;
}

// Why a request may not go at all, or "": the checks made when it is issued.
std::string refusal(const std::string& url, const Target& target, const WebRequestOptions& options,
                    Engine* engine) {
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (url.empty()) return "empty URL";
    // curl would stop at a NUL and read the rest as another address; a browser drops them.
    if (control) return "malformed URL: it holds control characters";
    if (!target.web && !target.file)
        return "unsupported URL \"" + url + "\": only http, https and file URLs are fetched";
    if (target.file && !options.allow_files) return "file URL \"" + url + "\" refused here";
    if (target.web && engine && !engine->service<Device>().internet_reachable()) return "network unreachable";
    return "";
}
}  // namespace

std::vector<std::string> system_name_lookup(const std::string& host, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (code != 0) {
        error = gai_strerror(code);
        return {};
    }
    std::vector<std::string> addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = nullptr;
        if (a->ai_family == AF_INET) raw = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        if (a->ai_family == AF_INET6) raw = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        if (!raw || !inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
    }
    freeaddrinfo(found);
    if (addresses.empty()) error = "no address";
    return addresses;
}

namespace {
bool is_local_v4(const unsigned char* b) {
    return b[0] == 0 || b[0] == 10 || b[0] == 127 || (b[0] == 169 && b[1] == 254) ||
           (b[0] == 172 && (b[1] & 0xf0) == 16) || (b[0] == 192 && b[1] == 168) ||
           (b[0] == 100 && (b[1] & 0xc0) == 64);  // the carriers' shared space is no more public
}
}  // namespace

bool is_local_address(const std::string& address) {
    unsigned char b[16] = {};
    if (inet_pton(AF_INET, address.c_str(), b) == 1) return is_local_v4(b);
    if (inet_pton(AF_INET6, address.c_str(), b) != 1) return false;
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(b, b + 12, mapped)) return is_local_v4(b + 12);
    const bool zero_head = std::all_of(b, b + 15, [](unsigned char c) { return c == 0; });
    if (zero_head && (b[15] == 0 || b[15] == 1)) return true;  // :: and ::1
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;     // link-local fe80::/10
    return (b[0] & 0xfe) == 0xfc;                                // unique-local fc00::/7
}

// Escapes byte by byte, so a UTF-8 letter stored as C3 A9 becomes %C3%A9. A "%" is escaped too
// (%25), so the path must be a raw one, not one already escaped.
std::string file_url(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char ch : path) {
        // As a signed char, a byte from 0x80 up would be negative and index outside hex below.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// What a transfer keeps on either backend: its request, its deadline and its result so far.
// Backend::release() gives back what the backend holds for it.
template <typename Backend>
struct WebTransferResult {
    std::shared_ptr<WebRequest> request;
    Clock::time_point deadline;
    bool finished = false;
    long status = 0;
    std::string body;
    std::string error;

    explicit WebTransferResult(std::shared_ptr<WebRequest> r)
        : request(std::move(r)),
          deadline(Clock::now() + std::chrono::milliseconds(timeout_ms(request->options()))) {}

    void fail(std::string why) {
        static_cast<Backend*>(this)->release();
        finished = true;
        body.clear();
        error = std::move(why);
    }
    std::string timed_out() const { return timed_out_text(request->options()); }
};

// ---- WebRequest -------------------------------------------------------------------------

WebRequest::WebRequest(std::string url, Kind kind, WebRequestOptions options)
    : url_(std::move(url)), kind_(kind), options_(options) {}

void WebRequest::finish(std::string body, std::string error, long status) {
    status_ = status;
    error_ = std::move(error);
    if (error_.empty()) {
        body_ = std::move(body);
        if (kind_ == Kind::Text) strip_byte_order_mark(body_);
    }
    done_ = true;
}

#ifndef __EMSCRIPTEN__
// ---- Transfers --------------------------------------------------------------------------

struct WebRequests::Curl {
    CURLM* multi = nullptr;
    Curl() {
        // Curl's global set-up has to come before its other calls and is shared by the process, so
        // several services still run it once.
        static std::once_flag initialised;
        std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
    }
    ~Curl() {
        if (multi) curl_multi_cleanup(multi);
    }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;
};

// A name lookup on its worker thread; the frame polls `done`. A lookup nobody waits for any
// more (its request timed out or went) ends on its own and frees this.
struct WebRequests::Lookup {
    std::mutex mutex;
    bool done = false;
    std::vector<std::string> addresses;
    std::string error;

    bool finished() {
        std::lock_guard lock(mutex);
        return done;
    }
};

// One request on its way: a lookup or the curl handle of one hop while it runs, then its
// result until published.
struct WebRequests::Transfer : WebTransferResult<WebRequests::Transfer> {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* resolved = nullptr;  // the addresses handed to curl for this hop
    std::shared_ptr<Lookup> lookup;  // while the hop's host is looked up
    std::string url;                 // of the current hop
    std::string host;
    long port = 0;
    int redirects = 0;
    bool too_large = false;
    // Curl writes here for as long as the easy handle lives.
    char curl_error[CURL_ERROR_SIZE] = {};

    static constexpr int kMaxRedirects = 8;

    explicit Transfer(std::shared_ptr<WebRequest> r) : WebTransferResult(std::move(r)) {}
    ~Transfer() { release(); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool looking_up() const { return lookup != nullptr; }

    void release() {
        lookup.reset();
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        curl_slist_free_all(resolved);
        resolved = nullptr;
    }

    // curl's write callback: keeps the body, refusing more than the limit.
    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // The limit itself is allowed: with max_bytes 10 and 8 bytes held, 2 more are kept and 3
        // more refuse the transfer. This also catches bodies whose length the server did not
        // announce.
        if (t->body.size() + n > t->request->options().max_bytes) {
            t->too_large = true;
            return 0;  // curl ends the transfer with a write error
        }
        t->body.append(data, n);
        return n;
    }

    // Starts the hop to a web address: at once for a numeric host, else after its lookup.
    void begin_hop(CURLM* m, const std::string& target, const std::shared_ptr<const NameResolver>& resolver) {
        multi = m;
        url = target;
        CURLU* parsed = curl_url();
        char* raw_host = nullptr;
        char* raw_port = nullptr;
        const bool ok = parsed && curl_url_set(parsed, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
                        curl_url_get(parsed, CURLUPART_HOST, &raw_host, 0) == CURLUE_OK &&
                        curl_url_get(parsed, CURLUPART_PORT, &raw_port, CURLU_DEFAULT_PORT) == CURLUE_OK;
        if (ok) {
            host = raw_host;
            port = std::strtol(raw_port, nullptr, 10);
        }
        curl_free(raw_host);
        curl_free(raw_port);
        curl_url_cleanup(parsed);
        if (!ok || host.empty()) {
            fail("malformed URL \"" + target + "\"");
            return;
        }
        // A numeric IPv6 host comes in brackets.
        const std::string bare = host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
        unsigned char numeric[16];
        if (inet_pton(AF_INET, bare.c_str(), numeric) == 1 || inet_pton(AF_INET6, bare.c_str(), numeric) == 1) {
            connect({bare});
            return;
        }
        auto job = std::make_shared<Lookup>();
        try {
            std::thread([job, resolver, name = host] {
                std::string why;
                std::vector<std::string> addresses = (*resolver)(name, why);
                std::lock_guard lock(job->mutex);
                job->addresses = std::move(addresses);
                job->error = std::move(why);
                job->done = true;
            }).detach();
        } catch (const std::system_error&) {
            fail("could not start looking up " + host);
            return;
        }
        lookup = std::move(job);
    }

    // Moves a hop on whose lookup is done; fails one past its time.
    void advance() {
        if (!lookup) return;
        if (lookup->finished()) {
            std::vector<std::string> addresses;
            std::string why;
            {
                std::lock_guard lock(lookup->mutex);
                addresses = std::move(lookup->addresses);
                why = std::move(lookup->error);
            }
            lookup.reset();
            if (addresses.empty()) {
                fail(with_detail("unknown host " + host, why.c_str()));
                return;
            }
            connect(addresses);
        } else if (Clock::now() >= deadline) {
            fail(timed_out() + " looking up " + host);
        }
    }

    // Hands curl the hop with the addresses its host has, if the options allow them.
    void connect(const std::vector<std::string>& addresses) {
        if (request->options().public_addresses_only)
            for (const std::string& address : addresses)
                if (is_local_address(address)) {
                    fail(local_address_refusal(address, host));
                    return;
                }
        std::string entry = host + ":" + std::to_string(port) + ":";
        for (size_t i = 0; i < addresses.size(); ++i)
            entry += (i ? "," : "") + (addresses[i].find(':') != std::string::npos ? "[" + addresses[i] + "]" : addresses[i]);
        resolved = curl_slist_append(nullptr, entry.c_str());
        if (!resolved) {
            fail("could not start the request");
            return;
        }
        start(url, true);
    }

    // Sets up the curl handle for url; false, with the transfer failed, if curl refuses.
    bool start(const std::string& target, bool web) {
        easy = curl_easy_init();
        if (!easy) {
            fail("could not start the request");
            return false;
        }
        const WebRequestOptions& o = request->options();
        const curl_off_t limit = static_cast<curl_off_t>(std::min<size_t>(o.max_bytes, INT64_MAX));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        bool ok = curl_easy_setopt(easy, CURLOPT_URL, target.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, web ? "http,https" : "file") == CURLE_OK;
        // Redirects are followed hop by hop by the transfer itself (each host looked up off
        // the frame and its addresses checked); no proxy, so the address checked is the one
        // connected to.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        if (resolved) curl_easy_setopt(easy, CURLOPT_RESOLVE, resolved);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, left)));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, limit);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // a compressed body arrives as it was meant
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "shiftbot");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_error);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        if (!ok) {
            fail(with_detail("could not start the request", curl_error));
            return false;
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            easy = nullptr;
            fail("could not start the request");
            return false;
        }
        return true;
    }

    // Turns curl's verdict into the result, or into the next hop of a redirect.
    void complete(CURLcode code, const std::shared_ptr<const NameResolver>& resolver) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && status >= 300 && status < 400) {
            char* location = nullptr;
            curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
            if (location) {
                const std::string next = location;
                if (++redirects > kMaxRedirects) {
                    fail("too many redirects");
                } else if (!has_prefix(next, "http://") && !has_prefix(next, "https://")) {
                    fail("redirect to " + next + " refused: only http and https are followed");
                } else {
                    release();
                    body.clear();
                    too_large = false;
                    begin_hop(multi, next, resolver);
                }
                return;
            }
        }
        std::string why = describe(code);
        if (!why.empty()) {
            fail(std::move(why));
            return;
        }
        release();
        finished = true;
    }

    std::string describe(CURLcode code) {
        const WebRequestOptions& o = request->options();
        if (too_large || code == CURLE_FILESIZE_EXCEEDED) return too_large_text(o);
        switch (code) {
            case CURLE_OK: return status_failure(status);
            case CURLE_OPERATION_TIMEDOUT: return timed_out();
            case CURLE_COULDNT_CONNECT: return with_detail("could not connect", curl_error);
            case CURLE_COULDNT_RESOLVE_HOST: return with_detail("unknown host", curl_error);
            case CURLE_PARTIAL_FILE: return with_detail("body cut short", curl_error);
            case CURLE_FILE_COULDNT_READ_FILE: return with_detail("cannot read the file", curl_error);
            case CURLE_UNSUPPORTED_PROTOCOL: return with_detail("unsupported URL", curl_error);
            default: return with_detail(curl_easy_strerror(code), curl_error);
        }
    }
};

// ---- WebRequests ------------------------------------------------------------------------

std::shared_ptr<WebRequest> WebRequests::issue(const std::string& url, WebRequest::Kind kind,
                                               const WebRequestOptions& options) {
    auto request = std::make_shared<WebRequest>(url, kind, options);
    auto transfer = std::make_unique<Transfer>(request);
    const Target target = target_of(url);
    // Failures found here are published at the end of the frame like any other result.
    std::string refused = refusal(url, target, options, engine());
    if (!refused.empty())
        transfer->fail(std::move(refused));
    else {
        if (!curl_) curl_ = std::make_unique<Curl>();
        if (!curl_->multi) {
            transfer->fail("could not start the request");
        } else if (target.web) {
            transfer->begin_hop(curl_->multi, target.url, resolver_);
        } else {
            transfer->multi = curl_->multi;
            transfer->start(target.url, false);
        }
    }
    transfers_.push_back(std::move(transfer));
    return request;
}

void WebRequests::advance() {
    for (auto& t : transfers_)
        if (!t->finished) t->advance();
}

void WebRequests::perform() {
    if (!curl_ || !curl_->multi) return;
    int running = 0;
    curl_multi_perform(curl_->multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(curl_->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        if (transfer) transfer->complete(message->data.result, resolver_);
    }
}

void WebRequests::end_frame() {
    drop_abandoned();
    if (transfers_.empty()) return;
    advance();
    perform();
    if (deterministic_) {
        // Each transfer ends by its own time-out, its lookups included; the guard only stops
        // a curl that would not say so.
        Clock::time_point guard = Clock::now();
        for (const auto& t : transfers_) guard = std::max(guard, t->deadline + std::chrono::seconds(2));
        auto unfinished = [this] {
            return std::any_of(transfers_.begin(), transfers_.end(), [](const auto& t) { return !t->finished; });
        };
        while (unfinished() && Clock::now() < guard) {
            // A lookup's end wakes nobody: short polls see it soon enough.
            curl_multi_poll(curl_->multi, nullptr, 0, 10, nullptr);
            advance();
            perform();
        }
        for (auto& t : transfers_)
            if (!t->finished) t->fail(t->timed_out());
    } else {
        advance();  // a redirect to a numeric host may be under way already
    }
    publish();
}

#else
// ---- The page's requests ------------------------------------------------------------------
// A page has no curl and no sockets: web requests go to the browser through emscripten's
// fetch (an XMLHttpRequest each), whose callbacks run between frames; file URLs read the
// page's own files (its virtual file system) at the end of the frame. Nothing here waits on
// the main thread, so the deterministic mode cannot hold a frame for the network: a result
// is published at the end of the first frame after it came, as in a window. The browser
// follows redirects and looks up names itself, so public_addresses_only can judge only what
// the URL says (numeric hosts and localhost); the page's own origin, where the game came
// from, is always let through.

namespace {
EM_JS(int, web_request_can_fetch, (), { return typeof XMLHttpRequest !== 'undefined' ? 1 : 0; });

// Writes what the address of the page makes of url into out: resolved against the page's
// address when relative and part is 0, its host name when part is 1. The length it needs (with
// the NUL), 0 if url is malformed or relative without a page.
EM_JS(int, web_request_url_part, (const char* url, int part, char* out, int size), {
  try {
    var base = typeof document !== 'undefined' && document.baseURI ? document.baseURI : undefined;
    var parsed = base ? new URL(UTF8ToString(url), base) : new URL(UTF8ToString(url));
    var text = part == 1 ? parsed.hostname : parsed.href;
    if (size > 0) stringToUTF8(text, out, size);
    return lengthBytesUTF8(text) + 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, web_request_same_origin, (const char* url), {
  try {
    return typeof location !== 'undefined' && new URL(UTF8ToString(url)).origin === location.origin ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

// Closing a fetch in flight only forgets its XMLHttpRequest, whose callbacks would later
// write into the freed fetch: it is aborted first.
EM_JS(void, web_request_abort, (unsigned id), {
  var xhr = Fetch.xhrs[id - 1];
  if (xhr) xhr.abort();
});

std::string url_part(const std::string& url, int part) {
    const int size = web_request_url_part(url.c_str(), part, nullptr, 0);
    if (size <= 0) return "";
    std::string text(static_cast<size_t>(size), '\0');
    web_request_url_part(url.c_str(), part, text.data(), size);
    text.resize(static_cast<size_t>(size) - 1);
    return text;
}

// A URL without a scheme: "promotion/game.xml", "?x", "//host/x".
bool is_relative(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return true;
    const auto scheme_char = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    };
    return !std::all_of(url.begin(), url.begin() + static_cast<long>(colon), scheme_char);
}

// The path a file URL names ("file:///a%20b" and "file://localhost/a%20b": "/a b"), or "".
std::string file_path(const std::string& url) {
    std::string rest = url.substr(7);
    if (has_prefix(rest, "localhost/")) rest.erase(0, 9);
    if (rest.empty() || rest.front() != '/') return "";
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
            return "";
        path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return path;
}
}  // namespace

struct WebRequests::Curl {};
struct WebRequests::Lookup {};

// One request on its way: a fetch while the browser carries it out, or a file to read at the
// end of the frame; then its result until published.
struct WebRequests::Transfer : WebTransferResult<WebRequests::Transfer> {
    emscripten_fetch_t* fetch = nullptr;
    std::string file;  // the path of a file URL still to read
    long seen_status = 0;  // the status of a response whose body is coming

    explicit Transfer(std::shared_ptr<WebRequest> r) : WebTransferResult(std::move(r)) {}
    ~Transfer() { release(); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void release() {
        file.clear();
        if (!fetch) return;
        emscripten_fetch_t* f = fetch;
        fetch = nullptr;
        f->userData = nullptr;  // a callback the close still makes finds no transfer
        if (f->readyState != 4) web_request_abort(f->id);
        emscripten_fetch_close(f);
    }

    void start(const std::string& url) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.userData = this;
        attr.onsuccess = &Transfer::on_success;
        attr.onerror = &Transfer::on_error;
        attr.onprogress = &Transfer::on_progress;
        attr.onreadystatechange = &Transfer::on_state;
        fetch = emscripten_fetch(&attr, url.c_str());
        if (!fetch) fail("could not start the request");
    }

    void read_file() {
        const std::string path = std::move(file);
        file.clear();
        const WebRequestOptions& o = request->options();
        std::error_code ec;
        const bool plain = std::filesystem::is_regular_file(path, ec);
        const uintmax_t size = plain ? std::filesystem::file_size(path, ec) : 0;
        std::ifstream in;
        if (plain && !ec) in.open(path, std::ios::binary);
        if (!in.is_open()) {
            fail(with_detail("cannot read the file", path.c_str()));
            return;
        }
        if (size > o.max_bytes) {
            fail(too_large_text(o));
            return;
        }
        std::ostringstream text;
        text << in.rdbuf();
        body = std::move(text).str();
        if (body.size() > o.max_bytes) {  // grown since
            fail(too_large_text(o));
            return;
        }
        finished = true;
    }

    static Transfer* of(emscripten_fetch_t* f) { return static_cast<Transfer*>(f->userData); }

    static void on_success(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t) return;
        t->status = f->status;
        const WebRequestOptions& o = t->request->options();
        std::string why = f->numBytes > o.max_bytes ? too_large_text(o) : status_failure(t->status);
        if (!why.empty()) {
            t->fail(std::move(why));
            return;
        }
        t->body.assign(f->data, static_cast<size_t>(f->numBytes));
        t->release();
        t->finished = true;
    }

    // The browser says no more than that a request failed: a status past the redirects, or
    // none (no connection, an unknown host, a refusal across origins, a body cut off).
    static void on_error(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t) return;
        if (f->status >= 300 && f->status < 1000) {
            t->status = f->status;
            t->fail(status_failure(t->status));
        } else if (t->seen_status >= 200 && t->seen_status < 300) {
            t->status = t->seen_status;
            t->fail("body cut short");
        } else if (Clock::now() >= t->deadline) {
            t->fail(t->timed_out());
        } else {
            t->fail(with_detail("could not connect", "the browser's request failed"));
        }
    }

    // The status of a response whose headers came, for a body cut off later (whose error
    // reports no status).
    static void on_state(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (t && f->readyState >= 2 && f->status) t->seen_status = f->status;
    }

    // Ends a body over the limit as soon as its length is announced or reached.
    static void on_progress(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t) return;
        if (f->status) t->seen_status = f->status;
        const WebRequestOptions& o = t->request->options();
        if (f->totalBytes > o.max_bytes || f->dataOffset + f->numBytes > o.max_bytes) {
            t->status = f->status;
            t->fail(too_large_text(o));
        }
    }
};

std::shared_ptr<WebRequest> WebRequests::issue(const std::string& url, WebRequest::Kind kind,
                                               const WebRequestOptions& options) {
    auto request = std::make_shared<WebRequest>(url, kind, options);
    auto transfer = std::make_unique<Transfer>(request);
    // A relative URL is the page's: resolved against its address (none under node).
    Target target = target_of(url);
    if (!url.empty() && url.front() != '/' && is_relative(url)) {
        const std::string resolved = url_part(url, 0);
        if (!resolved.empty()) target = target_of(resolved);
        if (!target.web) target = target_of(url);  // only the page's http and https
    }
    std::string refused = refusal(url, target, options, engine());
    if (!refused.empty()) {
        transfer->fail(std::move(refused));
    } else if (target.file) {
        transfer->file = file_path(target.url);
        if (transfer->file.empty()) transfer->fail("malformed URL \"" + target.url + "\"");
    } else if (!web_request_can_fetch()) {
        transfer->fail("could not start the request: no browser to fetch with");
    } else {
        const std::string host = url_part(target.url, 1);
        const std::string bare = host.size() > 1 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
        const bool loopback_name = bare == "localhost" || (bare.size() > 10 && bare.ends_with(".localhost"));
        if (host.empty())
            transfer->fail("malformed URL \"" + target.url + "\"");
        else if (options.public_addresses_only && !web_request_same_origin(target.url.c_str()) &&
                 (is_local_address(bare) || loopback_name))
            transfer->fail(local_address_refusal(loopback_name ? "loopback" : bare, host));
        else
            transfer->start(target.url);
    }
    transfers_.push_back(std::move(transfer));
    return request;
}

void WebRequests::advance() {
    for (auto& t : transfers_) {
        if (t->finished) continue;
        if (!t->file.empty())
            t->read_file();
        else if (Clock::now() >= t->deadline)
            t->fail(t->timed_out());
    }
}

void WebRequests::perform() {}  // the browser does the network work between frames

void WebRequests::end_frame() {
    drop_abandoned();
    if (transfers_.empty()) return;
    advance();
    publish();
}
#endif

// The same on the desktop and in the page: only how a request is carried out differs.
WebRequests::~WebRequests() {
    for (auto& t : transfers_) {
        t->release();
        if (!t->request->done()) t->request->finish({}, "cancelled", 0);
    }
    transfers_.clear();
}

size_t WebRequests::in_flight() const { return transfers_.size(); }

void WebRequests::drop_abandoned() {
    // A count of 1 is the Transfer's own share. Erasing the Transfer also takes its handle out of
    // curl, so a caller who discards the returned pointer gets no fetch.
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->request.use_count() == 1; });
}

void WebRequests::publish() {
    // The predicate does the handing over as well as the choosing; unfinished transfers stay in
    // issue order.
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) {
        if (!t->finished) return false;
        t->request->finish(std::move(t->body), std::move(t->error), t->status);
        return true;
    });
}

WebRequests::WebRequests() : resolver_(std::make_shared<const NameResolver>(&system_name_lookup)) {}

void WebRequests::set_resolver(NameResolver resolver) {
    resolver_ = std::make_shared<const NameResolver>(std::move(resolver));
}

std::shared_ptr<WebRequest> WebRequests::get_text(const std::string& url) { return get_text(url, defaults_); }
std::shared_ptr<WebRequest> WebRequests::get_text(const std::string& url, const WebRequestOptions& options) {
    return issue(url, WebRequest::Kind::Text, options);
}
std::shared_ptr<WebRequest> WebRequests::get_bytes(const std::string& url) { return get_bytes(url, defaults_); }
std::shared_ptr<WebRequest> WebRequests::get_bytes(const std::string& url, const WebRequestOptions& options) {
    return issue(url, WebRequest::Kind::Bytes, options);
}

// ---- Facade -----------------------------------------------------------------------------

namespace Web {
std::shared_ptr<WebRequest> get_text(const std::string& url) {
    return Engine::current().service<WebRequests>().get_text(url);
}
std::shared_ptr<WebRequest> get_bytes(const std::string& url) {
    return Engine::current().service<WebRequests>().get_bytes(url);
}
}  // namespace Web
