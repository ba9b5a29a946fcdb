/*
 * Keeps the run's event and ad request lines in memory and, when a file is set, writes them there
 * too. LineSink::write feeds the recent lines, the tally and then the file, which is either the
 * sink's own or one lent by a caller. The Records functions work on the current engine's two
 * sinks.
 */
#include "platform/io/records.h"

namespace {
// The lines are the game's fixed event names and ad placements.
constexpr size_t kTalliedLines = 4096;
constexpr size_t kTalliedBytes = 512 * 1024;
}  // namespace

LineSink::LineSink() : tally_(kTalliedLines, kTalliedBytes) {}

LineSink::~LineSink() { file_.close(); }

bool LineSink::open_file(const std::string& path) {
    // Forgets a lent file first, as write() would otherwise go on preferring it.
    lent_ = nullptr;
    return file_.open(path, "w");
}

bool LineSink::close_file() {
    if (!lent_) return file_.close();
    // A lent file is only let go, not closed; its failure state must be read before the pointer is
    // cleared.
    const bool ok = !lent_->failed();
    lent_ = nullptr;
    return ok;
}

void LineSink::write(const std::string& line) {
    recent_.push(line);
    tally_.add(line);
    OutputFile& file = lent_ ? *lent_ : file_;
    if (!file.is_open()) return;
    std::string out;
    out.reserve(line.size());
    for (unsigned char c : line) {
        // Control characters are escaped so that one line stays one line in the file: a newline
        // becomes %0A, a tab %09. The lines in memory stay unescaped.
        if (c < 0x20 || c == 0x7f) {
            static const char* digits = "0123456789ABCDEF";
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    file.write_line({}, out);
}

// Empties only the memory; an open file stays open.
void LineSink::clear() {
    recent_.clear();
    tally_.clear();
}

namespace {
RunRecords& records() { return Engine::current().service<RunRecords>(); }
}  // namespace

namespace Records {
void event(const std::string& name) { records().events.write(name); }
void ad_request(const std::string& text) { records().ad_requests.write(text); }
bool open_events_file(const std::string& path) { return records().events.open_file(path); }
bool open_ads_file(const std::string& path) { return records().ad_requests.open_file(path); }
const LineSink& events() { return records().events; }
const LineSink& ad_requests() { return records().ad_requests; }
bool has_event(const std::string& name) { return records().events.contains(name); }
void watch_event(const std::string& name) { records().events.watch(name); }

bool close_files() {
    RunRecords& r = records();
    // Both results are taken before the &&, which would otherwise skip the second close after a
    // failed first.
    const bool events_ok = r.events.close_file();
    const bool ads_ok = r.ad_requests.close_file();
    return events_ok && ads_ok;
}

void reset() {
    RunRecords& r = records();
    r.events.clear();
    r.events.close_file();
    r.ad_requests.clear();
    r.ad_requests.close_file();
}
}  // namespace Records
