// The page's web requests in a browser, for tests/web/fetch_test.js. Each argument is one
// request, "text|bytes URL MAX_BYTES TIMEOUT_SECONDS [public]", all issued in the first frame of
// a window-paced engine (the browser's frames drive it; nothing waits). Each gets one console
// line when it is done, then a last line with the frames it took:
//   fetched 3 status=404 size=0 error=HTTP status 404 body=
//   fetch check: 42 frames
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <emscripten.h>

#include "platform/io/web_request.h"
#include "platform/scene/engine.h"

namespace {
struct Check {
    std::unique_ptr<Engine> engine;
    std::vector<std::shared_ptr<WebRequest>> requests;
    std::vector<bool> reported;
    int frames = 0;
};
Check* check = nullptr;

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void frame() {
    Engine::Running running(check->engine.get());
    check->engine->step();
    ++check->frames;
    size_t left = 0;
    for (size_t i = 0; i < check->requests.size(); ++i) {
        const WebRequest& r = *check->requests[i];
        if (check->reported[i]) continue;
        if (!r.done()) {
            ++left;
            continue;
        }
        check->reported[i] = true;
        std::printf("fetched %zu status=%ld size=%zu error=%s body=%s\n", i, r.status(), r.text().size(),
                    r.error().c_str(), hex(r.text().substr(0, 64)).c_str());
    }
    if (left == 0) {
        std::printf("fetch check: %d frames\n", check->frames);
        emscripten_cancel_main_loop();
    }
}
}  // namespace

int main(int argc, char** argv) {
    check = new Check;  // lives as long as the page
    check->engine = std::make_unique<Engine>(60);
    Engine::Running running(check->engine.get());
    WebRequests& web = check->engine->service<WebRequests>();
    web.set_deterministic(false);
    for (int i = 1; i < argc; ++i) {
        char kind[16] = {};
        char url[2048] = {};
        unsigned long max_bytes = 0;
        double timeout = 0;
        char flag[16] = {};
        if (std::sscanf(argv[i], "%15s %2047s %lu %lf %15s", kind, url, &max_bytes, &timeout, flag) < 4) {
            std::printf("fetch check: bad argument \"%s\"\n", argv[i]);
            return 1;
        }
        WebRequestOptions options;
        options.max_bytes = max_bytes;
        options.timeout_seconds = timeout;
        options.public_addresses_only = std::string(flag) == "public";
        check->requests.push_back(std::string(kind) == "bytes" ? web.get_bytes(url, options)
                                                               : web.get_text(url, options));
    }
    check->reported.assign(check->requests.size(), false);
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
