/*
 * Checks the commands that add characters, serial numbers and date stamps to the rows of a list.
 * The first tests call the functions that build a single text, such as InsertByMode and
 * FormatSerialNumber; the later ones fill a TLineList, run a command on it and compare the new
 * lines. Numbers and positions go in as the text of a field, so parsing and its failures are part
 * of what is tested. CountingClock stands in for the real clock to make stamps predictable, and
 * kCommands gives the three commands one signature so the failure tests can loop over them.
 */
#include "operations/add_page.h"
#include "tests/support/line_handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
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

// --- InsertByMode -------------------------------------------------------------------------

struct InsertCase {
    PlaceMode mode;
    // The position as field text, not as a number: InsertByMode parses it itself.
    const char* position;
    const char* line;
    const char* text;
    const char* expected;
};

// A position is the number of characters left in front of the inserted text, so "1" turns 12345
// into 1ab2345. Values outside the line are clamped instead of rejected: -2147483648 inserts at
// the start, while 9 and 2147483647 append. An empty line takes the text at whatever position is
// given, and an empty text leaves the line as it was.
TEST(InsertByModeTest, PlacesTheTextAsTheModeSays) {
    const InsertCase cases[] = {
        {PlaceMode::Prefix, "1", "12345", "ab", "ab12345"},
        {PlaceMode::Suffix, "1", "12345", "ab", "12345ab"},
        {PlaceMode::AtPosition, "0", "12345", "ab", "ab12345"},
        {PlaceMode::AtPosition, "1", "12345", "ab", "1ab2345"},
        {PlaceMode::AtPosition, "3", "12345", "ab", "123ab45"},
        {PlaceMode::AtPosition, "5", "12345", "ab", "12345ab"},
        {PlaceMode::AtPosition, "9", "12345", "ab", "12345ab"},
        {PlaceMode::AtPosition, "3", "", "ab", "ab"},
        {PlaceMode::AtPosition, "2147483647", "12345", "ab", "12345ab"},
        {PlaceMode::AtPosition, "-2147483648", "12345", "ab", "ab12345"},
        {PlaceMode::Prefix, "1", "", "ab", "ab"},
        {PlaceMode::Suffix, "1", "", "ab", "ab"},
        {PlaceMode::AtPosition, "2", "12345", "", "12345"},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " at " + c.position);
        EXPECT_EQ(InsertByMode(c.line, c.text, c.mode, c.position, TTextEncoding::Windows1252),
                  c.expected);
    }
}

// Prefix and Suffix must work with a position field that is no number, because the field has no
// meaning for them. AtPosition throws TConvertError for the same input, and "1,000" shows that a
// thousands separator is not accepted either.
TEST(InsertByModeTest, ReadsThePositionOnlyForAtPosition) {
    for (const char* field : {"", "abc", "1,000"}) {
        EXPECT_EQ(InsertByMode("12", "x", PlaceMode::Prefix, field, TTextEncoding::Windows1252),
                  "x12");
        EXPECT_EQ(InsertByMode("12", "x", PlaceMode::Suffix, field, TTextEncoding::Windows1252),
                  "12x");
        EXPECT_THROW(
            InsertByMode("12", "x", PlaceMode::AtPosition, field, TTextEncoding::Windows1252),
            TConvertError);
    }
}

// --- FormatSerialNumber -------------------------------------------------------------------

