#include "operations/repeated_rows.h"

#include <array>
#include <bit>

#include "document/background_task.h"

// Compiled in here, inline, rather than called in the shared library.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace stravo {
namespace {

// Below this many rows a second thread costs more than it saves.
constexpr std::uint32_t kTwoThreadsFrom = std::uint32_t{1} << 16;

/// A 64-bit hash of a line's bytes. XXH3 inline: most lines are short, and a library call
/// per line costs more than the hashing. Every bit of it depends on every byte: the search
/// takes its slots from the low bits and its halves and tags from the high ones.
std::uint64_t HashOf(std::string_view text) { return XXH3_64bits(text.data(), text.size()); }

unsigned HalfOf(std::uint64_t hash) { return static_cast<unsigned>(hash >> 63); }

/// Hashes the OldLine of rows `from` to `to` into `hashes`.
void HashRows(const TLineList& list, std::uint32_t from, std::uint32_t to, std::uint64_t* hashes) {
    for (std::uint32_t row = from; row < to; ++row) hashes[row] = HashOf(list.OldLineAt(row));
}

// The `half` that stands for every row.
constexpr unsigned kAllRows = 2;

/// Flags the repeated rows among those whose hash falls in `half`, or among all rows when
/// `half` is kAllRows. One open-addressing table of 32-bit slots, sized once, holds the first
/// row of each distinct text: a slot keeps row + 1 in its low bits (0 marks it empty) and,
/// in the bits that row numbers leave free, some upper bits of the text's hash, so that most
/// probes that meet another text tell it apart without reading it. False, with only some rows
/// flagged, when far more distinct texts fall in the half than its share: its table, sized
/// for half the rows, would be too full.
bool FlagRepeatedIn(unsigned half, const TLineList& list, const std::uint64_t* hashes,
                    std::uint8_t* repeated) {
    const std::uint32_t count = list.LineCount();
    const std::size_t share = half == kAllRows ? count : count / 2;
    const std::size_t capacity = std::bit_ceil(share + share / 4 + 1);
    // All rows always fit; a half stops at seven eighths, where probe runs grow long.
    const std::size_t most = half == kAllRows ? capacity - 1 : capacity / 8 * 7;
    const std::size_t mask = capacity - 1;
    const auto rowBits = static_cast<int>(std::bit_width(count));
    const std::uint32_t tagMask = rowBits >= 32 ? 0 : ~std::uint32_t{0} << rowBits;
    // Fresh pages from the store come zeroed, which marks every slot empty.
    TVirtualBuffer table(capacity * sizeof(std::uint32_t));
    auto* slots = reinterpret_cast<std::uint32_t*>(table.Extend(capacity * sizeof(std::uint32_t)));
    std::size_t distinct = 0;
    auto probe = [&](std::uint32_t row) {
        const std::uint64_t hash = hashes[row];
        const std::string_view text = list.OldLineAt(row);
        const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32) & tagMask;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = slots[at];
            if (slot == 0) {
                slots[at] = tag | (row + 1);
                return ++distinct <= most;
            }
            const std::uint32_t firstRow = (slot & ~tagMask) - 1;
            if ((slot & tagMask) == tag && list.OldLineAt(firstRow) == text) {
                repeated[row] = 1;
                return true;
            }
        }
    };
    // The table is far larger than the caches: slots are fetched a few rows ahead of their
    // probe, so that the probes do not wait on memory one by one.
    constexpr std::size_t kAhead = 16;
    std::array<std::uint32_t, kAhead> ahead{};
    std::size_t fetched = 0;
    std::size_t probed = 0;
    for (std::uint32_t row = 0; row < count; ++row) {
        const std::uint64_t hash = hashes[row];
        if (half != kAllRows && HalfOf(hash) != half) continue;
        __builtin_prefetch(&slots[hash & mask]);
        if (fetched - probed == kAhead && !probe(ahead[probed++ % kAhead])) return false;
        ahead[fetched++ % kAhead] = row;
    }
    while (probed < fetched) {
        if (!probe(ahead[probed++ % kAhead])) return false;
    }
    return true;
}

}  // namespace

unsigned RepeatedSearchHalf(std::string_view text) { return HalfOf(HashOf(text)); }

TVirtualBuffer FlagRepeatedOldLines(const TLineList& list) {
    const std::uint32_t count = list.LineCount();
    TVirtualBuffer flags(count);
    auto* repeated = reinterpret_cast<std::uint8_t*>(flags.Extend(count));  // zeroed
    TVirtualBuffer hashStore(std::size_t{count} * sizeof(std::uint64_t));
    auto* hashes = reinterpret_cast<std::uint64_t*>(
        hashStore.Extend(std::size_t{count} * sizeof(std::uint64_t)));
    if (count >= kTwoThreadsFrom) {
        // Each thread hashes half the rows; once both halves are hashed, each searches the
        // rows whose hash falls in its half: equal texts have equal hashes, so each half
        // finds all of its repeats by itself.
        const std::uint32_t middle = count / 2;
        TProgress firstHashed;
        TProgress secondHashed;
        bool secondDone = false;
        TBackgroundTask second;
        const bool started = second.Start([&](const std::stop_token&) {
            {
                const TFinalOnExit hashed(secondHashed);
                HashRows(list, middle, count, hashes);
            }
            firstHashed.WaitBeyond(0);
            secondDone = FlagRepeatedIn(1, list, hashes, repeated);
        });
        bool firstDone = false;
        {
            const TFinalOnExit hashed(firstHashed);
            HashRows(list, 0, started ? middle : count, hashes);
        }
        if (started) {
            secondHashed.WaitBeyond(0);
            firstDone = FlagRepeatedIn(0, list, hashes, repeated);
            second.Join();
        } else {
            firstDone = FlagRepeatedIn(0, list, hashes, repeated);
            secondDone = FlagRepeatedIn(1, list, hashes, repeated);
        }
        if (firstDone && secondDone) return flags;
        std::memset(repeated, 0, count);
    } else {
        HashRows(list, 0, count, hashes);
    }
    FlagRepeatedIn(kAllRows, list, hashes, repeated);
    return flags;
}

}  // namespace stravo
