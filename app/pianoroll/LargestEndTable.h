#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace Qvk {

// A sparse table over a list of spans: the position of the span with the largest end in any run
// [first, last) in constant time, after a build of O(n log n). Level k holds that position for every run of
// 2^k spans. `endOf(i)` gives the end of span i; on equal ends the earlier span wins.
class LargestEndTable {
public:
    template <typename EndOf> void build(uint32_t count, EndOf endOf) {
        m_table.clear();
        if (count == 0) {
            return;
        }
        std::vector<uint32_t> level(count);
        for (uint32_t i = 0; i < count; ++i) {
            level[i] = i;
        }
        m_table.push_back(std::move(level));
        for (uint32_t width = 2; width <= count; width *= 2) {
            const std::vector<uint32_t>& below = m_table.back();
            std::vector<uint32_t> next(count - width + 1);
            const uint32_t half = width / 2;
            for (uint32_t i = 0; i + width <= count; ++i) {
                const uint32_t a = below[i];
                const uint32_t b = below[i + half];
                next[i] = endOf(b) > endOf(a) ? b : a;
            }
            m_table.push_back(std::move(next));
        }
    }
    // `first` < `last` <= the count built.
    template <typename EndOf> uint32_t largest(uint32_t first, uint32_t last, EndOf endOf) const {
        const auto k = static_cast<uint32_t>(std::bit_width(last - first) - 1);
        const uint32_t a = m_table[k][first];
        const uint32_t b = m_table[k][last - (1u << k)];
        return endOf(b) > endOf(a) ? b : a;
    }
    // Appends to `found` the positions in [first, last) whose end is at least `from`, splitting each range at
    // its largest end: one step per span found plus one per dropped range. `stack` is scratch storage.
    template <typename EndOf>
    void report(uint32_t first, uint32_t last, double from, EndOf endOf, std::vector<uint32_t>& found,
                std::vector<uint32_t>& stack) const {
        stack.clear();
        stack.push_back(first);
        stack.push_back(last);
        while (!stack.empty()) {
            const uint32_t end = stack.back();
            stack.pop_back();
            const uint32_t begin = stack.back();
            stack.pop_back();
            if (begin >= end) {
                continue;
            }
            const uint32_t top = largest(begin, end, endOf);
            if (endOf(top) < from) {
                continue;
            }
            found.push_back(top);
            stack.push_back(begin);
            stack.push_back(top);
            stack.push_back(top + 1);
            stack.push_back(end);
        }
    }
    void clear() { m_table.clear(); }

private:
    std::vector<std::vector<uint32_t>> m_table;
};

} // namespace Qvk
