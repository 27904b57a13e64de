// Which lines are common comes from an O(NP) comparison; lines that appear on one side only
// cannot be common and are set aside first, so that a recipe that rewrites every line costs
// no more than one that rewrites a few.
#include "batch/unified_diff.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <unordered_set>
#include <vector>

namespace stravo::batch {
namespace {

constexpr std::size_t kContext = 3;

/// The lines of a text, each with its LF where it has one.
std::vector<std::string_view> SplitAtLf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lines;
}

/// Marks the lines of `a` and `b` that the shortest edit from one to the other keeps.
void MarkCommon(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                std::vector<bool>& keptA, std::vector<bool>& keptB) {
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    keptA.assign(a.size(), false);
    keptB.assign(b.size(), false);
    for (std::size_t i = 0; i < head; ++i) keptA[i] = keptB[i] = true;
    for (std::size_t i = 0; i < tail; ++i) keptA[a.size() - 1 - i] = keptB[b.size() - 1 - i] = true;
    // The lines between that the other side also has, with where they stand.
    const auto middle = [&](const std::vector<std::string_view>& side) {
        const auto from = side.begin() + static_cast<std::ptrdiff_t>(head);
        const auto to = side.end() - static_cast<std::ptrdiff_t>(tail);
        return std::unordered_set<std::string_view>(from, to);
    };
    const std::unordered_set<std::string_view> inA = middle(a);
    const std::unordered_set<std::string_view> inB = middle(b);
    std::vector<std::string_view> shared[2];
    std::vector<std::size_t> at[2];
    for (std::size_t i = head; i < a.size() - tail; ++i) {
        if (inB.contains(a[i])) {
            shared[0].push_back(a[i]);
            at[0].push_back(i);
        }
    }
    for (std::size_t i = head; i < b.size() - tail; ++i) {
        if (inA.contains(b[i])) {
            shared[1].push_back(b[i]);
            at[1].push_back(i);
        }
    }
    if (shared[0].empty() || shared[1].empty()) return;
    dtl::Diff<std::string_view> diff(shared[0], shared[1]);
    diff.enableHuge();
    diff.compose();
    for (const auto& [line, info] : diff.getSes().getSequence()) {
        if (info.type != dtl::SES_COMMON) continue;
        keptA[at[0][static_cast<std::size_t>(info.beforeIdx - 1)]] = true;
        keptB[at[1][static_cast<std::size_t>(info.afterIdx - 1)]] = true;
    }
}

/// One run of lines of each side that are not kept: `a` lines from `fromA`, `b` from `fromB`.
struct TChange {
    std::size_t fromA, a, fromB, b;
};

std::vector<TChange> Changes(const std::vector<bool>& keptA, const std::vector<bool>& keptB) {
    std::vector<TChange> changes;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < keptA.size() || j < keptB.size()) {
        TChange change{i, 0, j, 0};
        while (i < keptA.size() && !keptA[i]) ++i, ++change.a;
        while (j < keptB.size() && !keptB[j]) ++j, ++change.b;
        if (change.a + change.b > 0) {
            changes.push_back(change);
        } else {
            ++i, ++j;  // a kept line on both sides
        }
    }
    return changes;
}

/// "first,count" of a range as the hunk header gives it: a range of one line is its number
/// alone, an empty range the number of the line before it.
std::string Range(std::size_t from, std::size_t count) {
    if (count == 0) return std::to_string(from) + ",0";
    if (count == 1) return std::to_string(from + 1);
    return std::to_string(from + 1) + ',' + std::to_string(count);
}

void AddLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string UnifiedDiff(const TDiffSide& from, const TDiffSide& to) {
    if (from.bytes == to.bytes) return {};
    const std::vector<std::string_view> a = SplitAtLf(from.bytes);
    const std::vector<std::string_view> b = SplitAtLf(to.bytes);
    std::vector<bool> keptA;
    std::vector<bool> keptB;
    MarkCommon(a, b, keptA, keptB);
    const std::vector<TChange> changes = Changes(keptA, keptB);
    std::string out = "--- " + from.label + "\n+++ " + to.label + '\n';
    for (std::size_t first = 0; first < changes.size();) {
        // Changes less than twice the context apart share a hunk.
        std::size_t last = first;
        while (last + 1 < changes.size() &&
               changes[last + 1].fromA - (changes[last].fromA + changes[last].a) <= 2 * kContext) {
            ++last;
        }
        const std::size_t startA = changes[first].fromA - std::min(kContext, changes[first].fromA);
        const std::size_t startB = changes[first].fromB - (changes[first].fromA - startA);
        const std::size_t endA =
            std::min(a.size(), changes[last].fromA + changes[last].a + kContext);
        const std::size_t endB = changes[last].fromB + changes[last].b +
                                 (endA - (changes[last].fromA + changes[last].a));
        out +=
            "@@ -" + Range(startA, endA - startA) + " +" + Range(startB, endB - startB) + " @@\n";
        std::size_t i = startA;
        for (std::size_t k = first; k <= last; ++k) {
            for (; i < changes[k].fromA; ++i) AddLine(out, ' ', a[i]);
            for (std::size_t n = 0; n < changes[k].a; ++n) AddLine(out, '-', a[i++]);
            for (std::size_t n = 0; n < changes[k].b; ++n) {
                AddLine(out, '+', b[changes[k].fromB + n]);
            }
        }
        for (; i < endA; ++i) AddLine(out, ' ', a[i]);
        first = last + 1;
    }
    return out;
}

std::string DiffLabel(const std::string& name, long long seconds, long nanoseconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&time, &local);
    char stamp[64];
    const std::size_t size = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char zone[16];
    std::strftime(zone, sizeof zone, "%z", &local);
    char nanos[16];
    std::snprintf(nanos, sizeof nanos, ".%09ld ", nanoseconds);
    return name + '\t' + std::string(stamp, size) + nanos + zone;
}

}  // namespace stravo::batch
