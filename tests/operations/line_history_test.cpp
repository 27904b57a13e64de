#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document/line_list.h"
#include "document/text_file.h"
#include "operations/add_page.h"
#include "operations/case_page.h"
#include "operations/delete_page.h"
#include "operations/operation_frame.h"
#include "operations/other_page.h"
#include "tests/support/page_test_rows.h"
#include "tests/support/temp_file.h"

namespace stravo {
namespace {

using testing_files::TempFile;
using testing_rows::FillSame;
using testing_rows::RedrawCounter;
using testing_rows::Rows;
using testing_rows::Snapshot;

// Every row's texts, order and Index (through Snapshot), and its shading.
void ExpectRows(TLineList& list, const Rows& expected) {
    EXPECT_EQ(Snapshot(list), expected);
    std::uint32_t changed = 0;
    for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
        const bool differs = list.OldLineAt(i) != list.NewLineAt(i);
        EXPECT_EQ(list.IsChangedAt(i), differs) << "row " << i;
        changed += differs ? 1 : 0;
    }
    EXPECT_EQ(list.ChangedCount(), changed);
}

/// The commands of the random comparison that the rows and `pick` alone decide.
void RunRepeatable(TLineList& list, int pick) {
    switch (pick) {
        case 3:
            UpperCase(list);
            break;
        case 4:
            LowerCase(list);
            break;
        case 5:
            AddCharacters(list, "-", PlaceMode::Prefix, "1");
            break;
        case 6:
            RemoveBlankLines(list);
            break;
        case 7:
            RemoveDuplicateLines(list);
            break;
        case 8:
            RemoveEmptyLines(list);
            break;
        case 9:
            list.Reset();
            break;
        case 11:
            RemoveFirst(list, "not a number");
            break;
        default:
            RemoveFirst(list, "1");
            break;
    }
}

bool IsRepeatable(int pick) { return pick != 2 && pick != 10 && (pick < 12 || pick > 14); }

// Random commands interleaved with undo and redo, against a model that keeps full copies; a
// second time with the commands handing their replays, every step a rewrite goes over kept
// as its command, and small budgets, which keep steps as their commands before dropping any.
TEST(LineHistory, MatchesFullCopiesOverRandomActions) {
    const TempFile small("b\r\n\r\nab c\r\nb\r\nxyz\r\n");
    const TempFile merge("1\r\n22\r\n\r\n333\r\n");
    for (unsigned seed = 1; seed <= 80; ++seed) {
        const bool replays = seed > 40;
        std::mt19937 random(seed);
        TLineList list;
        if (replays) {
            list.SetReplayFloor(1);
            list.SetHistoryBudget(seed % 3 == 0 ? 0 : 300 * (seed % 3));
        }
        RedrawCounter redraws(list);
        std::vector<Rows> undo;  // the rows before each step
        std::vector<Rows> redo;  // the rows after each undone step
        for (int action = 0; action < 60; ++action) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " action " + std::to_string(action));
            const Rows before = Snapshot(list);
            const int redrawsBefore = redraws.Count();
            const int pick = static_cast<int>(random() % 15);
            const std::uint32_t rows = list.LineCount();
            // A row of the list and a text for it: new, or its own old text back.
            const auto someRow = [&] { return static_cast<std::uint32_t>(random() % rows); };
            const auto someText = [&](std::uint32_t row) -> std::string {
                return random() % 3 == 0 ? std::string(list.OldLineAt(row))
                                         : "e" + std::to_string(random() % 4);
            };
            if (pick == 0 && !undo.empty()) {
                ASSERT_TRUE(list.Undo());
                redo.push_back(before);
                ExpectRows(list, undo.back());
                undo.pop_back();
                EXPECT_EQ(redraws.Count(), redrawsBefore + 1);
            } else if (pick == 1 && !redo.empty()) {
                ASSERT_TRUE(list.Redo());
                undo.push_back(before);
                ExpectRows(list, redo.back());
                redo.pop_back();
                EXPECT_EQ(redraws.Count(), redrawsBefore + 1);
            } else {
                bool failed = false;
                try {
                    std::optional<TActionReplay> replay;
                    if (replays && IsRepeatable(pick)) {
                        replay.emplace(list, std::make_shared<const TReplay>(
                                                 [pick](TLineList& l) { RunRepeatable(l, pick); }));
                    }
                    switch (pick) {
                        case 2:
                            LoadFile(list, small.Path());
                            break;
                        case 10:
                            MergeLines(list, merge.Path());
                            break;
                        case 12:  // one row edited, a step of its own kind
                            if (rows != 0) {
                                TUpdateGuard guard(list);
                                const std::uint32_t row = someRow();
                                list.SetNewLineAt(row, someText(row));
                            }
                            break;
                        case 13:  // two rows, or one twice
                            if (rows != 0) {
                                TUpdateGuard guard(list);
                                const std::uint32_t first = someRow();
                                list.SetNewLineAt(first, someText(first));
                                const std::uint32_t second = random() % 2 ? first : someRow();
                                list.SetNewLineAt(second, someText(second));
                            }
                            break;
                        case 14:  // an edit, then a command in the same step
                            if (rows != 0) {
                                TUpdateGuard guard(list);
                                const std::uint32_t row = someRow();
                                list.SetNewLineAt(row, someText(row));
                                if (random() % 2) {
                                    UpperCase(list);
                                } else {
                                    RemoveBlankLines(list);
                                }
                            }
                            break;
                        default:
                            RunRepeatable(list, pick);
                            break;
                    }
                } catch (const std::exception&) {
                    failed = true;
                }
                const Rows after = Snapshot(list);
                ExpectRows(list, after);
                if (after != before) {
                    EXPECT_FALSE(failed);
                    undo.push_back(before);
                    redo.clear();
                }
            }
            if (replays) {  // the budget gives up the oldest steps first
                ASSERT_LE(list.UndoCount(), undo.size());
                undo.erase(undo.begin(),
                           undo.end() - static_cast<std::ptrdiff_t>(list.UndoCount()));
            }
            ASSERT_EQ(list.UndoCount(), undo.size());
            ASSERT_EQ(list.RedoCount(), redo.size());
        }
        // All the way back and forth again.
        while (!undo.empty()) {
            redo.push_back(Snapshot(list));
            ASSERT_TRUE(list.Undo());
            ExpectRows(list, undo.back());
            undo.pop_back();
        }
        EXPECT_FALSE(list.Undo());
        while (!redo.empty()) {
            ASSERT_TRUE(list.Redo());
            ExpectRows(list, redo.back());
            redo.pop_back();
        }
        EXPECT_FALSE(list.Redo());
    }
}

