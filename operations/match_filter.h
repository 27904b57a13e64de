#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace stravo {

/// A quick test of where a case-ignoring match may start, by two of its bytes: the first,
/// one of a few, and one a fixed distance after it, one of a few (the first byte of a later
/// character of the pattern). Every place a match starts passes; the matcher checks each
/// place that does. Comparing two bytes lets far fewer places through than the first alone.
class TMatchFilter {
  public:
    /// The most bytes each of the two places may be one of.
    static constexpr std::size_t kMaxBytes = 4;

    /// Lets no place through: not usable.
    TMatchFilter() = default;
    /// `first[b]`: a match may start with byte b; `anchor[b]`: the byte `distance` after the
    /// start of a match may be b. Usable when each holds 1 to kMaxBytes bytes.
    TMatchFilter(const std::array<bool, 256>& first, std::size_t distance,
                 const std::array<bool, 256>& anchor);

    bool Usable() const { return usable_; }
    /// The first place from `p` on that passes and whose byte `distance` after it is before
    /// `end`; `end` when there is none. Reads no byte at or past `end`.
    const char* Next(const char* p, const char* end) const;

    /// Calls `found(i)`, in order, for each of `texts` in which `matchesAt(texts[i], at)`
    /// holds for a place `at` that passes. The texts stand in this order in one buffer, each
    /// from the end of the one before on: the bytes between them are read, never matched.
    template <class MatchesAt, class Found>
    void ForEachText(std::span<const std::string_view> texts, MatchesAt&& matchesAt,
                     Found&& found) const {
        if (texts.empty()) return;
        const char* const end = texts.back().data() + texts.back().size();
        std::size_t i = 0;
        for (const char* p = Next(texts.front().data(), end); p != end; p = Next(p, end)) {
            const auto endsBefore = [p](std::string_view t) { return t.data() + t.size() <= p; };
            if (endsBefore(texts[i])) {  // places pass seldom: look the text up
                const std::span<const std::string_view> later = texts.subspan(i + 1);
                i += 1 + static_cast<std::size_t>(
                             std::partition_point(later.begin(), later.end(), endsBefore) -
                             later.begin());
            }
            if (p < texts[i].data()) {  // between two texts
                p = texts[i].data();
                continue;
            }
            if (!matchesAt(texts[i], static_cast<std::size_t>(p - texts[i].data()))) {
                ++p;
                continue;
            }
            found(i);
            if (++i == texts.size()) return;
            p = texts[i].data();
        }
    }

  private:
    bool usable_ = false;
    std::size_t distance_ = 0;
    std::array<bool, 256> first_{};
    std::array<bool, 256> anchor_{};
    // The same bytes for comparing sixteen places at once; unused places repeat the first.
    std::array<char, kMaxBytes> firstBytes_{};
    std::array<char, kMaxBytes> anchorBytes_{};
};

}  // namespace stravo
