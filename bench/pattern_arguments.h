#pragma once

#include <string>

#include "operations/lines_page.h"
#include "operations/pattern_engine.h"

namespace stravo::bench {

/// The CASE argument of a pattern command: "ignore-case" or "match-case".
inline TLetterCase LetterCaseArgument(const std::string& word) {
    if (word == "ignore-case") return TLetterCase::Ignore;
    if (word == "match-case") return TLetterCase::Match;
    throw TPatternFailure("CASE is ignore-case or match-case, not '" + word + "'");
}

/// The KIND argument of keep-lines and remove-lines: "text" or "regex".
inline TLineMatchKind MatchKindArgument(const std::string& word) {
    if (word == "text") return TLineMatchKind::Text;
    if (word == "regex") return TLineMatchKind::Pattern;
    throw TPatternFailure("KIND is text or regex, not '" + word + "'");
}

}  // namespace stravo::bench
