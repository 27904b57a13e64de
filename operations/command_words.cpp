/*
 * Translates between the words of command arguments and the values the operations take. One
 * constant table per argument serves both directions: ReadWord looks a word up for the reader
 * functions and WordOf looks a value up for the writers, so the two cannot drift apart. Numbers
 * and patterns have no table; they are parsed or compiled here to find out whether they are
 * acceptable. Bad input leaves as TCommandArgumentError, whichever check finds it.
 */
#include "operations/command_words.h"

#include <array>
#include <charconv>
#include <utility>

#include "operations/command_table.h"
#include "operations/number_field.h"

namespace stravo {
namespace {

template <class T, std::size_t N>
using TWords = std::array<std::pair<std::string_view, T>, N>;

/// The value of `word` in `words`; else an error naming the argument and its choices.
template <class T, std::size_t N>
T ReadWord(const TWords<T, N>& words, std::string_view word, std::string_view lead) {
    // The comparison is exact, so "Prefix" or "prefix " is not taken for "prefix".
    for (const auto& [name, value] : words) {
        if (name == word) return value;
    }
    std::string choices;
    for (std::size_t i = 0; i < N; ++i) {
        // The last choice is joined with " or ", the ones before it with commas: a wrong MODE "x"
        // reads "MODE must be prefix, suffix or pos, not 'x'".
        if (i != 0) choices += i + 1 == N ? " or " : ", ";
        choices += words[i].first;
    }
    throw TCommandArgumentError(std::string(lead) + choices + ", not '" + std::string(word) + "'");
}

// The reverse of ReadWord, but without an error: a value that has no entry yields the table's
// first word. A new enumerator therefore needs its entry here, or it would be written as another
// value's word.
template <class T, std::size_t N>
std::string_view WordOf(const TWords<T, N>& words, T value) {
    for (const auto& [name, v] : words) {
        if (v == value) return name;
    }
    return words[0].first;
}

// The order of the entries matters in each of these tables: it is the order in which an error
// lists the choices, and the first entry is what WordOf falls back to.
constexpr TWords<PlaceMode, 3> kPlaceModes{
    {{"prefix", PlaceMode::Prefix}, {"suffix", PlaceMode::Suffix}, {"pos", PlaceMode::AtPosition}}};
constexpr TWords<TLetterCase, 2> kLetterCases{
    {{"ignore-case", TLetterCase::Ignore}, {"match-case", TLetterCase::Match}}};
constexpr TWords<TLineMatchKind, 2> kMatchKinds{
    {{"text", TLineMatchKind::Text}, {"regex", TLineMatchKind::Pattern}}};
constexpr TWords<TSortOrder, 5> kSortOrders{{{"text", TSortOrder::Text},
                                             {"text-nocase", TSortOrder::TextIgnoreCase},
                                             {"natural", TSortOrder::Natural},
                                             {"numeric", TSortOrder::Numeric},
                                             {"language", TSortOrder::Language}}};
// The flag means descending, so "ascending" stands for false.
constexpr TWords<bool, 2> kDirections{{{"ascending", false}, {"descending", true}}};
constexpr TWords<TTrimEnds, 3> kTrimEnds{{{"both", TTrimEnds::Both},
                                          {"leading", TTrimEnds::Leading},
                                          {"trailing", TTrimEnds::Trailing}}};
constexpr TWords<TDuplicatesKept, 4> kKept{{{"first", TDuplicatesKept::First},
                                            {"last", TDuplicatesKept::Last},
                                            {"unique", TDuplicatesKept::Unique},
                                            {"adjacent", TDuplicatesKept::Adjacent}}};
// The flag means that blanks are ignored, so here the first word stands for true.
constexpr TWords<bool, 2> kBlanks{{{"ignore-blanks", true}, {"keep-blanks", false}}};
constexpr TWords<TTextEncoding, 2> kEncodings{
    {{"utf-8", TTextEncoding::Utf8}, {"windows-1252", TTextEncoding::Windows1252}}};

}  // namespace

PlaceMode PlaceModeArgument(std::string_view word) {
    return ReadWord(kPlaceModes, word, "MODE must be ");
}
std::string_view PlaceModeWord(PlaceMode mode) { return WordOf(kPlaceModes, mode); }

TLetterCase LetterCaseArgument(std::string_view word) {
    return ReadWord(kLetterCases, word, "CASE is ");
}
std::string_view LetterCaseWord(TLetterCase letterCase) { return WordOf(kLetterCases, letterCase); }

TLineMatchKind MatchKindArgument(std::string_view word) {
    return ReadWord(kMatchKinds, word, "KIND is ");
}
std::string_view MatchKindWord(TLineMatchKind kind) { return WordOf(kMatchKinds, kind); }

TSortOrder SortOrderArgument(std::string_view word) {
    return ReadWord(kSortOrders, word, "ORDER is ");
}
std::string_view SortOrderWord(TSortOrder order) { return WordOf(kSortOrders, order); }

bool DescendingArgument(std::string_view word) {
    return ReadWord(kDirections, word, "DIRECTION is ");
}
std::string_view DirectionWord(bool descending) { return WordOf(kDirections, descending); }

TTrimEnds TrimEndsArgument(std::string_view word) { return ReadWord(kTrimEnds, word, "ENDS is "); }
std::string_view TrimEndsWord(TTrimEnds ends) { return WordOf(kTrimEnds, ends); }

TDuplicatesKept DuplicatesKeptArgument(std::string_view word) {
    return ReadWord(kKept, word, "KEEP is ");
}
std::string_view DuplicatesKeptWord(TDuplicatesKept kept) { return WordOf(kKept, kept); }

// The case word is read first, so when both words are wrong the error is about CASE.
TDuplicateMatch DuplicateMatchArguments(std::string_view caseWord, std::string_view blanksWord) {
    TDuplicateMatch match;
    match.ignoreCase = LetterCaseArgument(caseWord) == TLetterCase::Ignore;
    match.ignoreBlanks = ReadWord(kBlanks, blanksWord, "BLANKS is ");
    return match;
}
std::string_view DuplicateCaseWord(const TDuplicateMatch& match) {
    return LetterCaseWord(match.ignoreCase ? TLetterCase::Ignore : TLetterCase::Match);
}
std::string_view DuplicateBlanksWord(const TDuplicateMatch& match) {
    return WordOf(kBlanks, match.ignoreBlanks);
}

TTextEncoding EncodingArgument(std::string_view word) {
    return ReadWord(kEncodings, word, "ENCODING is ");
}
std::string_view EncodingWord(TTextEncoding encoding) { return WordOf(kEncodings, encoding); }

// Takes decimal digits alone, up to the largest 64-bit value. `name` only serves to begin the
// error message, so that several arguments can share this reader.
std::uint64_t WholeNumberArgument(std::string_view name, std::string_view word) {
    std::uint64_t value = 0;
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, value);
    // from_chars skips no blanks and takes no plus sign, and for an unsigned value no minus sign
    // either. It stops quietly at the first character that is no digit: "12a" gives 12 without an
    // error, and only `at != end` rejects it. A number too large for 64 bits comes back as an
    // error code.
    if (word.empty() || error != std::errc() || at != end) {
        throw TCommandArgumentError(std::string(name) + " is a whole number from 0, not '" +
                                    std::string(word) + "'");
    }
    return value;
}

