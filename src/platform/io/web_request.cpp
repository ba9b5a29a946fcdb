/*
 * Fetches http, https and file URLs through one curl multi handle and hands each result over at
 * the end of a frame. Issuing pairs the shared request with a Transfer, which either holds a
 * refusal already or owns a curl easy handle. Each end of frame drops abandoned transfers, lets
 * curl work, stores each outcome in its Transfer, and only then publishes to the requests. Curl
 * keeps raw pointers into a Transfer, so transfers live on the heap and detach their handle before
 * they go.
 */
#include "platform/io/web_request.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <curl/curl.h>
#include <mutex>

#include "platform/io/device.h"

namespace {
// Rounds up and clamps to 1 ms up to a day: 0.0004 s gives 1, not 0, which curl would read as no
// time-out at all. The upper bound also keeps the cast within the range of long.
long timeout_ms(const WebRequestOptions& options) {
    const double ms = std::ceil(options.timeout_seconds * 1000.0);
    return ms < 1.0 ? 1L : ms > 86400000.0 ? 86400000L : static_cast<long>(ms);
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

std::string with_detail(std::string what, const char* detail) {
    // Curl's error buffer may be empty; the text then ends without a dangling colon.
    if (detail && *detail) what += std::string(": ") + detail;
    return what;
}
}  // namespace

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

// ---- WebRequest -------------------------------------------------------------------------

WebRequest::WebRequest(std::string url, Kind kind, WebRequestOptions options)
    : url_(std::move(url)), kind_(kind), options_(options) {}

// An error decides the outcome: the body is then dropped, even if bytes had arrived. The status is
// kept either way, so a 404 can be read beside its error text.
void WebRequest::finish(std::string body, std::string error, long status) {
    status_ = status;
    error_ = std::move(error);
    if (error_.empty()) {
        body_ = std::move(body);
        if (kind_ == Kind::Text) strip_byte_order_mark(body_);
    }
    done_ = true;
}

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

// One request on its way: the curl handle while it runs, then its result until published.
struct WebRequests::Transfer {
    // This share is the one drop_abandoned() counts on: when it is the last, no caller is left.
    std::shared_ptr<WebRequest> request;
    // Borrowed from Curl, which has to outlive any attached easy handle.
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool finished = false;
    bool too_large = false;
    long status = 0;
    std::string body;
    std::string error;
    // Curl writes here for as long as the easy handle lives.
    char curl_error[CURL_ERROR_SIZE] = {};

    explicit Transfer(std::shared_ptr<WebRequest> r) : request(std::move(r)) {}
    ~Transfer() { release(); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Detaches the handle from the multi handle before freeing it, the order curl requires.
    // Clearing easy makes a second call harmless, which matters because fail(), complete() and
    // both destructors come through here.
    void release() {
        if (!easy) return;
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        easy = nullptr;
    }
    // Leaves status alone, so an HTTP error keeps its number while its partial body is thrown
    // away.
    void fail(std::string why) {
        release();
        finished = true;
        body.clear();
        error = std::move(why);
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

    // Sets up the curl handle for url; false, with the transfer failed, if curl refuses.
    bool start(CURLM* m, const std::string& url) {
        multi = m;
        easy = curl_easy_init();
        if (!easy) {
            fail("could not start the request");
            return false;
        }
        const WebRequestOptions& o = request->options();
        // Curl takes a signed 64-bit limit, so a huge size_t is capped instead of turning
        // negative. A max_bytes of 0 means no limit to curl, but write() still refuses the first
        // byte.
        const curl_off_t limit = static_cast<curl_off_t>(std::min<size_t>(o.max_bytes, INT64_MAX));
        // The address and both protocol lists must be accepted, or the transfer does not start; ok
        // gathers these three results.
        bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
        const char* protocols = o.allow_files ? "http,https,file" : "http,https";
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK;
        // A server may send us on only to another web address, never to a local file.
        ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms(o));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, limit);
        // Keeps curl from using signals for its time-outs, which would affect the whole process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");  // the loopback needs no proxy
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "shiftbot");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_error);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // Lets perform() find this Transfer again from the handle in curl's message.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        if (!ok) {
            fail(with_detail("could not start the request", curl_error));
            return false;
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            // The handle never joined the multi handle, so it is freed directly and cleared before
            // fail() calls release().
            curl_easy_cleanup(easy);
            easy = nullptr;
            fail("could not start the request");
            return false;
        }
        return true;
    }

    // Turns curl's verdict into the result.
    void complete(CURLcode code) {
        // The status and the details describe() asks for live in the easy handle, so both are read
        // before release() frees it.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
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
        // Checked ahead of the code because a refusal by write() reaches us as a plain write
        // error.
        if (too_large || code == CURLE_FILESIZE_EXCEEDED)
            return "body larger than the limit of " + std::to_string(o.max_bytes) + " bytes";
        switch (code) {
            case CURLE_OK:
                // Curl counts any complete response as success, so a 404 arrives as CURLE_OK and
                // is turned into a failure here. File URLs have status 0 and pass.
                if (status >= 400) return "HTTP status " + std::to_string(status);
                // A redirect without a place to go: what came is not the document.
                if (status >= 300) return "HTTP status " + std::to_string(status) + " (redirect not followed)";
                return "";
            case CURLE_OPERATION_TIMEDOUT: return "timed out after " + std::to_string(timeout_ms(o)) + " ms";
            case CURLE_COULDNT_CONNECT: return with_detail("could not connect", curl_error);
            case CURLE_COULDNT_RESOLVE_HOST: return with_detail("unknown host", curl_error);
            case CURLE_PARTIAL_FILE: return with_detail("body cut short", curl_error);
            case CURLE_TOO_MANY_REDIRECTS: return "too many redirects";
            case CURLE_FILE_COULDNT_READ_FILE: return with_detail("cannot read the file", curl_error);
            case CURLE_UNSUPPORTED_PROTOCOL: {
                // A refused redirect leaves the refused address as the effective URL.
                long redirects = 0;
                char* target = nullptr;
                // The count tells a refused redirect from a first address curl cannot handle. The
                // target string belongs to the handle, so it is copied into the message before
                // release().
                curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
                curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &target);
                if (redirects > 0 && target)
                    return std::string("redirect to ") + target + " refused: only http and https are followed";
                return with_detail("unsupported URL", curl_error);
            }
            default: return with_detail(curl_easy_strerror(code), curl_error);
        }
    }
};

