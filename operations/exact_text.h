#pragma once

#include <string>
#include <string_view>

#include "document/text_sink.h"

namespace stravo {

/// Every exact occurrence of a text, byte for byte, replaced in many lines: left to right,
/// never overlapping, the inserted text never searched again. In UTF-8 an occurrence of
/// well-formed text starts and ends where characters' code points do.
class TExactReplacer {
  public:
    /// An empty `pattern` occurs nowhere.
    TExactReplacer(std::string_view pattern, std::string_view replacement);
    /// Throws TTextTooLarge for a result over kMaxTextBytes.
    void Apply(std::string_view s, TTextSink& out) const;
    /// Whether the pattern occurs in `s`.
    bool OccursIn(std::string_view s) const { return Find(s, 0) != std::string_view::npos; }

  private:
    std::size_t Find(std::string_view s, std::size_t from) const;

    std::string pattern_;
    std::string replacement_;
};

}  // namespace stravo
