#pragma once
// Bounded records of what a run wrote, for tests and scripts to read back: the most recent
// entries in a ring of fixed size, and a tally of how often each distinct text was written.
// Neither grows with play time: the ring drops its oldest entry for each new one, and the
// tally grows only with the number of different texts, which the game's fixed messages
// keep small (a held fire button writes one line a frame, always the same text).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The last `capacity` entries pushed, oldest first. Indexing, front/back and iteration read
// only what is kept; total() counts everything ever pushed.
template <typename T>
class RecentRing {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const RecentRing* ring, size_t index) : ring_(ring), index_(index) {}
        const T& operator*() const { return (*ring_)[index_]; }
        const T* operator->() const { return &(*ring_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_ && ring_ == other.ring_; }

    private:
        const RecentRing* ring_ = nullptr;
        size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = size_t;

    explicit RecentRing(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // Appends value; when the ring is full it takes the place of the oldest entry.
    void push(T value) { push_slot() = std::move(value); }
    // The place of a new entry, for the caller to fill in: once the ring is full, the oldest
    // entry's, whose storage (a string's buffer) the new one then reuses; before that, a
    // prepared slot, if there is one.
    T& push_slot() {
        ++total_;
        if (size_ < capacity_) {
            if (size_ == slots_.size()) {
                if (slots_.capacity() < capacity_) slots_.reserve(capacity_);  // once, not as it grows
                slots_.emplace_back();
            }
            return slots_[size_++];
        }
        T& slot = slots_[oldest_];
        oldest_ = (oldest_ + 1) % capacity_;
        return slot;
    }
    // Makes every slot ahead of time, each by make() (a value with room reserved), so that
    // entries written into them with push_slot never allocate; no entry is added.
    template <typename Make>
    void prepare(Make make) {
        slots_.reserve(capacity_);
        while (slots_.size() < capacity_) slots_.push_back(make());
    }
    // Forgets every entry (the slots' storage is given back).
    void clear() {
        std::vector<T>().swap(slots_);
        size_ = 0;
        oldest_ = 0;
        total_ = 0;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    // Entries pushed since the last clear, including those the ring has dropped.
    uint64_t total() const { return total_; }

    // Entry i of those kept, 0 being the oldest.
    const T& operator[](size_t i) const { return slots_[(oldest_ + i) % size_]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // The kept entries in order, as a list of their own.
    std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

    friend bool operator==(const RecentRing& ring, const std::vector<T>& list) {
        if (ring.size() != list.size()) return false;
        for (size_t i = 0; i < list.size(); ++i)
            if (!(ring[i] == list[i])) return false;
        return true;
    }

private:
    size_t capacity_;
    std::vector<T> slots_;  // the entries, then any prepared slots
    size_t size_ = 0;       // entries kept
    size_t oldest_ = 0;     // the slot of the oldest entry, once the ring is full
    uint64_t total_ = 0;
};

// How often each distinct text was written in the run. The table holds a bounded number of
// different texts; once it is full, a new text is no longer tallied and complete() turns
// false, so a reader can tell "never written" from "not known". A watched text is tallied
// whatever the table holds, so a script that watches its texts before it runs always gets
// exact answers.
class TextTally {
public:
    // Room for up to max_texts different texts of max_bytes in all, made now: tallying a new
    // text then allocates nothing (only watched texts past that room may).
    TextTally(size_t max_texts, size_t max_bytes);

    // One more occurrence of text.
    void add(const std::string& text);
    // Tallies text from now on even when the table is full.
    void watch(const std::string& text);
    // How often text was written (while tallied).
    uint64_t count(const std::string& text) const {
        const Slot& slot = slots_[find(text)];
        return slot.used ? slot.count : 0;
    }
    // True while every text written so far is in the table.
    bool complete() const { return complete_; }
    // Forgets every text and every watch.
    void clear();

private:
    struct Slot {
        size_t offset = 0;  // in bytes_
        size_t length = 0;
        uint64_t count = 0;
        bool used = false;
    };
    // The slot holding text, or the free one it would go to. Open addressing, linear probing;
    // the table is never more than half full.
    size_t find(std::string_view text) const;
    void insert(size_t slot, std::string_view text, uint64_t count);
    void grow();  // for watched texts past the room

    size_t max_texts_;
    size_t max_bytes_;
    size_t texts_ = 0;
    bool complete_ = true;
    std::vector<Slot> slots_;  // a power of two of them
    std::vector<char> bytes_;  // the texts, one after another
};
