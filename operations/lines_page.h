#pragma once

#include <cstdint>
#include <string_view>

#include "document/line_list.h"
#include "operations/pattern_engine.h"

namespace stravo {

/// How the page "Lines" reads its field: a text that a row contains, or a regular
/// expression that matches somewhere in it.
enum class TLineMatchKind : std::uint8_t { Text, Pattern };

/// What the page "Lines" looks for in each row's NewLine. An empty text or pattern looks
/// for nothing: the commands then change no row.
struct TLineMatch {
    TLineMatchKind kind = TLineMatchKind::Text;
    std::string_view text;
    TLetterCase letterCase = TLetterCase::Ignore;
};

/// "Keep Matching Lines": removes, as one step, every row whose NewLine the match does not
/// find. Throws TPatternError for a pattern that cannot be used and TPatternRowError for the
/// first row that fails; either way no row changes.
void KeepMatchingLines(TLineList& list, const TLineMatch& match);
/// "Remove Matching Lines": removes, as one step, every row whose NewLine the match finds.
void RemoveMatchingLines(TLineList& list, const TLineMatch& match);

}  // namespace stravo
