/*
 * Sorts, reverses and shuffles small and large row lists and compares the outcome with orders
 * worked out independently. Hand-written lists pin down what each order means. The large random
 * lists are checked against std::stable_sort, using TKeyOrder for the plain orders and an ICU
 * collator for the language order. Most tests fix the list's encoding, fill it, sort it, then read
 * back either the new column or the row numbers from SortedOrder. The random generators have fixed
 * seeds, so a failure comes back on the next run. Two tests drive the locale through the process
 * environment and unset the variables they used when they finish.
 */
#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "document/line_list.h"
#include "operations/lines_order.h"
#include "operations/number_field.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::FillSame;
using testing_rows::NewLines;
using Lines = std::vector<std::string>;

// Leaves the key at the default of TSortRequest; a test that sorts by a field sets request.key on
// the result.
TSortRequest Request(TSortOrder order, bool descending = false) {
    TSortRequest request;
    request.order = order;
    request.descending = descending;
    return request;
}

// Encoding detection is switched off before the rows go in, so the order is judged in the encoding
// the caller names and not in one derived from the bytes. The result is the new column alone;
// tests that care about the old texts build their own list.
Lines Sorted(const Lines& lines, const TSortRequest& request,
             TTextEncoding encoding = TTextEncoding::Utf8) {
    TLineList list;
    list.SetDetectsEncoding(false);
    list.SetEncoding(encoding);
    FillSame(list, lines);
    SortLines(list, request);
    return NewLines(list);
}

