#pragma once

#include <string_view>

#include "operations/pattern_engine.h"

namespace stravo {

class TLineList;

/// The first set field's text at start: ) . + ' ! " / / /
inline constexpr std::string_view DefaultSet1 = ").+'!\"///";
/// The second set field's text at start; it ends with a space, two low lines and a space.
inline constexpr std::string_view DefaultSet2 = ".-~:,[]{}-+-@#$%^&*(!`|<>?/ __ ";
/// The second replacement field's text at start (the first one starts empty).
inline constexpr std::string_view DefaultSet2Replacement = "-";

/// Replaces every occurrence of `match` in every NewLine, letter case ignored.
void ReplaceText(TLineList& list, std::string_view match, std::string_view replacement);
/// Replaces every exact occurrence of `match`, byte for byte, in every NewLine.
void ReplaceTextMatchingCase(TLineList& list, std::string_view match, std::string_view replacement);
/// Replaces every match of the regular expression `pattern` in every NewLine by
/// `replacement`, with its groups. Throws TPatternError for either text and
/// TPatternRowError for the first row that fails; either way no row changes.
void ReplacePattern(TLineList& list, std::string_view pattern, std::string_view replacement,
                    TLetterCase letterCase);
/// Replaces every byte of `set` in every NewLine, one set byte after the other.
void ReplaceCharSet(TLineList& list, std::string_view set, std::string_view replacement);

}  // namespace stravo
