#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/text_encoding.h"
#include "operations/lines_page.h"
#include "operations/new_line_duplicates.h"
#include "operations/pattern_engine.h"
#include "operations/placement.h"
#include "operations/sort_keys.h"
#include "operations/trim_lines.h"

// The words of the commands' arguments, both ways: a reader throws TCommandArgumentError
// naming the argument and its choices; a writer gives the word a reader takes back.

namespace stravo {

/// MODE: "prefix", "suffix" or "pos".
PlaceMode PlaceModeArgument(std::string_view word);
std::string_view PlaceModeWord(PlaceMode mode);
/// CASE: "ignore-case" or "match-case".
TLetterCase LetterCaseArgument(std::string_view word);
std::string_view LetterCaseWord(TLetterCase letterCase);
/// KIND of keep-lines and remove-lines: "text" or "regex".
TLineMatchKind MatchKindArgument(std::string_view word);
std::string_view MatchKindWord(TLineMatchKind kind);
/// ORDER: "text", "text-nocase", "natural", "numeric" or "language".
TSortOrder SortOrderArgument(std::string_view word);
std::string_view SortOrderWord(TSortOrder order);
/// DIRECTION: "ascending" or "descending"; true for descending.
bool DescendingArgument(std::string_view word);
std::string_view DirectionWord(bool descending);
/// ENDS of trim: "both", "leading" or "trailing".
TTrimEnds TrimEndsArgument(std::string_view word);
std::string_view TrimEndsWord(TTrimEnds ends);
/// KEEP of dedupe-new: "first", "last", "unique" or "adjacent".
TDuplicatesKept DuplicatesKeptArgument(std::string_view word);
std::string_view DuplicatesKeptWord(TDuplicatesKept kept);
/// CASE and BLANKS of dedupe-new: "ignore-case"/"match-case", "ignore-blanks"/"keep-blanks".
TDuplicateMatch DuplicateMatchArguments(std::string_view caseWord, std::string_view blanksWord);
std::string_view DuplicateCaseWord(const TDuplicateMatch& match);
std::string_view DuplicateBlanksWord(const TDuplicateMatch& match);
/// ENCODING of convert: "utf-8" or "windows-1252".
TTextEncoding EncodingArgument(std::string_view word);
std::string_view EncodingWord(TTextEncoding encoding);
/// SEED of shuffle, and ROW of edit-row: a whole number from 0.
std::uint64_t WholeNumberArgument(std::string_view name, std::string_view word);

/// Throws TCommandArgumentError, with the number field's own words, for a text that is no
/// whole number as a number field reads it.
void CheckNumberField(std::string_view text);
/// Throws TCommandArgumentError with the engine's reason for a pattern (with its
/// replacement, where one is given) that does not compile in the encoding its bytes fit.
void CheckPattern(std::string_view pattern, std::optional<std::string_view> replacement,
                  TLetterCase letterCase);

}  // namespace stravo
