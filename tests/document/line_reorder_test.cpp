/*
 * Checks that ReorderLines moves rows with both their texts, adds an undo step only when the rows
 * read differently afterwards, and refuses an order that is not a permutation. The tests reorder a
 * list alone or in a TUpdateGuard bracket with other edits, then compare snapshots, step counts
 * and redraws. The last one mixes edits and reorders with undo and redo against full copies of the
 * rows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/line_list.h"
#include "tests/support/line_handles.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::Fill;
using testing_rows::RedrawCounter;
using testing_rows::Rows;
using testing_rows::Snapshot;

const Rows kRows = {{"a", "a"}, {"b", "B"}, {"c", "c"}, {"d", "D"}};

TEST(LineReorder, MovesBothTextsOfEachRowAsOneStep) {
    TLineList list;
    Fill(list, kRows);
    const std::size_t steps = list.UndoCount();
    RedrawCounter redraws(list);
    // Each entry names the old index of the row that comes to stand at its place, so 3, 1, 0, 2
    // gives d, b, a, c. Read the other way round, it would give c, b, d, a.
    const std::vector<std::uint32_t> order = {3, 1, 0, 2};
    list.ReorderLines(order);
    EXPECT_EQ(Snapshot(list), (Rows{{"d", "D"}, {"b", "B"}, {"a", "a"}, {"c", "c"}}));
    EXPECT_EQ(list.ChangedCount(), 2u);
    EXPECT_EQ(redraws.Count(), 1);
    EXPECT_EQ(list.UndoCount(), steps + 1);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Snapshot(list), kRows);
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(Snapshot(list), (Rows{{"d", "D"}, {"b", "B"}, {"a", "a"}, {"c", "c"}}));
}

TEST(LineReorder, AnOrderThatChangesNoTextIsNoStep) {
    TLineList list;
    Fill(list, {{"x", "x"}, {"x", "x"}, {"y", "y"}});
    const std::size_t steps = list.UndoCount();
    list.ReorderLines(std::vector<std::uint32_t>{0, 1, 2});
    list.ReorderLines(std::vector<std::uint32_t>{1, 0, 2});  // equal rows swapped
    EXPECT_EQ(list.UndoCount(), steps);
}

TEST(LineReorder, RefusesWhatIsNoPermutation) {
    TLineList list;
    Fill(list, kRows);
    const std::size_t steps = list.UndoCount();
    // Four rows need 0 to 3 once each. In turn these are too short, name 2 twice, name 4, which no
    // row has, and are too long.
    for (const std::vector<std::uint32_t>& order :
         {std::vector<std::uint32_t>{0, 1, 2}, {0, 1, 2, 2}, {0, 1, 2, 4}, {0, 1, 2, 3, 0}}) {
        EXPECT_THROW(list.ReorderLines(order), std::invalid_argument);
    }
    EXPECT_EQ(Snapshot(list), kRows);
    EXPECT_EQ(list.UndoCount(), steps);
}

TEST(LineReorder, HandlesFollowTheirRows) {
    TLineList list;
    Fill(list, kRows);
    TLineData first = FirstLine(list);
    TLineData last = LastLine(list);
    TLineData lastAgain = LastLine(list);
    // Reversing four rows takes index 0 to 3 and 3 to 0, and two handles on one row move together.
    list.ReorderLines(std::vector<std::uint32_t>{3, 2, 1, 0});
    EXPECT_EQ(first.Index(), 3u);
    EXPECT_EQ(first.NewLine(), "a");
    EXPECT_EQ(last.Index(), 0u);
    EXPECT_EQ(lastAgain.NewLine(), "D");
}

TEST(LineList, AnAbandonedActionPutsEverythingBackAndIsNoStep) {
    TLineList list;
    Fill(list, kRows);
    const std::size_t steps = list.UndoCount();
    RedrawCounter redraws(list);
    {
        const TUpdateGuard action(list);
        list.RemoveLinesIf([](std::uint32_t row) { return row == 1; });
        // Three entries, since row 1 has just gone: a, c, d becomes d, c, a, and the next edit
        // falls on d.
        list.ReorderLines(std::vector<std::uint32_t>{2, 1, 0});
        list.SetNewLineAt(0, "changed");
        list.AbandonAction();
    }
    EXPECT_EQ(Snapshot(list), kRows);
    EXPECT_EQ(list.UndoCount(), steps);
    EXPECT_EQ(redraws.Count(), 1);
    // The next action is a step as usual.
    list.ReorderLines(std::vector<std::uint32_t>{1, 0, 2, 3});
    EXPECT_EQ(list.UndoCount(), steps + 1);
}

TEST(LineReorder, SharesNothingWithTheStepsBefore) {
    // Edits of single rows, a rewrite and reorders interleaved with undo, against full copies.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        TLineList list;
        for (int i = 0; i < 30; ++i) list.AppendLine("r" + std::to_string(i % 7), "");
        list.Reset();
        // The rows before each step, and below the rows after each undone one. Steps from filling
        // the list are not in them, so the loop never undoes past its own start.
        std::vector<Rows> undo;
        std::vector<Rows> redo;
        for (int action = 0; action < 40; ++action) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " action " + std::to_string(action));
            const Rows before = Snapshot(list);
            const auto pick = static_cast<unsigned>(random() % 5);
            // With nothing to undo, a 0 falls through to the reorder below, as a 1 does with
            // nothing to redo.
            if (pick == 0 && !undo.empty()) {
                ASSERT_TRUE(list.Undo());
                redo.push_back(before);
                EXPECT_EQ(Snapshot(list), undo.back());
                undo.pop_back();
                continue;
            }
            if (pick == 1 && !redo.empty()) {
                ASSERT_TRUE(list.Redo());
                undo.push_back(before);
                EXPECT_EQ(Snapshot(list), redo.back());
                redo.pop_back();
                continue;
            }
            if (pick == 2) {
                const TUpdateGuard step(list);
                list.SetNewLineAt(static_cast<std::uint32_t>(random() % list.LineCount()),
                                  "e" + std::to_string(random() % 3));
            } else {
                std::vector<std::uint32_t> order(list.LineCount());
                std::iota(order.begin(), order.end(), 0u);
                std::shuffle(order.begin() + static_cast<std::ptrdiff_t>(random() % 10),
                             order.end(), random);
                const TUpdateGuard step(list);
                // An edit and a reorder in one bracket are one step.
                if (pick == 4) list.SetNewLineAt(0, "first");
                list.ReorderLines(order);
            }
            // An edit to the same text, or an order that changes no text, is no step, so the model
            // takes none either. A real step discards what could be redone.
            if (Snapshot(list) != before) {
                undo.push_back(before);
                redo.clear();
            }
        }
    }
}

}  // namespace
}  // namespace stravo
