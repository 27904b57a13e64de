#include "operations/new_line_duplicates.h"

#include <bit>
#include <cstdio>
#include <functional>

#include "operations/operation_frame.h"
#include "operations/trim_lines.h"

namespace stravo {
namespace {

/// The text by which a row's NewLine is told from others: itself, or without its blanks at
/// the ends, or folded as "Text, ignore case" folds it.
class TLineIdentity {
  public:
    TLineIdentity(const TLineList& list, const TDuplicateMatch& match)
        : list_(list), match_(match), encoding_(list.Encoding()) {}

    /// The row's text; `buffer` holds it when it had to be made.
    std::string_view Of(std::uint32_t row, std::string& buffer) const {
        std::string_view text = list_.NewLineAt(row);
        if (match_.ignoreBlanks) text = TrimmedText(text, TTrimEnds::Both, encoding_);
        if (!match_.ignoreCase) return text;
        buffer.clear();
        if (encoding_ == TTextEncoding::Windows1252) {
            for (const char c : text) {
                buffer += static_cast<char>(Windows1252Upper(static_cast<unsigned char>(c)));
            }
            return buffer;
        }
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t length = Utf8CharLength(text.data() + at, text.size() - at);
            const char32_t c = Utf8CharAt(text.data() + at, length);
            if (c >= kInvalidByteBase) {
                buffer += text[at];  // a byte outside any character stays as it is
            } else {
                char bytes[4];
                buffer.append(bytes, PutUtf8(SimpleFold(c), bytes));
            }
            at += length;
        }
        return buffer;
    }

  private:
    const TLineList& list_;
    TDuplicateMatch match_;
    TTextEncoding encoding_;
};

/// Flags, one per row, of the rows that `kept` keeps.
std::vector<bool> RowsKept(const TLineList& list, TDuplicatesKept kept,
                           const TDuplicateMatch& match) {
    const std::uint32_t count = list.LineCount();
    std::vector<bool> keep(count, true);
    if (kept == TDuplicatesKept::Adjacent) {
        const TLineIdentity identity(list, match);
        std::string before;
        std::string current;
        for (std::uint32_t row = 1; row < count; ++row) {
            // Each text is compared with the row above it, as it was.
            keep[row] = identity.Of(row, current) != identity.Of(row - 1, before);
        }
        return keep;
    }
    const std::vector<std::uint32_t> first = FirstOfSameLines(list, match);
    if (kept == TDuplicatesKept::First) {
        for (std::uint32_t row = 0; row < count; ++row) keep[row] = first[row] == row;
        return keep;
    }
    // Per group, at its first row: its last row, or how many rows it has (up to two).
    std::vector<std::uint32_t> tally(count, 0);
    for (std::uint32_t row = 0; row < count; ++row) {
        std::uint32_t& t = tally[first[row]];
        t = kept == TDuplicatesKept::Last ? row : std::min<std::uint32_t>(t + 1, 2);
    }
    for (std::uint32_t row = 0; row < count; ++row) {
        keep[row] =
            kept == TDuplicatesKept::Last ? tally[first[row]] == row : tally[first[row]] == 1;
    }
    return keep;
}

}  // namespace

std::vector<std::uint32_t> FirstOfSameLines(const TLineList& list, const TDuplicateMatch& match) {
    const std::uint32_t count = list.LineCount();
    std::vector<std::uint32_t> first(count);
    const TLineIdentity identity(list, match);
    std::string buffer;
    std::string other;
    std::vector<std::uint64_t> hashes(count);
    for (std::uint32_t row = 0; row < count; ++row) {
        hashes[row] = std::hash<std::string_view>()(identity.Of(row, buffer));
    }
    // Open addressing: a slot holds the first row of a group plus one, 0 when empty.
    const std::size_t capacity = std::bit_ceil(std::size_t{count} + count / 2 + 1);
    const std::size_t mask = capacity - 1;
    std::vector<std::uint32_t> slots(capacity, 0);
    for (std::uint32_t row = 0; row < count; ++row) {
        const std::uint64_t hash = hashes[row];
        std::string_view text;
        bool made = false;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            if (slots[at] == 0) {
                slots[at] = row + 1;
                first[row] = row;
                break;
            }
            const std::uint32_t candidate = slots[at] - 1;
            if (hashes[candidate] != hash) continue;
            if (!made) {
                text = identity.Of(row, buffer);
                made = true;
            }
            if (identity.Of(candidate, other) == text) {
                first[row] = candidate;
                break;
            }
        }
    }
    return first;
}

void RemoveDuplicatesByNewLine(TLineList& list, TDuplicatesKept kept,
                               const TDuplicateMatch& match) {
    TUpdateGuard guard(list);
    if (list.LineCount() < 2) return;
    const std::vector<bool> keep = RowsKept(list, kept, match);
    RunGivingWay(
        list, [&] { list.RemoveLinesIf([&keep](std::uint32_t row) { return !keep[row]; }); },
        [] {});
}

void CountDuplicates(TLineList& list) {
    TUpdateGuard guard(list);
    const std::uint32_t count = list.LineCount();
    if (count == 0) return;
    const std::vector<std::uint32_t> first = FirstOfSameLines(list, {});
    std::vector<std::uint32_t> sizes(count, 0);
    for (std::uint32_t row = 0; row < count; ++row) ++sizes[first[row]];
    // The rows kept are the first of each group, in order: their sizes, in that order.
    std::vector<std::uint32_t> keptSizes;
    for (std::uint32_t row = 0; row < count; ++row) {
        if (first[row] == row) keptSizes.push_back(sizes[row]);
    }
    // Two changes, one step: if the second fails, the first is taken back too.
    try {
        RunGivingWay(
            list,
            [&] { list.RemoveLinesIf([&first](std::uint32_t row) { return first[row] != row; }); },
            [] {});
        ApplyToAllLines(list, [&keptSizes] {
            return [&keptSizes](std::string_view s, std::uint32_t index, TTextSink& out) {
                char size[32];  // room for the widest count and the copy's whole words
                const int n = std::snprintf(size, sizeof size, "%7u ", keptSizes[index]);
                out.Append(std::string_view(size, static_cast<std::size_t>(n)));
                out.Append(s);
            };
        });
    } catch (...) {
        list.AbandonAction();
        throw;
    }
}

}  // namespace stravo
