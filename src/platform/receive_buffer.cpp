/*
 * Keeps a channel's bytes in a ring and its gaps as stream offsets in a queue beside it. push
 * turns what does not fit into a gap at the end, readable and take stop at the first gap, and
 * pass_gap drops that one once the bytes before it are taken.
 */
#include "platform/receive_buffer.h"

#include <algorithm>

namespace kova {

ReceiveBuffer::ReceiveBuffer(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)), ring_(capacity_) {}

size_t ReceiveBuffer::push(std::string_view bytes) {
    size_t k = std::min(room(), bytes.size());
    size_t tail = (head_ + count_) % capacity_;
    // Up to the end of the ring, then the rest from its start.
    size_t first = std::min(k, capacity_ - tail);
    std::copy_n(bytes.data(), first, ring_.begin() + long(tail));
    std::copy_n(bytes.data() + first, k - first, ring_.begin());
    count_ += k;
    if (k < bytes.size()) mark_gap(bytes.size() - k);
    return k;
}

void ReceiveBuffer::mark_gap(uint64_t lost) {
    // Offsets count from the start of the stream, so a mark needs no change as the ring wraps or
    // is read: with 100 bytes taken and 20 held it goes to 120, and readable gives 20.
    uint64_t end = taken_ + count_;
    // Two losses with nothing between them are one gap.
    if (!gaps_.empty() && gaps_.back().position == end) {
        gaps_.back().lost += lost;
    } else {
        gaps_.push_back({end, lost});
    }
}

size_t ReceiveBuffer::readable() const {
    if (gaps_.empty()) return count_;
    return size_t(gaps_.front().position - taken_);
}

std::string ReceiveBuffer::take(size_t n) {
    size_t k = std::min(n, readable());
    size_t first = std::min(k, capacity_ - head_);
    std::string out(ring_.begin() + long(head_), ring_.begin() + long(head_ + first));
    out.append(ring_.begin(), ring_.begin() + long(k - first));
    head_ = (head_ + k) % capacity_;
    count_ -= k;
    taken_ += k;
    return out;
}

ReceiveBuffer::Gap ReceiveBuffer::pass_gap() {
    if (gaps_.empty() || gaps_.front().position != taken_) return {};
    Gap g{true, gaps_.front().lost};
    gaps_.pop_front();
    ++gaps_passed_;
    bytes_lost_ += g.lost;
    return g;
}

}  // namespace kova
