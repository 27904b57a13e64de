#include "operations/move_copy_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/line_list.h"
#include "operations/number_field.h"
#include "operations/text_primitives.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using Lines = std::vector<std::string>;

using testing_rows::FillSame;
using testing_rows::NewLines;

// Runs one command on a one-row list holding `line` and gives the row's new text.
template <class Command>
std::string RunOn(std::string_view line, Command command) {
    TLineList list;
    list.AppendLine(line, line);
    command(list);
    return std::string(list.NewLineAt(0));
}

struct Case {
    const char* from;
    const char* to;
    PlaceMode mode;
    const char* position;
    const char* copied;
    const char* moved;
};

void ExpectCopyAndMove(std::string_view line, const Case& c) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " mode " +
                 std::to_string(static_cast<int>(c.mode)) + " at " + c.position);
    EXPECT_EQ(RunOn(line, [&](TLineList& l) { CopyText(l, c.from, c.to, c.mode, c.position); }),
              c.copied);
    EXPECT_EQ(RunOn(line, [&](TLineList& l) { MoveText(l, c.from, c.to, c.mode, c.position); }),
              c.moved);
}

TEST(MoveCopyTest, PlacesTheSourceRangeAtEachDestination) {
    const Case cases[] = {
        {"3", "4", PlaceMode::Prefix, "", "cdabcdefgh", "cdabefgh"},
        {"3", "4", PlaceMode::Suffix, "", "abcdefghcd", "abefghcd"},
        {"3", "4", PlaceMode::AtPosition, "0", "cdabcdefgh", "cdabefgh"},
        {"3", "4", PlaceMode::AtPosition, "1", "acdbcdefgh", "acdbefgh"},
        {"3", "4", PlaceMode::AtPosition, "2", "abcdcdefgh", "abcdefgh"},
        {"3", "4", PlaceMode::AtPosition, "3", "abccddefgh", "abcdefgh"},
        {"3", "4", PlaceMode::AtPosition, "4", "abcdcdefgh", "abcdefgh"},
        {"3", "4", PlaceMode::AtPosition, "6", "abcdefcdgh", "abefcdgh"},
        {"3", "4", PlaceMode::AtPosition, "8", "abcdefghcd", "abefghcd"},
        {"3", "4", PlaceMode::AtPosition, "20", "abcdefghcd", "abefghcd"},
        {"3", "4", PlaceMode::AtPosition, "2147483647", "abcdefghcd", "abefghcd"},
    };
    for (const Case& c : cases) ExpectCopyAndMove("abcdefgh", c);
}

TEST(MoveCopyTest, FurtherRangesFollowSubText) {
    const Case cases[] = {
        {"1", "1", PlaceMode::Prefix, "", "aabcdefgh", "abcdefgh"},
        {"1", "1", PlaceMode::Suffix, "", "abcdefgha", "bcdefgha"},
        {"1", "3", PlaceMode::Prefix, "", "abcabcdefgh", "abcdefgh"},
        {"2", "5", PlaceMode::Prefix, "", "bcdeabcdefgh", "bcdeafgh"},
        {"6", "8", PlaceMode::Suffix, "", "abcdefghfgh", "abcdefgh"},
        {"7", "12", PlaceMode::Suffix, "", "abcdefghgh", "abcdefgh"},
        {"5", "4", PlaceMode::Suffix, "", "abcdefgh", "abcdefgh"},
        {"5", "3", PlaceMode::Suffix, "", "abcdefgh", "abcdefgh"},
        {"9", "12", PlaceMode::Prefix, "", "abcdefgh", "abcdefgh"},
        {"0", "3", PlaceMode::Suffix, "", "abcdefghabcd", "defghabcd"},
        {"0", "3", PlaceMode::AtPosition, "5", "abcdeabcdfgh", "deabcdfgh"},
        {"0", "0", PlaceMode::Suffix, "", "abcdefgha", "abcdefgha"},
        {"3", "2147483647", PlaceMode::Suffix, "", "abcdefghcdefgh", "abcdefgh"},
        // To - From + 1 must be formed exactly: in 32 bits these would wrap around.
        {"-2147483648", "2147483647", PlaceMode::Suffix, "", "abcdefghabcdefgh", "abcdefgh"},
        {"2147483647", "-2147483648", PlaceMode::Prefix, "", "abcdefgh", "abcdefgh"},
    };
    for (const Case& c : cases) ExpectCopyAndMove("abcdefgh", c);
}

TEST(MoveCopyTest, EmptyLineStaysEmpty) {
    for (const Case& c : {Case{"1", "1", PlaceMode::Prefix, "", "", ""},
                          Case{"0", "5", PlaceMode::AtPosition, "3", "", ""}}) {
        ExpectCopyAndMove("", c);
    }
}

