#include "operations/other_page.h"
#include "tests/support/line_handles.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/text_file.h"
#include "tests/support/page_test_rows.h"
#include "tests/support/temp_file.h"

namespace stravo {
namespace {

using testing_files::TempFile;
using testing_rows::Fill;
using testing_rows::FillSame;
using testing_rows::RedrawCounter;
using testing_rows::Rows;
using testing_rows::Snapshot;

const Rows kAbc = {{"a", "a"}, {"b", "b"}, {"c", "c"}};

TEST(OtherPage, MergeAppendsLineIToRowI) {
    struct MergeCase {
        const char* name;
        Rows before;
        std::string file;
        Rows after;
    };
    const std::vector<MergeCase> cases = {
        {"fewer lines than rows", kAbc, "1\r\n2\r\n", {{"a", "a1"}, {"b", "b2"}, {"c", "c"}}},
        {"more lines than rows", kAbc, "1\n2\r3\r\n4", {{"a", "a1"}, {"b", "b2"}, {"c", "c3"}}},
        {"a file of no lines", kAbc, "", kAbc},
        {"blank and empty lines", kAbc, " \t\r\n\r\nx", {{"a", "a \t"}, {"b", "b"}, {"c", "cx"}}},
        {"onto edited rows", {{"a", "A-"}, {"b", "b"}}, "1\n2\n", {{"a", "A-1"}, {"b", "b2"}}},
        {"no rows", {}, "1\n2\n", {}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(c.file);
        TLineList list;
        Fill(list, c.before);
        const RedrawCounter redraws(list);
        MergeLines(list, file.Path());
        EXPECT_EQ(Snapshot(list), c.after);
        EXPECT_EQ(redraws.Count(), 1);
    }
}

TEST(OtherPage, MergeTwiceAppendsTwice) {
    const TempFile file("1\n");
    TLineList list;
    FillSame(list, {"a"});
    MergeLines(list, file.Path());
    MergeLines(list, file.Path());
    EXPECT_EQ(Snapshot(list), (Rows{{"a", "a11"}}));
    list.Reset();
    EXPECT_EQ(Snapshot(list), (Rows{{"a", "a"}}));
}

TEST(OtherPage, MergeMatchesRowsByPositionAcrossLoadedFiles) {
    const TempFile first("a\r\nb\r\n");
    const TempFile second("c\nd");
    const TempFile merged("1\n2\n3\n4\n5\n");
    TLineList list;
    LoadFile(list, first.Path());
    LoadFile(list, second.Path());
    MergeLines(list, merged.Path());
    EXPECT_EQ(Snapshot(list), (Rows{{"a", "a1"}, {"b", "b2"}, {"c", "c3"}, {"d", "d4"}}));
}

TEST(OtherPage, MergeWithAnUnreadableFileThrowsAndChangesNothing) {
    const std::vector<std::string> paths = {
        ::testing::TempDir() + "other_page_test_missing.txt",
        ::testing::TempDir(),  // a folder
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        TLineList list;
        Fill(list, {{"a", "A"}, {"b", "b"}});
        EXPECT_THROW(MergeLines(list, path), TFileError);
        EXPECT_EQ(Snapshot(list), (Rows{{"a", "A"}, {"b", "b"}}));
        EXPECT_EQ(list.UpdateDepth(), 0);

        TLineList empty;  // the file is read even when there are no rows
        EXPECT_THROW(MergeLines(empty, path), TFileError);
    }
}

TEST(OtherPage, RemovalExamples) {
    struct RemovalCase {
        const char* name;
        void (*command)(TLineList&);
        Rows before;
        Rows after;
    };
    const std::vector<RemovalCase> cases = {
        {"duplicates",
         RemoveDuplicateLines,
         {{"x", "x"}, {"y", "y"}, {"x", "x1"}, {"X", "X"}, {"y", "y"}, {"x ", "x "}},
         {{"x", "x"}, {"y", "y"}, {"X", "X"}, {"x ", "x "}}},
        {"duplicates keep the first row's edits",
         RemoveDuplicateLines,
         {{"x", "x"}, {"x", "edited"}, {"", "e1"}, {"", "e2"}},
         {{"x", "x"}, {"", "e1"}}},
        {"all rows alike",
         RemoveDuplicateLines,
         {{"q", "1"}, {"q", "2"}, {"q", "3"}},
         {{"q", "1"}}},
        {"all rows differ", RemoveDuplicateLines, kAbc, kAbc},
        {"equal new lines are no duplicates",
         RemoveDuplicateLines,
         {{"a", "z"}, {"b", "z"}},
         {{"a", "z"}, {"b", "z"}}},
        {"no rows for duplicates", RemoveDuplicateLines, {}, {}},
        {"empty lines",
         RemoveEmptyLines,
         {{"a", "a"}, {"", "X"}, {"  ", "  "}, {"b", ""}},
         {{"a", "a"}, {"", "X"}}},
        {"empty lines count only bytes up to space as blank",
         RemoveEmptyLines,
         {{"1", "\t \t"}, {"2", "\xA0"}, {"3", "\x01"}, {"4", "\x7F"}},
         {{"2", "\xA0"}, {"4", "\x7F"}}},
        {"no rows for empty lines", RemoveEmptyLines, {}, {}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLineList list;
        Fill(list, c.before);
        const RedrawCounter redraws(list);
        c.command(list);
        EXPECT_EQ(Snapshot(list), c.after);
        EXPECT_EQ(redraws.Count(), 1);
    }
}

// The duplicate removal done literally: an outer first-to-last walk, and for each row an
// inner last-to-first walk back to it that removes every later row with the same OldLine.
void RemoveDuplicatesByNestedWalk(TLineList& list) {
    const TUpdateGuard guard(list);
    for (TLineData r = FirstLine(list); r; r = NextLine(list, r)) {
        const std::string text(r.OldLine());
        for (TLineData row = LastLine(list); row && !(row == r);) {
            TLineData previous = PreviousLine(list, row);
            if (row.OldLine() == text) RemoveLine(list, row);
            row = previous;
        }
    }
}

TEST(OtherPage, DuplicateRemovalLeavesWhatTheNestedWalkLeaves) {
    std::mt19937 random(20240517);
    const std::vector<std::string> pieces = {"", "a", "A", " ", "a ", "\t", "\xE9", "\xC9", "ab"};
    for (int round = 0; round < 40; ++round) {
        const auto rowCount = static_cast<int>(random() % 300);
        const auto spread = 1 + random() % 4;
        Rows rows;
        for (int i = 0; i < rowCount; ++i) {
            std::string text;
            for (std::size_t k = 0, n = random() % (spread + 1); k < n; ++k) {
                text += pieces[random() % pieces.size()];
            }
            rows.emplace_back(text, text + std::to_string(i));
        }
        TLineList expected;
        TLineList actual;
        Fill(expected, rows);
        Fill(actual, rows);
        RemoveDuplicatesByNestedWalk(expected);
        RemoveDuplicateLines(actual);
        ASSERT_EQ(Snapshot(actual), Snapshot(expected)) << "round " << round;
    }
}

TEST(OtherPage, DuplicateRemovalOnManyRows) {
    // Enough rows that the table's probe runs wrap and cross; checked against a plain set.
    constexpr int kRows = 200000;
    std::mt19937 random(7);
    std::vector<std::string> lines;
    lines.reserve(kRows);
    for (int i = 0; i < kRows; ++i) lines.push_back("line " + std::to_string(random() % 50000));
    TLineList list;
    FillSame(list, lines);
    RemoveDuplicateLines(list);

    std::unordered_set<std::string> seen;
    std::vector<std::string> firsts;
    for (const std::string& line : lines) {
        if (seen.insert(line).second) firsts.push_back(line);
    }
    ASSERT_EQ(list.LineCount(), firsts.size());
    for (std::uint32_t i = 0; i < list.LineCount(); ++i) ASSERT_EQ(list.OldLineAt(i), firsts[i]);
}

TEST(OtherPage, BlankAndEmptyRemovalTestDifferentTexts) {
    // Remove Empty Lines keeps a row that was loaded blank and has gained text since.
    TLineList list;
    Fill(list, {{"", "X"}, {"a", ""}});
    RemoveEmptyLines(list);
    EXPECT_EQ(Snapshot(list), (Rows{{"", "X"}}));
}

}  // namespace
}  // namespace stravo