// ---- WebRequests ------------------------------------------------------------------------

WebRequests::WebRequests() = default;

// Callers may hold their requests longer than the service lives; finishing them here means a
// waiting routine sees an error and not an endless wait. Handles are released while the multi
// handle still exists.
WebRequests::~WebRequests() {
    for (auto& t : transfers_) {
        t->release();
        if (!t->request->done()) t->request->finish({}, "cancelled", 0);
    }
    transfers_.clear();
}

std::shared_ptr<WebRequest> WebRequests::get_text(const std::string& url) { return get_text(url, defaults_); }
std::shared_ptr<WebRequest> WebRequests::get_text(const std::string& url, const WebRequestOptions& options) {
    return issue(url, WebRequest::Kind::Text, options);
}
std::shared_ptr<WebRequest> WebRequests::get_bytes(const std::string& url) { return get_bytes(url, defaults_); }
std::shared_ptr<WebRequest> WebRequests::get_bytes(const std::string& url, const WebRequestOptions& options) {
    return issue(url, WebRequest::Kind::Bytes, options);
}

std::shared_ptr<WebRequest> WebRequests::issue(const std::string& url, WebRequest::Kind kind,
                                               const WebRequestOptions& options) {
    auto request = std::make_shared<WebRequest>(url, kind, options);
    auto transfer = std::make_unique<Transfer>(request);
    const std::string target = !url.empty() && url.front() == '/' ? file_url(url) : url;
    const bool web = has_prefix(target, "http://") || has_prefix(target, "https://");
    const bool file = has_prefix(target, "file://");
    // Tests the URL as given, since file_url() would already have escaped control characters in a
    // path. The cast keeps UTF-8 bytes from counting as negative and so as below 0x20.
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    // Failures found here are published at the end of the frame like any other result.
    if (url.empty())
        transfer->fail("empty URL");
    else if (control)  // curl would stop at a NUL and read the rest as another address
        transfer->fail("malformed URL: it holds control characters");
    else if (!web && !file)
        transfer->fail("unsupported URL \"" + url + "\": only http, https and file URLs are fetched");
    else if (file && !options.allow_files)
        transfer->fail("file URL \"" + url + "\" refused here");
    else if (web && !device().internet_reachable())
        transfer->fail("network unreachable");
    else {
        if (!curl_) curl_ = std::make_unique<Curl>();
        if (!curl_->multi)
            transfer->fail("could not start the request");
        else
            transfer->start(curl_->multi, target);
    }
    transfers_.push_back(std::move(transfer));
    return request;
}

size_t WebRequests::in_flight() const { return transfers_.size(); }

void WebRequests::drop_abandoned() {
    // A count of 1 is the Transfer's own share. Erasing the Transfer also takes its handle out of
    // curl, so a caller who discards the returned pointer gets no fetch.
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->request.use_count() == 1; });
}

void WebRequests::perform() {
    // No curl exists while every request so far was refused in issue().
    if (!curl_ || !curl_->multi) return;
    int running = 0;
    curl_multi_perform(curl_->multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(curl_->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        // complete() removes the handle, which invalidates message, so the result is passed by
        // value and message is not touched afterwards.
        if (transfer) transfer->complete(message->data.result);
    }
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

void WebRequests::end_frame() {
    drop_abandoned();
    if (transfers_.empty()) return;
    perform();
    if (deterministic_) {
        // Each transfer ends by its own time-out; the deadline only guards against a curl
        // that would not say so.
        long longest = 0;
        for (const auto& t : transfers_) longest = std::max(longest, timeout_ms(t->request->options()));
        // With time-outs of 15 s and 3 s the wait ends after 17000 ms at the latest.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(longest + 2000);
        auto unfinished = [this] {
            return std::any_of(transfers_.begin(), transfers_.end(), [](const auto& t) { return !t->finished; });
        };
        while (unfinished() && std::chrono::steady_clock::now() < deadline) {
            // Sleeps until a socket is ready or 50 ms pass, so the loop does not spin. An
            // unfinished transfer has been through start(), so curl_ and its multi handle exist
            // here.
            curl_multi_poll(curl_->multi, nullptr, 0, 50, nullptr);
            perform();
        }
        for (auto& t : transfers_)
            if (!t->finished) t->fail("timed out after " + std::to_string(timeout_ms(t->request->options())) + " ms");
    }
    // Comes last, so results gathered in this call are visible in the next frame.
    publish();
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
