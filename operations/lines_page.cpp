#include "operations/lines_page.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "document/virtual_buffer.h"
#include "operations/exact_text.h"
#include "operations/row_search.h"

namespace stravo {

namespace {

// From this many rows on, a pattern is matched on two threads, each with its own matcher.
constexpr std::uint32_t kRowsForTwoThreads = std::uint32_t{1} << 16;
// From this many bytes on, a search for one byte is shared by threads, each looking whether
// another has found it between pieces of the second size: half the cores, two to four, as
// beyond that the memory, not the cores, sets the pace.
constexpr std::size_t kBytesForThreads = std::size_t{4} << 20;
constexpr std::size_t kSearchPiece = std::size_t{1} << 20;
constexpr unsigned kMostSearchThreads = 4;

std::size_t SearchThreads(std::size_t bytes) {
    if (bytes < kBytesForThreads) return 1;
    return std::clamp(std::thread::hardware_concurrency() / 2, 2u, kMostSearchThreads);
}

/// A search for one byte, piece by piece, shared by the threads that take part: each takes
/// the next piece not yet taken. Helpers the system starts late take fewer pieces, or none,
/// and the caller waits only for the pieces being read, not for a thread to start.
class TByteSearch {
  public:
    TByteSearch(std::string_view bytes, char byte)
        : bytes_(bytes), byte_(byte), pieces_((bytes.size() + kSearchPiece - 1) / kSearchPiece) {}

    /// Reads pieces until none is left or the byte is found.
    void Take() {
        for (;;) {
            // Counted as reading before it takes a piece, so that a caller who finds every
            // piece taken and no reader left knows no piece is still being read.
            readers_.fetch_add(1, std::memory_order_acq_rel);
            const std::size_t piece = next_.fetch_add(1, std::memory_order_acq_rel);
            const bool last = piece >= pieces_ || found_.load(std::memory_order_relaxed);
            if (!last) {
                const std::size_t at = piece * kSearchPiece;
                const std::size_t size = std::min(kSearchPiece, bytes_.size() - at);
                if (std::memchr(bytes_.data() + at, byte_, size) != nullptr) found_ = true;
            }
            if (readers_.fetch_sub(1, std::memory_order_acq_rel) == 1) readers_.notify_all();
            if (last) return;
        }
    }
    /// Once the caller's own Take has returned: waits for the pieces other threads still
    /// read, and tells whether the byte was found.
    bool Found() {
        for (std::size_t now = readers_.load(std::memory_order_acquire); now != 0;
             now = readers_.load(std::memory_order_acquire)) {
            readers_.wait(now, std::memory_order_acquire);
        }
        return found_.load(std::memory_order_relaxed);
    }