TEST(LineHistory, ActionsThatChangeNothingKeepTheRedoSteps) {
    TLineList list;
    {
        TUpdateGuard load(list);
        FillSame(list, {"ABC", "DEF"});
    }
    UpperCase(list);  // already upper case: no step
    EXPECT_EQ(list.UndoCount(), 1u);
    AddCharacters(list, "x", PlaceMode::Suffix, "1");
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.RedoCount(), 1u);
    {
        TUpdateGuard guard(list);  // a row changed and changed back: no step
        list.SetNewLineAt(0, "changed");
        list.SetNewLineAt(0, "ABC");
    }
    list.Reset();                                          // nothing edited: no step
    EXPECT_THROW(RemoveFirst(list, "x"), std::exception);  // fails: no step
    EXPECT_EQ(list.UndoCount(), 1u);
    ASSERT_TRUE(list.Redo());
    ExpectRows(list, {{"ABC", "ABCx"}, {"DEF", "DEFx"}});
}

// The files the rows came from follow the rows through undo and redo, and a load after an
// undo forgets the files of the steps it drops.
TEST(LineHistory, SourceFilesFollowTheRows) {
    const TempFile a("a\n");
    const TempFile b("b\n");
    const TempFile empty("");
    TLineList list;
    using Names = std::vector<std::string>;
    ASSERT_EQ(LoadFile(list, a.Path()), TLoadResult::Loaded);
    ASSERT_EQ(LoadFile(list, b.Path()), TLoadResult::Loaded);
    EXPECT_EQ(list.SourceFiles(), (Names{a.Path(), b.Path()}));
    UpperCase(list);  // rows change, their files do not
    ASSERT_TRUE(list.Undo());
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.SourceFiles(), Names{a.Path()});
    ASSERT_EQ(LoadFile(list, a.Path()), TLoadResult::Loaded);
    EXPECT_EQ(list.SourceFiles(), (Names{a.Path(), a.Path()}));
    EXPECT_EQ(list.RedoCount(), 0u);
    ASSERT_TRUE(list.Undo());
    ASSERT_TRUE(list.Undo());
    EXPECT_TRUE(list.SourceFiles().empty());
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.SourceFiles(), Names{a.Path()});
    // A file with no line is loaded all the same: a step of its own.
    ASSERT_EQ(LoadFile(list, empty.Path()), TLoadResult::Loaded);
    EXPECT_EQ(list.SourceFiles(), (Names{a.Path(), empty.Path()}));
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.SourceFiles(), Names{a.Path()});
    // What is skipped or fails is no source.
    EXPECT_EQ(LoadFile(list, a.Path() + ".missing"), TLoadResult::NoSuchFile);
    EXPECT_EQ(list.SourceFiles(), Names{a.Path()});
}

