#pragma once

// What a character-set replacement makes of one character. The replacement runs one pass
// per character of the set, each pass replacing, in the text the passes before it left,
// every character that matches its own by the replacement. A character of the line that
// pass i replaces therefore comes out as pass i's expansion: the replacement as the passes
// after i leave it. Expansions can grow exponentially with the set, so their sizes are
// known before any is written, and the ones too large to keep are written straight from
// the passes into the result.
#include <cstdint>
#include <string>
#include <vector>

#include "document/text_sink.h"

namespace stravo {

class TSetExpansion {
  public:
    static constexpr std::int32_t kNone = -1;
    /// Sizes stop growing here, far beyond any text's.
    static constexpr std::uint64_t kSizeCeiling = std::uint64_t{1} << 62;
    /// All expansions together are kept when they take at most this many bytes.
    static constexpr std::uint64_t kKeptBudget = std::uint64_t{4} << 20;

    /// `setKeys[i]` is the key of pass i's character, and `replacementKeys[r]` and
    /// `replacementBytes[r]` those of the replacement's r-th; two characters match when
    /// their keys are equal. Keys are below `keyCount`.
    TSetExpansion(const std::vector<std::uint32_t>& setKeys,
                  std::vector<std::uint32_t> replacementKeys,
                  std::vector<std::string> replacementBytes, std::uint32_t keyCount,
                  std::uint64_t keptBudget = kKeptBudget);

    /// The pass that replaces a character of the line with key `key`, or kNone.
    std::int32_t FirstPass(std::uint32_t key) const { return firstPass_[key]; }
    /// The bytes of pass `pass`'s expansion, at most kSizeCeiling.
    std::uint64_t Size(std::int32_t pass) const { return size_[static_cast<std::size_t>(pass)]; }
    /// Appends pass `pass`'s expansion to `out`.
    void Append(std::int32_t pass, TTextSink& out) const;
    /// Every expansion, when they were small enough to keep; else empty.
    const std::vector<std::string>& Kept() const { return kept_; }

  private:
    /// The first pass after `pass` whose character has key `key`, or kNone.
    std::int32_t NextPass(std::uint32_t key, std::int32_t pass) const;

    std::vector<std::uint32_t> replacementKeys_;
    std::vector<std::string> replacementBytes_;
    std::vector<std::vector<std::int32_t>> passesOfKey_;  // per key, its passes in order
    std::vector<std::int32_t> firstPass_;                 // per key
    std::vector<std::uint64_t> size_;                     // per pass
    std::vector<std::string> kept_;                       // per pass, or none
};

}  // namespace stravo
