/*
 * Tallies texts in a map whose limits turn away only new texts.
 */
#include "platform/core/history.h"

void TextTally::add(const std::string& text) {
    if (auto it = counts_.find(text); it != counts_.end()) {
        ++it->second;
        return;
    }
    if (counts_.size() >= max_texts_ || bytes_ + text.size() > max_bytes_) {
        complete_ = false;
        return;
    }
    counts_.emplace(text, 1);
    bytes_ += text.size();
}

void TextTally::watch(const std::string& text) {
    if (counts_.count(text)) return;
    // The zero entry lets add count this text past the limits.
    counts_.emplace(text, 0);
    bytes_ += text.size();
}

void TextTally::clear() {
    // Swapping also frees the buckets, which the map's own clear() may keep.
    std::unordered_map<std::string, uint64_t>().swap(counts_);
    bytes_ = 0;
    complete_ = true;
}