// One input and its expected ascending result. Rows with equal keys must stand in `ascending` in
// the same order as in `lines`, because the sort is expected to be stable and the descending
// expectation is derived from this list. `name` becomes part of the test's name, so it has to be
// unique and made of letters, digits and underscores.
struct TOrderCase {
    const char* name;
    TSortOrder order;
    TTextEncoding encoding;
    Lines lines;
    Lines ascending;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// TOrderCase. Printing the name keeps the raw row bytes, some of them not valid UTF-8, out of the
// test output.
void PrintTo(const TOrderCase& c, std::ostream* out) { *out << c.name; }

class SortOrderTest : public testing::TestWithParam<TOrderCase> {};

// Descending is the ascending result reversed, except that rows with equal keys keep their
// order: the cases mark such rows with a tail the key does not see (sort-field 1 at «|»).
TEST_P(SortOrderTest, SortsBothWays) {
    const TOrderCase& c = GetParam();
    TSortRequest request = Request(c.order);
    // With this key "a|1" and "a|2" both sort as "a", while the tail still tells the two rows
    // apart in the result. A row without "|" is its own key.
    request.key = ReadSortKey("1", "|");
    EXPECT_EQ(Sorted(c.lines, request, c.encoding), c.ascending);
    request.descending = true;
    // A plain reversal also flips the rows that tie, which a stable descending sort must not do,
    // so the loop below turns each tied run round once more. For example, "a|1", "a|2", "ab"
    // reverses to "ab", "a|2", "a|1", and the run of "a" keys then becomes "a|1", "a|2" again.
    Lines descending = c.ascending;
    std::reverse(descending.begin(), descending.end());
    // Runs of equal keys back in their own order.
    for (auto run = descending.begin(); run != descending.end();) {
        // When there is no "|", find returns npos and substr takes the whole row, which matches
        // what the sort key gives for such a row.
        const auto keyOf = [&](const std::string& s) { return s.substr(0, s.find('|')); };
        // The search starts at `run` itself, whose key equals its own, so `end` lies at least one
        // row further on and the loop moves forward. Equality is asked of TKeyOrder and not of the
        // bytes, since "A" and "a" tie when case is ignored and "3.5" ties with "3.50" as a
        // number.
        auto end = std::find_if(run, descending.end(), [&](const std::string& s) {
            TKeyOrder keys(c.order, c.encoding);
            return keys.Compare(keyOf(s), keyOf(*run)) != 0;
        });
        std::reverse(run, end);
        run = end;
    }
    EXPECT_EQ(Sorted(c.lines, request, c.encoding), descending);
}

// Written as byte escapes so that the tests do not depend on the encoding the compiler assumes for
// the source.
const std::string kUpperE = "\xC3\x89";      // É in UTF-8
const std::string kLowerE = "\xC3\xA9";      // é
const std::string kSharpS = "\xC3\x9F";      // ß
const std::string kFinalSigma = "\xCF\x82";  // ς folds to σ
const std::string kSigma = "\xCF\x83";

// Some expectations are easy to misread. Ignoring case, "_" comes before "A" in UTF-8, where
// letters compare as lower case, but after "B" in Windows-1252, where they compare as upper case.
// Natural order ranks 300 ones above 255 nines, since the longer number is larger. Numeric keys
// with no number precede even negative ones, and 1.0000000000000001 must stay above 1 although
// both round to the same double. Literals such as "\xE9" "10" are split because a hex escape would
// otherwise swallow the digits after it.
INSTANTIATE_TEST_SUITE_P(
    Orders, SortOrderTest,
    testing::Values(
        TOrderCase{"TextIsCodePointOrder",
                   TSortOrder::Text,
                   TTextEncoding::Utf8,
                   {"b", "a|1", "B", "\xF0\x9F\x98\x80", kLowerE, "a|2", "", "\xFF", "ab"},
                   {"", "B", "a|1", "a|2", "ab", "b", kLowerE, "\xF0\x9F\x98\x80", "\xFF"}},
        TOrderCase{"TextIsByteOrderInWindows1252",
                   TSortOrder::Text,
                   TTextEncoding::Windows1252,
                   {"\xE9", "z", "\x80", "Z"},
                   {"Z", "z", "\x80", "\xE9"}},
        TOrderCase{"IgnoreCaseFoldsSimply",
                   TSortOrder::TextIgnoreCase,
                   TTextEncoding::Utf8,
                   {"b", "A|1", kUpperE, "a|2", "_", kLowerE + "|3", "B", kFinalSigma, kSigma,
                    kSharpS, "ss"},
                   {"_", "A|1", "a|2", "b", "B", "ss", kSharpS, kUpperE, kLowerE + "|3",
                    kFinalSigma, kSigma}},
        TOrderCase{"IgnoreCaseKeepsStrayBytesAboveCharacters",
                   TSortOrder::TextIgnoreCase,
                   TTextEncoding::Utf8,
                   {"a\x80", "a\xF4\x8F\xBF\xBF", "a\xFF", "A"},
                   {"A", "a\xF4\x8F\xBF\xBF", "a\x80", "a\xFF"}},
        TOrderCase{"IgnoreCaseUsesTheCodePagesUpperCase",
                   TSortOrder::TextIgnoreCase,
                   TTextEncoding::Windows1252,
                   {"\xE9", "_", "a", "\xC9|x", "\xFF", "\x9F|y", "\xDF", "B"},
                   {"a", "B", "_", "\xFF", "\x9F|y", "\xE9", "\xC9|x", "\xDF"}},
        TOrderCase{"NaturalComparesNumbersByValue",
                   TSortOrder::Natural,
                   TTextEncoding::Utf8,
                   {"B1", "a10", "a2", "file10", "file2", "file1", "x", "", "10", "9"},
                   {"", "9", "10", "a2", "a10", "B1", "file1", "file2", "file10", "x"}},
        TOrderCase{"NaturalLeadingZerosAndLongNumbers",
                   TSortOrder::Natural,
                   TTextEncoding::Utf8,
                   {"a010", "a9", "a01|1", "a1|2", "a123456789012345678901",
                    "a123456789012345678900", "a99999999999999999999", "a0"},
                   {"a0", "a01|1", "a1|2", "a9", "a010", "a99999999999999999999",
                    "a123456789012345678900", "a123456789012345678901"}},
        TOrderCase{"NaturalNumbersOfHundredsOfDigits",
                   TSortOrder::Natural,
                   TTextEncoding::Utf8,
                   {"a" + std::string(300, '1'), "a" + std::string(255, '9'),
                    "a" + std::string(254, '9') + "b", "a" + std::string(254, '9'), "a0", "a1"},
                   {"a0", "a1", "a" + std::string(254, '9'), "a" + std::string(254, '9') + "b",
                    "a" + std::string(255, '9'), "a" + std::string(300, '1')}},
        TOrderCase{"NaturalNumbersAmongOtherCharacters",
                   TSortOrder::Natural,
                   TTextEncoding::Utf8,
                   {"a-1", "a 1", "a1b", "a1", "a1a", "a:", "a/"},
                   {"a 1", "a-1", "a/", "a1", "a1a", "a1b", "a:"}},
        TOrderCase{"NaturalInWindows1252",
                   TSortOrder::Natural,
                   TTextEncoding::Windows1252,
                   {"\xE9"
                    "10",
                    "\xC9"
                    "9",
                    "e2"},
                   {"e2",
                    "\xC9"
                    "9",
                    "\xE9"
                    "10"}},
        TOrderCase{"NumericSignsDecimalsAndBlanks",
                   TSortOrder::Numeric,
                   TTextEncoding::Utf8,
                   {"10", "-2", "  3.5", "\t-0.5x", "+4", "3.50|same", ".25", "-.75", "7."},
                   {"-2", "-.75", "\t-0.5x", ".25", "  3.5", "3.50|same", "+4", "7.", "10"}},
        TOrderCase{"NumericKeysWithoutANumberComeFirst",
                   TSortOrder::Numeric,
                   TTextEncoding::Utf8,
                   {"5", "abc", "-1", "", "-", ".", "x9", "0"},
                   {"abc", "", "-", ".", "x9", "-1", "0", "5"}},
        TOrderCase{"NumericZeroAndNumbersBeyondDoubles",
                   TSortOrder::Numeric,
                   TTextEncoding::Utf8,
                   {"0", "-0|b", "0.0|c", "100000000000000000001", "100000000000000000000",
                    "-100000000000000000001", "-100000000000000000000", "1e5",
                    "0.00000000000000000000000000001"},
                   {"-100000000000000000001", "-100000000000000000000", "0", "-0|b", "0.0|c",
                    "0.00000000000000000000000000001", "1e5", "100000000000000000000",
                    "100000000000000000001"}},
        TOrderCase{"NumericBeyondTheDigitsOfADouble",
                   TSortOrder::Numeric,
                   TTextEncoding::Utf8,
                   {"1.000000000000001", "1", "1.0000000000000001", "0.9999999999999999",
                    "1.00000000000000010|same"},
                   {"0.9999999999999999", "1", "1.0000000000000001", "1.00000000000000010|same",
                    "1.000000000000001"}},
        TOrderCase{"NumericPastTheRangeOfDoubles",
                   TSortOrder::Numeric,
                   TTextEncoding::Utf8,
                   {std::string(400, '9'), "1" + std::string(400, '0'), "5",
                    "-" + std::string(400, '9'), "0." + std::string(400, '0') + "1"},
                   {"-" + std::string(400, '9'), "0." + std::string(400, '0') + "1", "5",
                    std::string(400, '9'), "1" + std::string(400, '0')}}),
    [](const testing::TestParamInfo<TOrderCase>& param) { return std::string(param.param.name); });

// Fields count from 1, a separator may be longer than one character, and a backslash followed by
// "t" stands for a tab. A field past the end of the line gives an empty key instead of an error,
// just as the empty field between two adjacent separators does.
TEST(SortKeys, FieldsBySeparator) {
    struct Case {
        const char* field;
        const char* separator;
        const char* line;
        const char* key;
    };
    for (const Case& c :
         {Case{"2", ",", "a,b,c", "b"}, Case{"3", ",", "a,b,c", "c"}, Case{"4", ",", "a,b,c", ""},
          Case{"1", ",", "a,b,c", "a"}, Case{"2", "\\t", "a\tb", "b"},
          Case{"2", "::", "a::b::c", "b"}, Case{"2", ",", "a,,c", ""}, Case{"1", ",", "", ""},
          Case{"2", ";", "abc", ""}}) {
        EXPECT_EQ(SortKeyOf(c.line, ReadSortKey(c.field, c.separator)), c.key)
            << c.field << " " << c.separator << " " << c.line;
    }
    // Bad input is refused when the key is read, before a row is touched: field 0 does not exist,
    // "x" is no number, and an empty separator cannot divide a line.
    EXPECT_THROW(ReadSortKey("0", ","), TConvertError);
    EXPECT_THROW(ReadSortKey("x", ","), TConvertError);
    EXPECT_THROW(ReadSortKey("1", ""), TConvertError);
}

TEST(SortLines, ByFieldWithMissingColumns) {
    TSortRequest request = Request(TSortOrder::Numeric);
    request.key = ReadSortKey("2", ",");
    // The second fields are 3, missing, 1, empty and 2. The missing and the empty one both hold no
    // number, so they come first and tie, which leaves "b" ahead of "d," as in the input.
    EXPECT_EQ(Sorted({"a,3", "b", "c,1", "d,", "e,2"}, request),
              (Lines{"b", "d,", "c,1", "e,2", "a,3"}));
}

// Old and new texts differ on purpose: the old column already stands in order, so a sort by the
// wrong column would leave the rows as they are. After the sort row 0 holds "a" with the old text
// "2", which shows that a row moves as a whole.
TEST(SortLines, SortsNewLinesAsOneStep) {
    TLineList list;
    list.AppendLine("1", "c");
    list.AppendLine("2", "a");
    list.AppendLine("3", "b");
    // Taken after the appends, so the test does not depend on how many undo steps they made.
    const std::size_t steps = list.UndoCount();
    SortLines(list, Request(TSortOrder::Text));
    EXPECT_EQ(NewLines(list), (Lines{"a", "b", "c"}));
    EXPECT_EQ(list.OldLineAt(0), "2");
    EXPECT_EQ(list.UndoCount(), steps + 1);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(NewLines(list), (Lines{"c", "a", "b"}));
}

TEST(ReverseAndShuffle, AreOneStepAndKeepEveryRow) {
    TLineList list;
    FillSame(list, {"1", "2", "3", "4", "5", "6"});
    const std::size_t steps = list.UndoCount();
    ReverseLines(list);
    EXPECT_EQ(NewLines(list), (Lines{"6", "5", "4", "3", "2", "1"}));
    ShuffleLines(list, 7);
    Lines shuffled = NewLines(list);
    // One step for the reversal and one for the shuffle. The rows are then put in order to show
    // that none was lost or doubled, as the shuffled order itself is not prescribed.
    EXPECT_EQ(list.UndoCount(), steps + 2);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (Lines{"1", "2", "3", "4", "5", "6"}));
    // The same seed, the same order.
    TLineList again;
    // This list starts in the reversed order, which is also what the Undo below brings back in
    // `list`. Both shuffles therefore begin with the same rows and the same seed, and must end
    // alike.
    FillSame(again, {"6", "5", "4", "3", "2", "1"});
    ShuffleLines(again, 7);
    ASSERT_TRUE(list.Undo());
    ShuffleLines(list, 7);
    EXPECT_EQ(NewLines(list), NewLines(again));
}

