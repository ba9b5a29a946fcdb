#include "platform/io/records.h"

namespace {
// The lines are the game's fixed event names and ad placements.
constexpr size_t kTalliedLines = 4096;
constexpr size_t kTalliedBytes = 512 * 1024;
}  // namespace

LineSink::LineSink() : tally_(kTalliedLines, kTalliedBytes) {}

LineSink::~LineSink() { file_.close(); }

bool LineSink::open_file(const std::string& path) { return file_.open(path, "w"); }

void LineSink::write(const std::string& line) {
    recent_.push(line);
    tally_.add(line);
    if (!file_.is_open()) return;
    std::string out;
    out.reserve(line.size());
    for (unsigned char c : line) {
        if (c < 0x20 || c == 0x7f) {
            static const char* digits = "0123456789ABCDEF";
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    file_.write_line({}, out);
}

void LineSink::clear() {
    recent_.clear();
    tally_.clear();
}

namespace {
LineSink& event_sink() {
    static LineSink sink;
    return sink;
}
LineSink& ad_sink() {
    static LineSink sink;
    return sink;
}
}  // namespace

namespace Records {
void event(const std::string& name) { event_sink().write(name); }
void ad_request(const std::string& text) { ad_sink().write(text); }
bool open_events_file(const std::string& path) { return event_sink().open_file(path); }
bool open_ads_file(const std::string& path) { return ad_sink().open_file(path); }
const LineSink& events() { return event_sink(); }
const LineSink& ad_requests() { return ad_sink(); }
bool has_event(const std::string& name) { return event_sink().contains(name); }
void watch_event(const std::string& name) { event_sink().watch(name); }

bool close_files() {
    const bool events_ok = event_sink().close_file();
    const bool ads_ok = ad_sink().close_file();
    return events_ok && ads_ok;
}

void reset() {
    event_sink().clear();
    event_sink().close_file();
    ad_sink().clear();
    ad_sink().close_file();
}
}  // namespace Records