TEST(MoveTest, PlacingBackWhereThePieceCameFromChangesNothing) {
    const std::pair<int, int> ranges[] = {{1, 1}, {3, 4}, {2, 5}, {1, 8}, {6, 8}, {8, 8}};
    for (const std::pair<int, int>& range : ranges) {
        const int from = range.first;
        const int to = range.second;
        for (int p = from - 1; p <= to; ++p) {
            SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to) + " at " +
                         std::to_string(p));
            EXPECT_EQ(RunOn("abcdefgh",
                            [&](TLineList& l) {
                                MoveText(l, std::to_string(from), std::to_string(to),
                                         PlaceMode::AtPosition, std::to_string(p));
                            }),
                      "abcdefgh");
        }
    }
}

// Move as defined: t is s with the piece inserted; of t, the bytes that came from positions
// From..To of s go, the inserted ones stay. Each byte of t is tagged with its origin.
std::string MoveByDefinition(std::string_view s, int from, int to, const TPlacement& place) {
    const std::string_view piece = SourcePiece(s, {from, to}, TTextEncoding::Windows1252);
    const std::size_t split = InsertionPoint(place, s);
    std::vector<std::pair<char, std::int64_t>> t;  // byte, position in s (0: inserted)
    for (std::size_t i = 0; i < split; ++i) t.emplace_back(s[i], i + 1);
    for (char c : piece) t.emplace_back(c, 0);
    for (std::size_t i = split; i < s.size(); ++i) t.emplace_back(s[i], i + 1);
    std::string result;
    for (const auto& [byte, origin] : t) {
        if (origin == 0 || origin < from || origin > to) result += byte;
    }
    return result;
}

TEST(MoveTest, AgreesWithTheDefinitionForAllSmallArguments) {
    const std::string s = "abcdefgh";
    for (int from = -2; from <= 10; ++from) {
        for (int to = -2; to <= 10; ++to) {
            for (int p = -1; p <= 10; ++p) {
                const TPlacement place{PlaceMode::AtPosition, p, TTextEncoding::Windows1252};
                const std::string got = WriteToString([&](TTextSink& out) {
                    MoveRange(s, {from, to}, place, out);
                });
                ASSERT_EQ(got, MoveByDefinition(s, from, to, place))
                    << from << ".." << to << " at " << p;
            }
        }
    }
}

TEST(MoveCopyTest, WorksOnEveryRowByItsOwnLength) {
    TLineList list;
    FillSame(list, {"abc", "", "x", "abcdefgh"});
    MoveText(list, "1", "1", PlaceMode::Suffix, "");
    EXPECT_EQ(NewLines(list), (Lines{"bca", "", "x", "bcdefgha"}));
    CopyText(list, "2", "3", PlaceMode::AtPosition, "1");
    EXPECT_EQ(NewLines(list), (Lines{"bcaca", "", "x", "bcdcdefgha"}));
}

using RangeCommand = void (*)(TLineList&, std::string_view, std::string_view, PlaceMode,
                              std::string_view);
const std::pair<const char*, RangeCommand> kCommands[] = {{"copy", CopyText}, {"move", MoveText}};

TEST(MoveCopyFailureTest, UnparsableFieldChangesNoRow) {
    struct Fields {
        const char* from;
        const char* to;
        PlaceMode mode;
        const char* position;
    };
    const Fields failing[] = {
        {"", "2", PlaceMode::Prefix, "1"},
        {"1", "", PlaceMode::Suffix, "1"},
        {"1", "2", PlaceMode::AtPosition, ""},
        {"1", "2", PlaceMode::AtPosition, "1,000"},
    };
    for (const auto& [name, command] : kCommands) {
        for (const Fields& f : failing) {
            SCOPED_TRACE(std::string(name) + " '" + f.from + "' '" + f.to + "' '" + f.position +
                         "'");
            TLineList list;
            FillSame(list, {"abc", "de"});
            EXPECT_THROW(command(list, f.from, f.to, f.mode, f.position), TConvertError);
            EXPECT_EQ(NewLines(list), (Lines{"abc", "de"}));
            EXPECT_EQ(list.UpdateDepth(), 0);
        }
    }
}

TEST(MoveCopyFailureTest, PositionIsReadOnlyForAtPosition) {
    for (const auto& [name, command] : kCommands) {
        SCOPED_TRACE(name);
        TLineList list;
        FillSame(list, {"abc"});
        command(list, "2", "2", PlaceMode::Prefix, "");
        command(list, "2", "2", PlaceMode::Suffix, "x");
        EXPECT_TRUE(list.IsChangedAt(0));
    }
}

TEST(MoveCopyFailureTest, WithNoRowsNothingIsParsed) {
    for (const auto& [name, command] : kCommands) {
        SCOPED_TRACE(name);
        TLineList list;
        EXPECT_NO_THROW(command(list, "", "", PlaceMode::AtPosition, ""));
        EXPECT_EQ(list.UpdateDepth(), 0);
    }
}

}  // namespace
}  // namespace stravo