/// Random lines of digits, letters of both cases and a few other characters.
Lines RandomLines(std::mt19937& random, std::size_t count, TTextEncoding encoding) {
    // Both sets mix case pairs, digits, blanks and signs so that the orders have something to
    // disagree on. The UTF-8 set also has a lone 0xFF, which is not valid there; in the
    // Windows-1252 set 0xFF and 0x9F are the two cases of one letter.
    const std::vector<std::string> pieces =
        encoding == TTextEncoding::Utf8
            ? std::vector<std::string>{"a",     "B", "b",     "0",
                                       "1",     "9", "10",    " ",
                                       "-",     ".", kLowerE, kUpperE,
                                       kSharpS, "z", "Z",     "\xE2\x80\x94",
                                       "\xFF"}
            : std::vector<std::string>{"a", "B",    "b",    "0",    "1",    "9",    " ",   "-",
                                       ".", "\xE9", "\xC9", "\xDF", "\xFF", "\x9F", "\xA0"};
    Lines lines(count);
    for (std::string& line : lines) {
        // Zero to six pieces, so about one line in seven is empty, some 10000 of 70000, and short
        // lines repeat often. These ties are what puts stability to the test.
        const std::size_t length = random() % 7;
        for (std::size_t i = 0; i < length; ++i) line += pieces[random() % pieces.size()];
    }
    return lines;
}