TEST(FormatSerialNumberTest, PadsToTheMaskLengthAndNeverCuts) {
    struct Case {
        std::int64_t number;
        // The least number of digits, not a limit: 10000 with 4 digits keeps its five.
        std::size_t digits;
        std::string expected;
    };
    // Padding stops at a width of 32: 7 with 32 digits gets 31 zeros, but with 33 it gets none at
    // all. A minus sign is not counted in the width, so -5 with 4 digits becomes -0005. The
    // smallest 64-bit value is listed because its magnitude does not fit the signed type, so
    // negating it before formatting would overflow.
    const Case cases[] = {
        {1, 4, "0001"},
        {2, 4, "0002"},
        {9999, 4, "9999"},
        {10000, 4, "10000"},
        {1, 3, "001"},
        {1, 0, "1"},
        {0, 0, "0"},
        {7, 32, std::string(31, '0') + "7"},
        {7, 33, "7"},
        {-5, 4, "-0005"},
        {2147483648, 4, "2147483648"},
        {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::max(), 32,
         std::string(13, '0') + "9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(FormatSerialNumber(c.number, c.digits), c.expected);
    }
}

// --- FormatDateStamp ----------------------------------------------------------------------

TEST(FormatDateStampTest, WritesTheEightFormatsForBothMoments) {
    // One-digit parts and 32 milliseconds make a missing leading zero show up: the longest format
    // must end in 090504032.
    const TDateTime first{2015, 3, 7, 9, 5, 4, 32};
    // Hour 17 tells a 24-hour clock from a 12-hour one, and day 28 cannot be mistaken for a month
    // if the two are swapped.
    const TDateTime second{2009, 11, 28, 17, 45, 9, 500};
    struct Case {
        const char* format;
        const char* forFirst;
        const char* forSecond;
    };
    const Case cases[] = {
        {"MMDDYY", "030715", "112809"},
        {"MMDDYYYY", "03072015", "11282009"},
        {"DDMMYY", "070315", "281109"},
        {"DDMMYYYY", "07032015", "28112009"},
        {"YYMMDD", "150307", "091128"},
        {"YYYYMMDD", "20150307", "20091128"},
        {"YYYYMMDDHHMMSS", "20150307090504", "20091128174509"},
        {"YYYYMMDDHHMMSSZZZ", "20150307090504032", "20091128174509500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateStamp(first, c.format), c.forFirst);
        EXPECT_EQ(FormatDateStamp(second, c.format), c.forSecond);
    }
}

// The real clock has no fixed answer, so the test can check just the ranges of the fields. A
// millisecond outside 0 to 999 would break the three-digit ZZZ part of a stamp.
TEST(ReadLocalClockTest, GivesAPlausibleMoment) {
    const TDateTime now = ReadLocalClock();
    EXPECT_GE(now.year, 2000);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
    EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
}

// --- The page's commands on the list ------------------------------------------------------

TEST(AddCharactersTest, PlacesTheTextIntoEveryRow) {
    TLineList list;
    FillSame(list, {"abc", "", "x"});
    // Position 1 lies inside "abc", past the end of "" and exactly at the end of "x", so one call
    // covers an insertion, a clamped position and an append.
    AddCharacters(list, "-", PlaceMode::AtPosition, "1");
    EXPECT_EQ(NewLines(list), (Lines{"a-bc", "-", "x-"}));
    // The command writes the new line; the old line must survive it.
    EXPECT_EQ(list.OldLineAt(0), "abc");
}

TEST(AddCharactersTest, EmptyTextChangesNoRow) {
    TLineList list;
    FillSame(list, {"abc", ""});
    AddCharacters(list, "", PlaceMode::Prefix, "1");
    EXPECT_EQ(NewLines(list), (Lines{"abc", ""}));
    // A row given the same text again must not count as changed.
    EXPECT_FALSE(list.IsChangedAt(0));
}

// With position 1 the one-letter rows come out the same as with Suffix, so the row "xyz" is there
// to tell the two modes apart: it becomes x0001yz.
TEST(AddSerialNumberTest, NumbersRowsFromStartInEachMode) {
    struct Case {
        PlaceMode mode;
        Lines lines;
        Lines expected;
    };
    const Case cases[] = {
        {PlaceMode::Prefix, {"a", "b", "c"}, {"0001a", "0002b", "0003c"}},
        {PlaceMode::Suffix, {"a", "b", "c"}, {"a0001", "b0002", "c0003"}},
        {PlaceMode::AtPosition, {"a", "b", "c"}, {"a0001", "b0002", "c0003"}},
        {PlaceMode::AtPosition, {"xyz"}, {"x0001yz"}},
    };
    for (const Case& c : cases) {
        TLineList list;
        FillSame(list, c.lines);
        AddSerialNumber(list, "1", "0000", c.mode, "1");
        EXPECT_EQ(NewLines(list), c.expected);
    }
}

// The start is the largest 32-bit value, so the second row needs 2147483648. The sum therefore has
// to be made in 64 bits; in 32 bits it would overflow.
TEST(AddSerialNumberTest, SumOfStartAndIndexDoesNotWrap) {
    TLineList list;
    FillSame(list, {"", ""});
    AddSerialNumber(list, "2147483647", "0000", PlaceMode::Prefix, "1");
    EXPECT_EQ(NewLines(list), (Lines{"2147483647", "2147483648"}));
}

// The characters of the mask are ignored: "abc" has three, so 1 is written as 001.
TEST(AddSerialNumberTest, OnlyTheMaskLengthCounts) {
    TLineList list;
    FillSame(list, {"a"});
    AddSerialNumber(list, "1", "abc", PlaceMode::Suffix, "1");
    EXPECT_EQ(NewLines(list), (Lines{"a001"}));
}

TEST(AddSerialNumberTest, NumbersRunOnWithoutGapsAfterRowsWereRemoved) {
    TLineList list;
    FillSame(list, {"a", "b", "c", "d", "e"});
    // Both handles are taken before anything is removed, since the third row is reached through
    // the second.
    TLineData second = NextLine(list, FirstLine(list));
    TLineData third = NextLine(list, second);
    RemoveLine(list, third);
    RemoveLine(list, second);
    AddSerialNumber(list, "1", "0", PlaceMode::Suffix, "1");
    // Numbers follow the present order of the rows, not the places they were filled in: "d" was
    // fourth and now gets 2.
    EXPECT_EQ(NewLines(list), (Lines{"a1", "d2", "e3"}));
}

// A fixed clock that counts its readings and moves on a millisecond with each one.
struct CountingClock {
    // Serves both as the count and as the millisecond of the next moment, so the first reading
    // returns 0. It must stay below 1000 to be a valid millisecond.
    int readings = 0;
    TDateTime Read() {
        TDateTime moment{2009, 11, 28, 17, 45, 9, readings};
        ++readings;
        return moment;
    }
    // The returned function holds a pointer to this object, so the CountingClock must outlive it
    // and must not be moved while it is in use.
    TClock AsClock() {
        return [this] { return Read(); };
    }
};

TEST(AddDateTimeTest, ReadsTheClockOncePerRow) {
    CountingClock clock;
    TLineList list;
    FillSame(list, {"a", "b", "c"});
    // The empty position field is harmless here because Suffix does not read it.
    AddDateTime(list, "YYYYMMDDHHMMSSZZZ", PlaceMode::Suffix, "", clock.AsClock());
    EXPECT_EQ(clock.readings, 3);
    // The milliseconds 000, 001 and 002 prove that each row got its own reading, in row order; a
    // single reading for the whole command would repeat 000.
    EXPECT_EQ(NewLines(list),
              (Lines{"a20091128174509000", "b20091128174509001", "c20091128174509002"}));
}

TEST(AddDateTimeTest, PlacesTheStampAtThePosition) {
    CountingClock clock;
    TLineList list;
    FillSame(list, {"abc"});
    AddDateTime(list, "YYMMDD", PlaceMode::AtPosition, "2", clock.AsClock());
    EXPECT_EQ(NewLines(list), (Lines{"ab091128c"}));
}

// Every command of the page, run with the given fields on the list.
struct Command {
    const char* name;
    // A plain function pointer, so the lambdas in kCommands cannot capture anything. Commands
    // without a number field ignore that argument.
    void (*run)(TLineList&, const char* numberField, PlaceMode, const char* positionField);
};

const Command kCommands[] = {
    {"characters", [](TLineList& list, const char*, PlaceMode mode,
                      const char* position) { AddCharacters(list, "-", mode, position); }},
    {"serial", [](TLineList& list, const char* start, PlaceMode mode,
                  const char* position) { AddSerialNumber(list, start, "0000", mode, position); }},
    {"date",
     [](TLineList& list, const char*, PlaceMode mode, const char* position) {
         // A new clock for each run keeps the runs independent. It is local, which is enough
         // because AddDateTime has finished with it before the lambda returns.
         CountingClock clock;
         AddDateTime(list, "YYMMDD", mode, position, clock.AsClock());
     }},
};

TEST(AddPageFailureTest, UnparsablePositionFailsOnlyAtPosition) {
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.name);
        TLineList list;
        FillSame(list, {"abc", "de"});
        EXPECT_THROW(command.run(list, "1", PlaceMode::AtPosition, ""), TConvertError);
        EXPECT_EQ(NewLines(list), (Lines{"abc", "de"}));
        // The exception must not leave an update open on the list; a depth above 0 would mean that
        // a begun update was never ended.
        EXPECT_EQ(list.UpdateDepth(), 0);
        // The same list is used again after the failure, now with modes that ignore the bad
        // position, to show that it still accepts commands.
        command.run(list, "1", PlaceMode::Prefix, "");
        command.run(list, "1", PlaceMode::Suffix, "x");
        EXPECT_TRUE(list.IsChangedAt(0) && list.IsChangedAt(1));
    }
}

// The position "1" is valid, so the empty start field alone causes the failure.
TEST(AddPageFailureTest, UnparsableStartChangesNoRow) {
    TLineList list;
    FillSame(list, {"abc", "de"});
    EXPECT_THROW(AddSerialNumber(list, "", "0000", PlaceMode::Prefix, "1"), TConvertError);
    EXPECT_EQ(NewLines(list), (Lines{"abc", "de"}));
}

// Fields are parsed when there is a row to work on. Empty fields that throw on a filled list
// therefore pass on an empty one, and the clock is not read either.
TEST(AddPageFailureTest, WithNoRowsNothingIsParsedOrRead) {
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.name);
        TLineList list;
        EXPECT_NO_THROW(command.run(list, "", PlaceMode::AtPosition, ""));
        EXPECT_EQ(list.UpdateDepth(), 0);
    }
    CountingClock clock;
    TLineList list;
    AddDateTime(list, "YYMMDD", PlaceMode::Prefix, "1", clock.AsClock());
    EXPECT_EQ(clock.readings, 0);
}

}  // namespace
}  // namespace stravo
