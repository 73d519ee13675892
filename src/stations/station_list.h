#pragma once
// One station list (POSITS or LATEST) as a container of row structs: slot 0
// is the own station, slots 1..count the stations heard or entered, numbered
// as the lists and the backups show them. Each row carries its record with
// everything that belongs to the entry, so moving an entry moves it whole.
//
// The rows after slot 0 are a deque, so dropping the oldest costs the same
// at any size. A hash index over the keys (the first 9 characters of the
// record) answers a look-up with the lowest matching slot, exactly as a
// scan from slot 0 would; it is kept in step by every operation here, which
// is why a record is only ever changed through set_record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kova {

// The compared part of a station key: 9 characters, blank-padded.
struct StationKey {
    std::array<char, 9> c;
    explicit StationKey(std::string_view s) {
        c.fill(' ');
        std::memcpy(c.data(), s.data(), std::min(s.size(), c.size()));
    }
    bool operator==(const StationKey&) const = default;
};

struct StationKeyHash {
    size_t operator()(const StationKey& k) const {
        return std::hash<std::string_view>{}(std::string_view(k.c.data(), k.c.size()));
    }
};

// Row has a record() that the list sets (a friend), and a static blank().
template <class Row>
class StationList {
public:
    StationList() : own_(Row::blank()), scratch_(Row::blank()) {}

    int count() const { return int(rows_.size()); }
    bool has(int slot) const { return slot >= 0 && slot <= count(); }

    // Slot 0..count. Past the count a blank row stands in: it reads blank and
    // keeps nothing written to it, as the rows past the count always held.
    Row& operator[](int slot) {
        if (slot == 0) return own_;
        if (slot >= 1 && slot <= count()) return rows_[size_t(slot - 1)];
        scratch_ = Row::blank();
        return scratch_;
    }
    const Row& operator[](int slot) const {
        static const Row blank = Row::blank();
        if (slot == 0) return own_;
        if (slot >= 1 && slot <= count()) return rows_[size_t(slot - 1)];
        return blank;
    }
    Row& own() { return own_; }
    const Row& own() const { return own_; }

    // The rows of slots 1..count, oldest first.
    auto begin() { return rows_.begin(); }
    auto end() { return rows_.end(); }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    const std::string& record(int slot) const { return (*this)[slot].record(); }

    // The only way a record changes, so the index follows a changed key.
    void set_record(int slot, std::string rec) {
        if (!has(slot)) return;
        Row& r = (*this)[slot];
        if (slot > 0 && StationKey(r.record_) != StationKey(rec)) {
            unindex(StationKey(r.record_), seq_of(slot));
            index(StationKey(rec), seq_of(slot));
        }
        r.record_ = std::move(rec);
    }

    // The own station's record, free to change: the index does not hold slot 0.
    std::string& own_record() { return own_.record_; }

    // Changes a record in place through f(std::string&); the index follows
    // if f changed the key.
    template <class F>
    void edit_record(int slot, F&& f) {
        if (!has(slot)) return;
        std::string& r = (*this)[slot].record_;
        StationKey before(r);
        f(r);
        if (slot > 0 && StationKey(r) != before) {
            unindex(before, seq_of(slot));
            index(StationKey(r), seq_of(slot));
        }
    }

    // Lowest slot 0..count whose key matches, or -1.
    int find(std::string_view key) const {
        StationKey k(key);
        if (StationKey(own_.record_) == k) return 0;
        auto it = index_.find(k);
        if (it == index_.end() || it->second.empty()) return -1;
        return slot_of(it->second.front());
    }

    // A new row as slot count+1.
    Row& push_back(Row r) {
        rows_.push_back(std::move(r));
        index(StationKey(rows_.back().record_), seq_of(count()));
        return rows_.back();
    }

    // Slots 1..n go; the later ones move down by n.
    void drop_oldest(int n) {
        n = std::clamp(n, 0, count());
        for (int i = 0; i < n; ++i) {
            StationKey k(rows_.front().record_);
            auto it = index_.find(k);
            // The oldest row has the lowest number of all, so it leads its key's list.
            if (it != index_.end()) {
                it->second.erase(it->second.begin());
                if (it->second.empty()) index_.erase(it);
            }
            rows_.pop_front();
            ++base_;
        }
    }

    // Slot k (1..count) goes; the later ones move down by one.
    void erase(int slot) {
        if (slot < 1 || slot > count()) return;
        if (slot == 1) return drop_oldest(1);
        rows_.erase(rows_.begin() + (slot - 1));
        reindex();
    }

    // Keeps slots 1..n, adding blank rows or cutting the last ones.
    void resize(int n) {
        n = std::max(n, 0);
        if (n < count()) {
            rows_.resize(size_t(n), Row::blank());
            reindex();
        }
        while (count() < n) push_back(Row::blank());
    }

    void swap(int a, int b) {
        if (a == b || !has(a) || !has(b)) return;
        StationKey ka((*this)[a].record_), kb((*this)[b].record_);
        std::swap((*this)[a], (*this)[b]);
        if (a == 0 || b == 0) return reindex();
        if (ka == kb) return;
        unindex(ka, seq_of(a));
        unindex(kb, seq_of(b));
        index(ka, seq_of(b));
        index(kb, seq_of(a));
    }

    // Slot i + 1 takes the row that stood at slot order[i] + 1 (a permutation
    // of 0..count-1): one move of every row, one rebuild of the index.
    void reorder(const std::vector<int>& order) {
        std::deque<Row> moved;
        for (int from : order) moved.push_back(std::move(rows_[size_t(from)]));
        rows_ = std::move(moved);
        reindex();
    }

    // True when the index answers as a scan from slot 0 would, for every key
    // held (for the tests).
    bool index_agrees() const {
        std::unordered_map<StationKey, int, StationKeyHash> first;
        for (int s = count(); s >= 0; --s) first.insert_or_assign(StationKey(record(s)), s);
        for (const auto& [k, s] : first)
            if (find(std::string_view(k.c.data(), k.c.size())) != s) return false;
        size_t n = 0;
        for (const auto& [k, seqs] : index_) n += seqs.size();
        return n == rows_.size();
    }
    // The plain scan the index stands for.
    int scan(std::string_view key) const {
        StationKey k(key);
        for (int s = 0; s <= count(); ++s)
            if (StationKey(record(s)) == k) return s;
        return -1;
    }

private:
    // Row at slot s (1..count) has the number base_ + s; numbers only grow
    // along the rows, so the lowest number of a key is its lowest slot.
    uint64_t seq_of(int slot) const { return base_ + uint64_t(slot); }
    int slot_of(uint64_t seq) const { return int(seq - base_); }

    void index(const StationKey& k, uint64_t seq) {
        std::vector<uint64_t>& v = index_[k];
        v.insert(std::lower_bound(v.begin(), v.end(), seq), seq);
    }
    void unindex(const StationKey& k, uint64_t seq) {
        auto it = index_.find(k);
        if (it == index_.end()) return;
        auto& v = it->second;
        auto p = std::lower_bound(v.begin(), v.end(), seq);
        if (p != v.end() && *p == seq) v.erase(p);
        if (v.empty()) index_.erase(it);
    }
    void reindex() {
        index_.clear();
        base_ = 0;
        for (int s = 1; s <= count(); ++s) index_[StationKey(rows_[size_t(s - 1)].record_)].push_back(seq_of(s));
    }

    Row own_;
    std::deque<Row> rows_;
    Row scratch_;
    uint64_t base_ = 0;
    std::unordered_map<StationKey, std::vector<uint64_t>, StationKeyHash> index_;
};

}  // namespace kova
