#pragma once
// A fixed list indexed by its row numbers 0..Last, as the screens and the
// files number them (most lists count from 1 and leave row 0 unused). A
// number outside the list reads and writes its nearest end rather than
// memory past it.
#include <algorithm>
#include <array>
#include <cstddef>

namespace kova {

template <class T, int Last>
class Numbered {
public:
    static constexpr int kLast = Last;
    T& operator[](int n) { return rows_[size_t(std::clamp(n, 0, Last))]; }
    const T& operator[](int n) const { return rows_[size_t(std::clamp(n, 0, Last))]; }
    void fill(const T& v) { rows_.fill(v); }
    T& back() { return rows_.back(); }
    T* data() { return rows_.data(); }
    const T* data() const { return rows_.data(); }
    auto begin() { return rows_.begin(); }
    auto end() { return rows_.end(); }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

private:
    std::array<T, Last + 1> rows_{};
};

}  // namespace kova
