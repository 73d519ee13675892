#pragma once
// A channel's receive buffer: a bounded queue of bytes that remembers where
// input went missing. Bytes on either side of a gap never run together:
// take() stops at a gap and the reader passes it explicitly, so the logic
// can throw away the broken line instead of joining its front to whatever
// came after the loss. Not thread-safe; the channel holds the lock.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

class ReceiveBuffer {
public:
    explicit ReceiveBuffer(size_t capacity);

    size_t capacity() const { return capacity_; }
    size_t size() const { return count_; }
    size_t room() const { return capacity_ - count_; }

    // Appends what fits. Anything beyond is lost and leaves a gap after
    // the bytes held. Returns how many bytes were kept.
    size_t push(std::string_view bytes);
    // Input lost before it reached the buffer (a device overrun: lost > 0)
    // or the stream broken (the device went away: lost == 0) at the
    // current end of the buffer.
    void mark_gap(uint64_t lost);

    // Bytes that can be taken before the next gap.
    size_t readable() const;
    // Up to n bytes, never across a gap.
    std::string take(size_t n);

    struct Gap {
        bool at = false;    // the front of the buffer was a gap, now passed
        uint64_t lost = 0;  // bytes lost there (0: the stream broke)
    };
    // When nothing readable is left before a gap, passes it.
    Gap pass_gap();

    uint64_t gaps_passed() const { return gaps_passed_; }
    uint64_t bytes_lost() const { return bytes_lost_; }

private:
    struct Mark {
        uint64_t position;  // stream offset of the byte after the gap
        uint64_t lost;
    };
    size_t capacity_;
    std::vector<char> ring_;
    size_t head_ = 0, count_ = 0;
    uint64_t taken_ = 0;  // stream offset of the front byte
    std::deque<Mark> gaps_;
    uint64_t gaps_passed_ = 0, bytes_lost_ = 0;
};

}  // namespace kova
