/*
 * Counts texts in an open-addressing hash table whose slots point into one shared byte buffer.
 * Adding and watching use the same probe, which yields the text's slot or the free one to fill.
 * Plain additions stop at fixed limits; watching may enlarge the table.
 */
#include "platform/core/history.h"

#include <cstring>
#include <functional>

namespace {
// At least twice the texts, as a power of two: 9 texts need 18, so 32 slots.
size_t table_size(size_t texts) {
    size_t size = 16;
    while (size < 2 * texts) size *= 2;
    return size;
}
}  // namespace

TextTally::TextTally(size_t max_texts, size_t max_bytes)
    : max_texts_(max_texts), max_bytes_(max_bytes), slots_(table_size(max_texts)) {
    bytes_.reserve(max_bytes);
}

size_t TextTally::find(std::string_view text) const {
    const size_t mask = slots_.size() - 1;
    // The mask needs a power-of-two size, and a miss ends only at a free slot.
    for (size_t i = std::hash<std::string_view>{}(text) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.used) return i;
        if (slot.length == text.size() && std::memcmp(bytes_.data() + slot.offset, text.data(), text.size()) == 0)
            return i;
    }
}

void TextTally::insert(size_t slot, std::string_view text, uint64_t count) {
    Slot& s = slots_[slot];
    s.offset = bytes_.size();
    s.length = text.size();
    s.count = count;
    s.used = true;
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    ++texts_;
}

void TextTally::add(const std::string& text) {
    const size_t slot = find(text);
    if (slots_[slot].used) {
        ++slots_[slot].count;
        return;
    }
    if (texts_ >= max_texts_ || bytes_.size() + text.size() > max_bytes_) {
        complete_ = false;
        return;
    }
    insert(slot, text, 1);
}

void TextTally::watch(const std::string& text) {
    if (slots_[find(text)].used) return;
    // Growing moves slots, so the free one is looked up again afterwards.
    if (2 * (texts_ + 1) > slots_.size()) grow();
    insert(find(text), text, 0);
}

void TextTally::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    // Offsets stay valid because the bytes do not move.
    for (const Slot& slot : old)
        if (slot.used) slots_[find(std::string_view(bytes_.data() + slot.offset, slot.length))] = slot;
}

void TextTally::clear() {
    slots_.assign(table_size(max_texts_), Slot{});
    bytes_.clear();  // keeps its room
    texts_ = 0;
    complete_ = true;
}
