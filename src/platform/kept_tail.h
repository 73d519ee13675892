#pragma once
// The last N of a record that would otherwise grow for as long as a run
// lasts (what a simulated device was sent, the tones played): checks and
// output look at the recent part, and a month-long run keeps its memory.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kova {

// What the headless runs keep of each such record.
inline constexpr size_t kKeptRecord = 20000;

template <class T>
class KeptTail {
public:
    explicit KeptTail(size_t capacity = kKeptRecord) : capacity_(capacity ? capacity : 1) {}

    void push(T v) {
        if (items_.size() == capacity_) {
            items_.pop_front();
            ++dropped_;
        }
        items_.push_back(std::move(v));
    }
    const std::deque<T>& items() const { return items_; }
    std::vector<T> copy() const { return {items_.begin(), items_.end()}; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Items pushed over the whole run, and those no longer kept.
    uint64_t total() const { return dropped_ + items_.size(); }
    uint64_t dropped() const { return dropped_; }
    // The item pushed as number i (from 0); valid for dropped() <= i < total().
    const T& at_number(uint64_t i) const { return items_[size_t(i - dropped_)]; }

private:
    size_t capacity_;
    std::deque<T> items_;
    uint64_t dropped_ = 0;
};

}  // namespace kova