  private:
    const std::string_view bytes_;
    const char byte_;
    const std::size_t pieces_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> readers_{0};
    std::atomic<bool> found_{false};
};

/// Whether `byte` stands anywhere in `bytes`.
bool HoldsByte(std::string_view bytes, char byte) {
    const auto search = std::make_shared<TByteSearch>(bytes, byte);
    for (std::size_t helper = 1; helper < SearchThreads(bytes.size()); ++helper) {
        try {
            // Detached: one that starts after the search is over reads no byte, only the
            // search it shares.
            std::thread([search] { search->Take(); }).detach();
        } catch (const std::system_error&) {
            break;  // no thread to spare: the others, or this one, take its pieces
        }
    }
    search->Take();
    return search->Found();
}

/// Whether no row can match, told from the loaded bytes alone: every NewLine is its OldLine,
/// and the old text store, which holds every OldLine, lacks a byte every match holds.
bool NoRowCanMatch(const TLineList& list, const TPattern& pattern) {
    const int required = pattern.RequiredByte();
    if (required < 0 || list.ChangedCount() != 0) return false;
    const TVirtualBuffer& store = list.OldTextStore();
    return !HoldsByte({store.Data(), store.Size()}, static_cast<char>(required));
}

/// The first of the rows [from, to), which stand in order in the loaded text, whose OldLine
/// ends after `p`; one of them does.
std::uint32_t FirstRowEndingAfter(const TLineList& list, std::uint32_t from, std::uint32_t to,
                                  const char* p) {
    while (from < to) {
        const std::uint32_t middle = from + (to - from) / 2;
        const std::string_view text = list.OldLineAt(middle);
        if (text.data() + text.size() <= p) {
            from = middle + 1;
        } else {
            to = middle;
        }
    }
    return from;
}

/// Marks in `found` the rows in [start, end) whose NewLine `matcher` matches, in order.
void MarkMatchingRows(const TLineList& list, TPatternMatcher& matcher, std::uint32_t start,
                      std::uint32_t end, std::vector<char>& found) {
    const int required = matcher.RequiredByte();
    if (required >= 0 && list.ChangedCount() == 0 && start < end) {
        // Rows that stand one after the other in the loaded text are searched as one stretch
        // of bytes for the byte every match holds: only rows that hold it are read as rows.
        bool inOrder = true;
        const char* last = list.OldLineAt(start).data();
        for (std::uint32_t row = start; row < end; ++row) {
            const std::string_view text = list.OldLineAt(row);
            inOrder = inOrder && text.data() >= last;
            last = text.data() + text.size();
        }
        if (inOrder) {
            const char* p = list.OldLineAt(start).data();
            std::uint32_t next = start;
            while ((p = static_cast<const char*>(
                        std::memchr(p, required, static_cast<std::size_t>(last - p)))) != nullptr) {
                next = FirstRowEndingAfter(list, next, end, p);
                const std::string_view text = list.OldLineAt(next);
                if (p >= text.data()) {  // else between two rows: a line end
                    found[next] = matcher.Matches(text, next) ? 1 : 0;
                    if (++next == end) break;
                }
                p = list.OldLineAt(next).data();
            }
            return;
        }
    }
    // The rows whose first byte may start a match first, with no call and few branches, so
    // that the memory of many rows is read at once; then those rows.
    for (std::uint32_t row = start; row < end; ++row) {
        found[row] = matcher.MayStart(list.NewLineAt(row)) ? 1 : 0;
    }
    for (std::uint32_t row = start; row < end; ++row) {
        if (found[row] != 0) found[row] = matcher.Matches(list.NewLineAt(row), row) ? 1 : 0;
    }
}

/// One byte per row: 1 where the pattern matches the row's NewLine.
std::vector<char> RowsMatchingPattern(TLineList& list, const TPattern& pattern) {
    const std::uint32_t rows = list.LineCount();
    std::vector<char> found(rows, 0);
    std::atomic<bool> stop{false};
    // Each half ends at its first row that fails. The first half's failure is the earlier
    // one, so the second half gives up once the first has failed, never the other way round.
    const auto mark = [&](std::uint32_t from, std::uint32_t to, bool first) {
        TPatternMatcher matcher(pattern);
        for (std::uint32_t start = from; start < to;) {
            if (first) {
                list.CheckIn(start, to);
            } else if (stop.load(std::memory_order_relaxed)) {
                return;
            }
            const std::uint32_t end = std::min(to, (start / kRowsPerCheckIn + 1) * kRowsPerCheckIn);
            MarkMatchingRows(list, matcher, start, end, found);
            start = end;
        }
    };
    const std::uint32_t half = rows < kRowsForTwoThreads ? rows : rows / 2;
    std::future<void> secondHalf;
    if (half < rows) {
        try {
            secondHalf = std::async(std::launch::async, [&] { mark(half, rows, false); });
        } catch (const std::system_error&) {
            // No second thread: this one matches both halves.
        }
    }
    try {
        mark(0, half, true);
        if (!secondHalf.valid() && half < rows) mark(half, rows, true);
    } catch (...) {
        stop = true;  // a stop, or a failure before any of the second half's rows
        if (secondHalf.valid()) secondHalf.wait();
        throw;
    }
    if (secondHalf.valid()) secondHalf.get();
    return found;
}

/// Removes, in one step, the rows whose NewLine the match finds (`keep`: does not find).
void RemoveRows(TLineList& list, const TLineMatch& match, bool keep) {
    if (match.text.empty() || list.LineCount() == 0) return;
    const TUpdateGuard step(list);
    const auto removeWhere = [&list, keep](auto&& found) {
        list.RemoveLinesIf([&](std::uint32_t row) { return found(row) != keep; });
    };
    if (match.kind == TLineMatchKind::Pattern) {
        const TPattern pattern(match.text, match.letterCase, list.Encoding());
        if (NoRowCanMatch(list, pattern)) {
            // Every row goes (keep) or stays, in one stretch.
            const std::uint32_t rows = list.LineCount();
            if (keep) list.RemoveLinesIf([rows](std::uint32_t) { return TRowRun{true, rows}; });
            return;
        }
        const std::vector<char> found = RowsMatchingPattern(list, pattern);
        // Rows go or stay in stretches: each is found at the speed of memchr.
        list.RemoveLinesIf([&found, keep](std::uint32_t row) {
            const char* const here = found.data() + row;
            const auto* next =
                static_cast<const char*>(std::memchr(here, *here ^ 1, found.size() - row));
            const std::size_t rows = next == nullptr ? found.size() - row : next - here;
            return TRowRun{(*here != 0) != keep, static_cast<std::uint32_t>(rows)};
        });
    } else if (match.letterCase == TLetterCase::Ignore) {
        // The find bar's search: letter case ignored exactly as Replace ignores it.
        const TRowMatches found(list, TSearchColumn::NewLine, match.text);
        removeWhere([&found](std::uint32_t row) { return found.Matches(row); });
    } else {
        const TExactReplacer finder(match.text, {});
        removeWhere([&](std::uint32_t row) { return finder.OccursIn(list.NewLineAt(row)); });
    }
}

}  // namespace

void KeepMatchingLines(TLineList& list, const TLineMatch& match) { RemoveRows(list, match, true); }

void RemoveMatchingLines(TLineList& list, const TLineMatch& match) {
    RemoveRows(list, match, false);
}

}  // namespace stravo
