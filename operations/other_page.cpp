#include "other_page.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "operation_frame.h"
#include "text_file.h"
#include "text_primitives.h"
#include "virtual_buffer.h"

namespace stravo {
namespace {

/// Flags each row whose OldLine equals the OldLine of an earlier row. One open-addressing
/// table of 32-bit slots, sized once, holds the first row of each distinct text: a slot keeps
/// row + 1 in its low bits (0 marks it empty) and, in the bits that row numbers leave free,
/// some upper bits of the text's hash, so that most probes that meet another text tell it
/// apart without reading it.
std::vector<bool> FlagRepeatedOldLines(const TLineList& list) {
    const std::uint32_t count = list.LineCount();
    std::vector<bool> repeated(count);
    if (count == 0) return repeated;
    const std::size_t capacity = std::bit_ceil(std::size_t{count} + count / 4 + 1);
    const std::size_t mask = capacity - 1;
    const auto rowBits = static_cast<int>(std::bit_width(count));
    const std::uint32_t tagMask = rowBits >= 32 ? 0 : ~std::uint32_t{0} << rowBits;
    // Fresh pages from the store come zeroed, which marks every slot empty.
    VirtualBuffer table(capacity * sizeof(std::uint32_t));
    auto* slots = reinterpret_cast<std::uint32_t*>(table.Extend(capacity * sizeof(std::uint32_t)));
    const std::hash<std::string_view> hasher;
    // The table is far larger than the caches: hash a few rows ahead and fetch their slots
    // early, so that the probes do not wait on memory one after the other.
    constexpr std::uint32_t kAhead = 16;
    std::array<std::uint64_t, kAhead> ahead{};
    auto prepare = [&](std::uint32_t row) {
        const auto hash = static_cast<std::uint64_t>(hasher(list.OldLineAt(row)));
        ahead[row % kAhead] = hash;
        __builtin_prefetch(&slots[hash & mask]);
    };
    for (std::uint32_t row = 0; row < std::min(count, kAhead); ++row) prepare(row);
    for (std::uint32_t row = 0; row < count; ++row) {
        const std::uint64_t hash = ahead[row % kAhead];
        if (row + kAhead < count) prepare(row + kAhead);
        const std::string_view text = list.OldLineAt(row);
        const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32) & tagMask;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = slots[at];
            if (slot == 0) {
                slots[at] = tag | (row + 1);
                break;
            }
            const std::uint32_t firstRow = (slot & ~tagMask) - 1;
            if ((slot & tagMask) == tag && list.OldLineAt(firstRow) == text) {
                repeated[row] = true;
                break;
            }
        }
    }
    return repeated;
}

}  // namespace

void MergeLines(TLineList& list, const std::string& path) {
    // The whole file is read before the first row changes, so a failing read changes none.
    const TTextLines lines = ReadTextFile(path);
    ApplyToAllLines(list, [&lines] {
        return [&lines](std::string_view s, std::uint32_t index, TextSink& out) {
            out.Append(s);
            if (index < lines.Count()) out.Append(lines[index]);
        };
    });
}

void RemoveDuplicateLines(TLineList& list) {
    // The rows are only read here; the removal below is the one change, in one bracket.
    const std::vector<bool> repeated = FlagRepeatedOldLines(list);
    list.RemoveLinesIf([&repeated](std::uint32_t row) { return repeated[row]; });
}

void RemoveEmptyLines(TLineList& list) {
    list.RemoveLinesIf([&list](std::uint32_t i) { return IsBlankText(list.NewLineAt(i)); });
}

}  // namespace stravo