// The number itself is dropped; the call is made for the exception it may throw, which is turned
// into the type that callers of the argument checks expect.
void CheckNumberField(std::string_view text) {
    try {
        ReadNumberField(text);
    } catch (const TConvertError& e) {
        throw TCommandArgumentError(e.what());
    }
}

void CheckPattern(std::string_view pattern, std::optional<std::string_view> replacement,
                  TLetterCase letterCase) {
    // The encoding is the file's, not known yet: bytes that are no UTF-8 are Windows-1252
    // characters, the only encoding that takes any byte.
    const bool utf8 = IsWellFormedUtf8(pattern) && (!replacement || IsWellFormedUtf8(*replacement));
    // One encoding serves both texts, so a replacement that is not UTF-8 moves a well-formed
    // pattern to Windows-1252 as well.
    const TTextEncoding encoding = utf8 ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
    // The compiled patterns are thrown away at once; constructing them is the whole check. The
    // replacement takes part when there is one, so that an error in it is reported too.
    try {
        if (replacement) {
            const TPattern compiled(pattern, *replacement, letterCase, encoding);
        } else {
            const TPattern compiled(pattern, letterCase, encoding);
        }
    } catch (const TPatternError& e) {
        throw TCommandArgumentError(e.what());
    }
}

}  // namespace stravo