// The sort's own order against the collator itself, over many rows: two threads, cached
// prefixes and stability in both directions.
TEST(SortLines, LanguageOrderIsTheCollatorsAndStable) {
    for (const char* locale : {"", "de_DE", "sv_SE"}) {
        SCOPED_TRACE(locale);
        // The root collation is requested with "C" and not with an empty value, because an empty
        // LC_ALL is passed over and LC_COLLATE or LANG would decide instead.
        // CollationLocaleFromTheEnvironment shows both cases.
        setenv("LC_ALL", locale[0] == '\0' ? "C" : locale, 1);
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = ucol_open(locale, &status);
        // U_SUCCESS also accepts ICU's warnings, such as a fallback to other rules when the locale
        // has none of its own.
        ASSERT_TRUE(U_SUCCESS(status));
        for (const TTextEncoding encoding : {TTextEncoding::Utf8, TTextEncoding::Windows1252}) {
            std::mt19937 random(3);
            const Lines lines = RandomLines(random, 70000, encoding);
            // The rows are converted once up front, since ucol_strcoll takes UTF-16 and the sorts
            // below compare each row many times.
            std::vector<std::u16string> wide;
            for (const std::string& line : lines) {
                std::u16string w;
                for (const char c : line) {
                    // In Windows-1252 each byte is one character and can be decoded alone. A UTF-8
                    // character may span several bytes, so such a line is decoded as a whole after
                    // this loop, which adds nothing for it.
                    if (encoding == TTextEncoding::Windows1252) {
                        w += DecodeWindows1252Byte(static_cast<unsigned char>(c));
                    }
                }
                if (encoding == TTextEncoding::Utf8) w = DecodeText(line, encoding);
                wide.push_back(std::move(w));
            }
            for (const bool descending : {false, true}) {
                // Holds row numbers, not texts: expected[i] is the original row that belongs at
                // place i. Equal texts thus remain distinguishable, and a swapped tie shows up as
                // a difference.
                std::vector<std::uint32_t> expected(lines.size());
                std::iota(expected.begin(), expected.end(), 0u);
                std::stable_sort(expected.begin(), expected.end(), [&](auto x, auto y) {
                    const UCollationResult r =
                        ucol_strcoll(collator, wide[x].data(), static_cast<int>(wide[x].size()),
                                     wide[y].data(), static_cast<int>(wide[y].size()));
                    // Descending swaps the test instead of reversing the finished order. Equal
                    // rows answer false both ways, so stable_sort keeps them in their input order
                    // in both directions.
                    return descending ? r == UCOL_GREATER : r == UCOL_LESS;
                });
                TLineList list;
                list.SetDetectsEncoding(false);
                list.SetEncoding(encoding);
                FillSame(list, lines);
                EXPECT_EQ(SortedOrder(list, Request(TSortOrder::Language, descending)), expected);
            }
        }
        ucol_close(collator);
    }
    unsetenv("LC_ALL");
}