// Editing one row of many keeps that row's reference, not a copy of the rows, and its undo
// leaves the rows where they are, so that the grid keeps its place.
TEST(LineHistory, ARowEditKeepsOnlyThatRow) {
    TLineList list;
    std::vector<std::string> lines(100000);
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i);
    {
        TUpdateGuard load(list);
        FillSame(list, lines);
    }
    UpperCase(list);
    const std::size_t kept = list.HistoryBytes();
    const std::uint64_t removals = list.RemovalGeneration();
    {
        TUpdateGuard edit(list);
        list.SetNewLineAt(5, "five");
    }
    EXPECT_EQ(list.UndoCount(), 3u);
    EXPECT_LT(list.HistoryBytes(), kept + 1000);
    {
        TUpdateGuard edit(list);
        list.SetNewLineAt(7, "line 7");  // back to its old text
    }
    EXPECT_FALSE(list.IsChangedAt(7));
    EXPECT_EQ(list.ChangedCount(), lines.size() - 1);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.NewLineAt(7), "LINE 7");
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.NewLineAt(5), "LINE 5");
    EXPECT_EQ(list.ChangedCount(), lines.size());
    EXPECT_EQ(list.RemovalGeneration(), removals);
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.NewLineAt(5), "five");
    ASSERT_TRUE(list.Undo());
    ASSERT_TRUE(list.Undo());  // the upper case
    EXPECT_EQ(list.NewLineAt(5), "line 5");
    EXPECT_EQ(list.ChangedCount(), 0u);
}

TEST(LineHistory, UndoInsideABracketIsRefused) {
    TLineList list;
    TUpdateGuard guard(list);
    EXPECT_THROW(list.Undo(), std::logic_error);
}

TEST(LineHistory, BudgetDropsTheOldestStepsFirst) {
    TLineList list;
    std::vector<std::string> lines(1000);
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i);
    {
        TUpdateGuard load(list);
        FillSame(list, lines);
    }
    // A step keeps two 8-byte references per row (8 KB each here) and the texts it replaced.
    list.SetHistoryBudget(60000);
    std::vector<Rows> states{Snapshot(list)};
    for (int i = 0; i < 8; ++i) {
        AddCharacters(list, std::string(1, static_cast<char>('a' + i)), PlaceMode::Prefix, "1");
        states.push_back(Snapshot(list));
        EXPECT_LE(list.HistoryBytes(), 60000u);
    }
    const std::size_t kept = list.UndoCount();
    EXPECT_GE(kept, 1u);
    EXPECT_LT(kept, 8u);
    for (std::size_t back = 1; back <= kept; ++back) {
        ASSERT_TRUE(list.Undo());
        ExpectRows(list, states[states.size() - 1 - back]);
    }
    EXPECT_FALSE(list.Undo());
    for (std::size_t again = kept; again >= 1; --again) {
        ASSERT_TRUE(list.Redo());
        ExpectRows(list, states[states.size() - again]);
    }

    // One step larger than the budget is still done, with nothing to undo.
    list.SetHistoryBudget(1000);
    UpperCase(list);
    EXPECT_EQ(list.UndoCount(), 0u);
    EXPECT_EQ(list.NewLineAt(0), "HGFEDCBALINE 0");
    EXPECT_FALSE(list.Undo());
}

// A load after an undone load reads into the memory the undone one took: undo and load
// again, round after round, keep the store as large as one load of each file.
TEST(LineHistory, AnUndoneLoadGivesItsTextToTheNextLoad) {
    const TempFile a("a1\na2\n");
    const TempFile b(std::string(5000, 'b') + "\nb2\n");
    TLineList list;
    ASSERT_EQ(LoadFile(list, a.Path()), TLoadResult::Loaded);
    const std::size_t afterA = list.OldTextStore().Size();
    const Rows rowsOfA = Snapshot(list);
    ASSERT_EQ(LoadFile(list, b.Path()), TLoadResult::Loaded);
    const std::size_t afterB = list.OldTextStore().Size();
    const Rows rowsOfBoth = Snapshot(list);
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(list.Undo());
        ExpectRows(list, rowsOfA);
        EXPECT_EQ(list.RedoCount(), 1u);
        ASSERT_EQ(LoadFile(list, b.Path()), TLoadResult::Loaded);
        EXPECT_EQ(list.OldTextStore().Size(), afterB) << "round " << round;
        EXPECT_EQ(list.RedoCount(), 0u);
        ExpectRows(list, rowsOfBoth);
    }
    // Every step back and forth still holds its rows.
    ASSERT_TRUE(list.Undo());
    ExpectRows(list, rowsOfA);
    ASSERT_TRUE(list.Undo());
    ExpectRows(list, {});
    // Both loads undone: the next file goes where the first went.
    ASSERT_EQ(LoadFile(list, b.Path()), TLoadResult::Loaded);
    EXPECT_EQ(list.OldTextStore().Size(), afterB - afterA);
    ASSERT_TRUE(list.Undo());
    ExpectRows(list, {});
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.OldLineAt(1), "b2");

    // A command undone leaves no loaded text behind: its redo stays until the load is done.
    UpperCase(list);
    ASSERT_TRUE(list.Undo());
    const std::size_t before = list.OldTextStore().Size();
    ASSERT_EQ(LoadFile(list, a.Path()), TLoadResult::Loaded);
    EXPECT_EQ(list.OldTextStore().Size(), before + afterA);
    EXPECT_EQ(list.OldLineAt(2), "a1");
}

