#include "platform/io/records.h"

#include <algorithm>

LineSink::~LineSink() { close_file(); }

bool LineSink::open_file(const std::string& path) {
    close_file();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void LineSink::close_file() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void LineSink::write(const std::string& line) {
    lines_.push_back(line);
    if (!file_) return;
    std::string out;
    out.reserve(line.size() + 1);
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
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), file_);
    std::fflush(file_);
}

bool LineSink::contains(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

size_t LineSink::count(const std::string& line) const {
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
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

void reset() {
    RunRecords& r = records();
    r.events.clear();
    r.events.close_file();
    r.ad_requests.clear();
    r.ad_requests.close_file();
}
}  // namespace Records