// LC_ALL goes before LC_COLLATE, and that before LANG; an empty value counts as unset. The codeset
// and the modifier are cut off, so "sv_SE.UTF-8@euro" gives "sv_SE". "C" and "POSIX" give an empty
// locale and end the search: LC_ALL=C wins over LC_COLLATE=sv_SE.
TEST(SortKeys, CollationLocaleFromTheEnvironment) {
    struct Case {
        const char* all;
        const char* collate;
        const char* lang;
        const char* locale;
    };
    for (const Case& c :
         {Case{"de_DE.UTF-8", "sv_SE", "fr_FR", "de_DE"},
          Case{"", "sv_SE.UTF-8@euro", "fr_FR", "sv_SE"},
          Case{nullptr, nullptr, "fr_FR.UTF-8", "fr_FR"}, Case{"C", "sv_SE", nullptr, ""},
          Case{nullptr, "POSIX", nullptr, ""}, Case{nullptr, nullptr, nullptr, ""}}) {
        // A null value removes the variable and an empty string sets it to nothing. The cases need
        // both, and setenv cannot take a null value.
        const auto put = [](const char* name, const char* value) {
            if (value == nullptr) {
                unsetenv(name);
            } else {
                setenv(name, value, 1);
            }
        };
        // All three are written for each case, so nothing from the previous case or from the
        // caller's environment can decide the result.
        put("LC_ALL", c.all);
        put("LC_COLLATE", c.collate);
        put("LANG", c.lang);
        EXPECT_EQ(CollationLocale(), c.locale);
    }
    unsetenv("LC_ALL");
    unsetenv("LC_COLLATE");
    unsetenv("LANG");
}