// Two files loaded as one action while a command's redo stands: the second load must not
// take back the text the first has just read.
TEST(LineHistory, ASecondFileOfOneActionKeepsTheFirstFilesText) {
    const TempFile a("a1\na2\n");
    const TempFile b("b1\nb2\n");
    TLineList list;
    ASSERT_EQ(LoadFile(list, a.Path()), TLoadResult::Loaded);
    UpperCase(list);
    ASSERT_TRUE(list.Undo());
    {
        const TUpdateGuard drop(list);
        ASSERT_EQ(LoadFile(list, a.Path()), TLoadResult::Loaded);
        ASSERT_EQ(LoadFile(list, b.Path()), TLoadResult::Loaded);
    }
    ExpectRows(
        list, {{"a1", "a1"}, {"a2", "a2"}, {"a1", "a1"}, {"a2", "a2"}, {"b1", "b1"}, {"b2", "b2"}});
}

// Under a memory cap, a command that does not fit beside the undo steps is done once the
// oldest give way, and says how many did; with none left it fails, changing no row.
TEST(LineHistory, OldStepsGiveWayToACommandThatDoesNotFit) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t kRowBytes = std::size_t{8} << 10;
    struct CapGuard {
        ~CapGuard() { TVirtualBuffer::SetCommitCap(~std::size_t{0}); }
    } cap;
    TLineList list;
    list.SetHistoryBudget(std::size_t{1} << 40);
    {
        TUpdateGuard load(list);
        FillSame(list, std::vector<std::string>(2000, "row"));
    }
    // Four steps after the load, each keeping 16 MiB of texts that the next replaced.
    for (char c = 'a'; c < 'e'; ++c) {
        ApplyToAllLines(list, [c] {
            return [c](std::string_view, std::uint32_t, TTextSink& out) {
                std::memset(out.Extend(kRowBytes), c, kRowBytes);
            };
        });
    }
    ASSERT_EQ(list.UndoCount(), 5u);
    // Room for a little more than what is committed now.
    TVirtualBuffer::SetCommitCap(TVirtualBuffer::CommittedTotal() + 4 * kMiB);

    ApplyToAllLines(list, [] {
        return [](std::string_view, std::uint32_t, TTextSink& out) {
            std::memset(out.Extend(kRowBytes), 'e', kRowBytes);
        };
    });
    EXPECT_TRUE(list.NewLineAt(1999) == std::string(kRowBytes, 'e'));
    const std::size_t givenUp = list.TakeStepsGivenUp();
    EXPECT_GE(givenUp, 1u);
    EXPECT_EQ(list.TakeStepsGivenUp(), 0u);  // told once
    EXPECT_EQ(list.UndoCount(), 5u - givenUp + 1u);
    ASSERT_TRUE(list.Undo());
    EXPECT_TRUE(list.NewLineAt(0) == std::string(kRowBytes, 'd'));
    ASSERT_TRUE(list.Redo());

    // Four times as much text cannot fit even without any step.
    const Rows before = Snapshot(list);
    EXPECT_THROW(ApplyToAllLines(list,
                                 [] {
                                     return [](std::string_view, std::uint32_t, TTextSink& out) {
                                         std::memset(out.Extend(4 * kRowBytes), 'f', 4 * kRowBytes);
                                     };
                                 }),
                 std::bad_alloc);
    EXPECT_TRUE(Snapshot(list) == before);
    EXPECT_EQ(list.UndoCount(), 0u);
    EXPECT_EQ(list.TakeStepsGivenUp(), 5u - givenUp + 1u);
}

}  // namespace
}  // namespace stravo