// Many rows (two threads) against std::stable_sort with the same comparison.
TEST(SortLines, ManyRowsMatchAStableSortOfTheSameComparison) {
    for (const TSortOrder order :
         {TSortOrder::Text, TSortOrder::TextIgnoreCase, TSortOrder::Natural, TSortOrder::Numeric}) {
        for (const TTextEncoding encoding : {TTextEncoding::Utf8, TTextEncoding::Windows1252}) {
            // Each order gets its own seed, and both encodings of one order start from the same
            // one.
            std::mt19937 random(static_cast<unsigned>(order) * 2 + 1);
            const Lines lines = RandomLines(random, 100000, encoding);
            // The expected order comes from TKeyOrder too, so this test shows that the sort agrees
            // with the comparison, not that the comparison is right. The hand-written cases of
            // SortOrderTest cover that.
            const TKeyOrder keys(order, encoding);
            for (const bool descending : {false, true}) {
                std::vector<std::uint32_t> expected(lines.size());
                std::iota(expected.begin(), expected.end(), 0u);
                std::stable_sort(expected.begin(), expected.end(), [&](auto x, auto y) {
                    const int c = keys.Compare(lines[x], lines[y]);
                    return descending ? c > 0 : c < 0;
                });
                TLineList list;
                list.SetDetectsEncoding(false);
                list.SetEncoding(encoding);
                FillSame(list, lines);
                EXPECT_EQ(SortedOrder(list, Request(order, descending)), expected)
                    << static_cast<int>(order) << " " << descending;
            }
        }
    }
}

/// Rows that mostly share their first bytes, many of them beyond what the sort keeps of a
/// key, with keys that end in a zero byte, numbers that differ only far behind the point,
/// and a run of equal rows across the middle, where the two threads' halves meet.
Lines RowsWithLongSharedHeads(std::mt19937& random, std::size_t count, TTextEncoding encoding) {
    const std::vector<std::string> heads = {
        "",
        "common head ",
        "COMMON HEAD ",
        "12345678901234567890",
        "1.00000000000",
        "-7.25",
        "file",
        encoding == TTextEncoding::Utf8 ? kUpperE + kLowerE : "\xC9\xE9"};
    // The zero byte is built with a count because the literal "\0" would convert to an empty
    // string.
    const std::vector<std::string> tails = {
        "a", "B", "0", "1", "9", "10", "00", std::string(1, '\0'), " ", "."};
    Lines lines(count);
    for (std::string& line : lines) {
        line = heads[random() % heads.size()];
        const std::size_t length = random() % 4;
        for (std::size_t i = 0; i < length; ++i) line += tails[random() % tails.size()];
    }
    // Overwrites 80 rows around the middle; with 70001 rows these are 34960 to 35039. `count` must
    // be at least 80, or the unsigned subtraction wraps round.
    for (std::size_t i = count / 2 - 40; i < count / 2 + 40; ++i) lines[i] = "common head a";
    return lines;
}

// The sort as the page runs it, in the arrays the rows then go to, on rows whose keys tie in
// all the sort keeps of them: the same result as std::stable_sort with the full comparison,
// equal keys in their order (each row's OldLine names it), edited rows and loaded ones.
TEST(SortLines, RowsThatTieInTheirFirstBytesMatchAStableSort) {
    for (const TSortOrder order :
         {TSortOrder::Text, TSortOrder::TextIgnoreCase, TSortOrder::Natural, TSortOrder::Numeric}) {
        for (const TTextEncoding encoding : {TTextEncoding::Utf8, TTextEncoding::Windows1252}) {
            std::mt19937 random(static_cast<unsigned>(order) + 11);
            // The odd count means that the rows cannot be split into two halves of equal size.
            const Lines lines = RowsWithLongSharedHeads(random, 70001, encoding);
            const TKeyOrder keys(order, encoding);
            for (const bool descending : {false, true}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(order) << " "
                                                << static_cast<int>(encoding) << " " << descending);
                std::vector<std::uint32_t> expected(lines.size());
                std::iota(expected.begin(), expected.end(), 0u);
                std::stable_sort(expected.begin(), expected.end(), [&](auto x, auto y) {
                    const int c = keys.Compare(lines[x], lines[y]);
                    return descending ? c > 0 : c < 0;
                });
                // Unedited rows have the same text in both columns, so the check can compare texts
                // but cannot see two equal rows swapped. Edited rows carry their original number
                // as the old text, which exposes any tie that changed places.
                for (const bool edited : {false, true}) {
                    TLineList list;
                    list.SetDetectsEncoding(false);
                    list.SetEncoding(encoding);
                    {
                        // The guard joins all the appends into one undo step and must close before
                        // the sort, so that the Undo below takes back the sort alone.
                        const TUpdateGuard load(list);
                        for (std::size_t i = 0; i < lines.size(); ++i) {
                            list.AppendLine(edited ? std::to_string(i) : lines[i], lines[i]);
                        }
                    }
                    SortLines(list, Request(order, descending));
                    // Wrong rows are counted and checked once, since an expectation for each row
                    // could print up to 70001 failures for a single mistake.
                    std::size_t wrong = 0;
                    for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
                        const bool right = edited ? list.OldLineAt(i) == std::to_string(expected[i])
                                                  : list.NewLineAt(i) == lines[expected[i]];
                        if (!right) ++wrong;
                    }
                    EXPECT_EQ(wrong, 0u) << "edited " << edited;
                    ASSERT_TRUE(list.Undo());
                    EXPECT_EQ(list.NewLineAt(0), lines[0]);
                }
            }
        }
    }
}

/// Asks a long pass to stop at its `stopAt`-th check-in.
class TStopAfter : public TWorkMeter {
  public:
    explicit TStopAfter(int stopAt) : left_(stopAt) {}
    // The progress figures are ignored and just the calls are counted. With stopAt 1 the first
    // call already answers true; later calls do so too, because the count goes on falling below
    // zero.
    bool Report(std::uint64_t, std::uint64_t) override { return --left_ <= 0; }

  private:
    int left_;
};

// A sort stopped while it works out the order changes no row and makes no step.
TEST(SortLines, AStoppedSortChangesNothing) {
    std::mt19937 random(5);
    const Lines lines = RandomLines(random, 100000, TTextEncoding::Utf8);
    // Stops at the first, the fifth and the thirtieth report. The sort therefore has to report at
    // least 30 times on these 100000 rows, or the last round ends without the expected exception.
    for (const int stopAt : {1, 5, 30}) {
        TLineList list;
        list.SetDetectsEncoding(false);
        list.SetEncoding(TTextEncoding::Utf8);
        FillSame(list, lines);
        const std::size_t steps = list.UndoCount();
        TStopAfter meter(stopAt);
        {
            // The meter is declared outside this block and so outlives the scope that refers to
            // it. The scope ends before the rows are read back for the checks.
            const TMeterScope scope(list, meter);
            EXPECT_THROW(SortLines(list, Request(TSortOrder::Natural)), TWorkCancelled);
        }
        EXPECT_EQ(list.UndoCount(), steps);
        EXPECT_EQ(NewLines(list), lines) << stopAt;
    }
}

}  // namespace
}  // namespace stravo
