/*
 * Exercises TLineList, a list of rows that each pair an OldLine with a NewLine, from single edits
 * up to rewrites and removals across the whole list. A test fills a list, acts on it directly or
 * through TLineData handles, and compares a Snapshot of the rows with literal rows, an earlier
 * snapshot or a model kept beside it. Listener counts, UndoCount and StepCount show how an action
 * is bracketed and recorded. The tests share no list, but the commit cap belongs to TVirtualBuffer
 * as a whole, so a test that sets it must put it back.
 */
#include "document/line_list.h"
#include "tests/support/line_handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/new_text_pass.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::Fill;
using testing_rows::FillSame;
using testing_rows::Rows;
using testing_rows::Snapshot;

TEST(LineList, EmptyListHasNoRows) {
    TLineList list;
    EXPECT_FALSE(FirstLine(list));
    EXPECT_FALSE(LastLine(list));
    EXPECT_EQ(list.LineCount(), 0u);
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    // Reset has nothing to restore here, yet it still notifies once, so a listener may not take a
    // call as proof that a row changed.
    list.Reset();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(list.LineCount(), 0u);
}

TEST(LineList, AppendNumbersRowsAndRemovalRenumbers) {
    TLineList list;
    FillSame(list, {"a", "b", "c"});
    TLineData third = LastLine(list);
    TLineData middle = NextLine(list, FirstLine(list));
    EXPECT_EQ(third.Index(), 2u);
    RemoveLine(list, middle);
    EXPECT_FALSE(middle);
    EXPECT_EQ(third.Index(), 1u);
    EXPECT_EQ(third.OldLine(), "c");
    EXPECT_EQ(Snapshot(list), (Rows{{"a", "a"}, {"c", "c"}}));
}

TEST(LineList, HandlesFollowTheirRowsThroughAppendsAndRemovals) {
    TLineList list;
    FillSame(list, {"a", "b", "c", "d"});
    TLineData d = LastLine(list);
    TLineData copy = d;
    TLineData a = FirstLine(list);
    list.AppendLine("e", "e");
    TLineData b = NextLine(list, a);
    // The rows are a, b, c, d, e by now. Without b, d stands at 2, and once a is gone as well it
    // stands at 1.
    RemoveLine(list, b);
    EXPECT_EQ(d.Index(), 2u);
    EXPECT_EQ(copy.NewLine(), "d");
    RemoveLine(list, a);
    EXPECT_EQ(d.Index(), 1u);
    EXPECT_EQ(copy.Index(), 1u);
    // Removing through one handle empties the other handles to that row too, so d turns empty
    // although it was never passed in.
    RemoveLine(list, copy);
    EXPECT_FALSE(d);
    EXPECT_FALSE(copy);
    EXPECT_EQ(Snapshot(list), (Rows{{"c", "c"}, {"e", "e"}}));
}

TEST(LineList, LastToFirstWalkRemovingEveryRowVisitsEachOnce) {
    TLineList list;
    FillSame(list, {"a", "b", "c", "d"});
    std::string visited;
    for (TLineData row = LastLine(list); row;) {
        visited += row.OldLine();
        // The row before must be fetched first, because RemoveLine leaves row empty and there
        // would be nothing to walk on from. At the first row PreviousLine gives an empty handle,
        // which ends the loop.
        TLineData previous = PreviousLine(list, row);
        RemoveLine(list, row);
        row = previous;
    }
    EXPECT_EQ(visited, "dcba");
    EXPECT_EQ(list.LineCount(), 0u);
    EXPECT_FALSE(FirstLine(list));
}

TEST(LineList, LastToFirstWalkRemovingTheFirstRowEndsCleanly) {
    TLineList list;
    FillSame(list, {"a", "b", "c"});
    std::string visited;
    for (TLineData row = LastLine(list); row;) {
        visited += row.OldLine();
        TLineData previous = PreviousLine(list, row);
        // Only the last stop of the walk removes anything. By then previous is already empty, so
        // the loop ends without visiting b again, which has moved up to index 0.
        if (row.Index() == 0) RemoveLine(list, row);
        row = previous;
    }
    EXPECT_EQ(visited, "cba");
    EXPECT_EQ(Snapshot(list), (Rows{{"b", "b"}, {"c", "c"}}));
}

TEST(LineList, ForwardWalkGoesOnAfterRemovingLaterRows) {
    TLineList list;
    FillSame(list, {"a", "b", "c"});
    TLineData first = FirstLine(list);
    TLineData third = LastLine(list);
    RemoveLine(list, third);
    TLineData second = LastLine(list);
    RemoveLine(list, second);
    EXPECT_FALSE(NextLine(list, first));
    EXPECT_EQ(first.Index(), 0u);
    EXPECT_EQ(list.LineCount(), 1u);
}

TEST(LineList, ChangedMeansDifferentBytes) {
    struct Case {
        std::string oldText, newText;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"abc", "ABC", true}, {"abc", "abc ", true}, {"abc", "abc", false},
        {"", "", false},      {"", "x", true},       {"x", "", true},
    };
    for (const Case& c : cases) {
        TLineList list;
        const TLineData row(list, list.AppendLine(c.oldText, c.newText));
        EXPECT_EQ(row.IsChanged(), c.changed) << c.oldText << " / " << c.newText;
        EXPECT_EQ(row.NewLine(), c.newText);
    }
}

// Whether a row is changed follows from comparing its present texts, not from its having been
// edited. Both ways of writing NewLine are tried, a handle's setter and a rewrite of the list.
TEST(LineList, EditingBackToTheOldBytesIsNoChange) {
    TLineList list;
    TLineData row(list, list.AppendLine("abc", "abc"));
    row.SetNewLine("xyz");
    EXPECT_TRUE(row.IsChanged());
    row.SetNewLine("abc");
    EXPECT_FALSE(row.IsChanged());
    // The result xbc is as long as abc, so a comparison of lengths alone would miss this change.
    list.RewriteNewLines(
        [](std::string_view, std::uint32_t, TTextSink& out) { out.Append("xbc"); });
    EXPECT_TRUE(list.IsChangedAt(0));
    list.RewriteNewLines(
        [](std::string_view, std::uint32_t, TTextSink& out) { out.Append("abc"); });
    EXPECT_FALSE(list.IsChangedAt(0));
}

TEST(LineList, ResetRestoresTextsButNotRemovedRows) {
    TLineList list;
    FillSame(list, {"a", "b", "c"});
    // Gives each row a change for Reset to take back: a! and c! return to a and c, while b,
    // removed in between, stays away.
    list.RewriteNewLines([](std::string_view text, std::uint32_t, TTextSink& out) {
        out.Append(text);
        out.Append('!');
    });
    TLineData b = NextLine(list, FirstLine(list));
    RemoveLine(list, b);
    list.Reset();
    EXPECT_EQ(Snapshot(list), (Rows{{"a", "a"}, {"c", "c"}}));
    EXPECT_FALSE(list.IsChangedAt(0));
    EXPECT_FALSE(list.IsChangedAt(1));
}

// SetEncoding changes how the bytes are to be read and leaves the bytes themselves alone, unlike
// ConvertTo.
TEST(LineList, SwitchingTheEncodingChangesNoByteAndNotifiesOnce) {
    TLineList list;
    EXPECT_EQ(list.Encoding(), TTextEncoding::Windows1252);
    list.AppendLine("caf\xC3\xA9", "\xE9t\xE9");
    const auto before = Snapshot(list);
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    list.SetEncoding(TTextEncoding::Utf8);
    EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(notified, 1);
    list.SetEncoding(TTextEncoding::Windows1252);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(Snapshot(list), before);
    EXPECT_TRUE(list.IsChangedAt(0));
}

// A conversion turns OldLine and NewLine alike, so no row turns changed by it, and it is one
// step that undo takes back with the encoding.
TEST(LineList, ConvertingKeepsRowsAsChangedAsTheyWereInOneStep) {
    const std::string longWestern(std::size_t{17} << 20, '\xE9');  // past the packed length
    TLineList list;
    Fill(list, {{"caf\xE9", "caf\xE9"}, {"\x80", "\x80!"}, {"", ""}, {longWestern, "x"}});
    list.SetFileEncoding(TFileEncoding::Windows1252);
    const Rows western = Snapshot(list);
    list.ConvertTo(TTextEncoding::Utf8);
    EXPECT_EQ(list.Format().encoding, TFileEncoding::Utf8);
    std::string longUtf8;
    for (std::size_t i = 0; i < longWestern.size(); ++i) longUtf8 += "\xC3\xA9";
    // Each byte E9 becomes the two bytes C3 A9, so the 17 MiB row grows to 34 MiB, and the byte
    // 80, the euro sign in Windows-1252, becomes three bytes. Plain ASCII stays as it is.
    const Rows utf8 = {{"caf\xC3\xA9", "caf\xC3\xA9"},
                       {"\xE2\x82\xAC", "\xE2\x82\xAC!"},
                       {"", ""},
                       {longUtf8, "x"}};
    EXPECT_EQ(Snapshot(list), utf8);
    EXPECT_EQ(list.ChangedCount(), 2u);
    EXPECT_FALSE(list.IsChangedAt(0));
    EXPECT_EQ(list.UndoCount(), 1u);

    list.ConvertTo(TTextEncoding::Utf8);  // already: nothing, no step
    EXPECT_EQ(list.UndoCount(), 1u);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.Encoding(), TTextEncoding::Windows1252);
    EXPECT_EQ(Snapshot(list), western);
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(Snapshot(list), utf8);

    list.ConvertTo(TTextEncoding::Windows1252);
    EXPECT_EQ(Snapshot(list), western);
    EXPECT_EQ(list.Format().encoding, TFileEncoding::Windows1252);
}

TEST(LineList, ConvertingToWindows1252FailsOnTheFirstRowItCannotHold) {
    TLineList list;
    list.SetEncoding(TTextEncoding::Utf8);
    // Row 0 fits, as does the OldLine of row 1, but its NewLine has a character with no
    // Windows-1252 byte. Row 2 would fail as well and must not be the one reported.
    Fill(list, {{"caf\xC3\xA9", "caf\xC3\xA9"}, {"ok", "\xE6\x97\xA5"}, {"\xE6\x97\xA5", "x"}});
    const Rows before = Snapshot(list);
    const std::size_t steps = list.UndoCount();
    try {
        list.ConvertTo(TTextEncoding::Windows1252);
        ADD_FAILURE() << "converted";
    } catch (const TRowDoesNotFit& error) {
        EXPECT_EQ(error.Index(), 1u);  // its NewLine
    }
    EXPECT_EQ(Snapshot(list), before);
    EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(list.UndoCount(), steps);
}

// Switching the form or the line end is no step, and undoing a later step leaves the switch.
TEST(LineList, SwitchesOfTheFormAreNoStepAndOutliveUndo) {
    TLineList list;
    list.SetEncoding(TTextEncoding::Utf8);
    FillSame(list, {"a"});
    const std::size_t steps = list.UndoCount();
    list.SetFileEncoding(TFileEncoding::Utf16Be);
    list.SetLineEnd(TLineEnd::Cr);
    EXPECT_EQ(list.UndoCount(), steps);
    {
        // The edit gets a bracket of its own that closes before Undo is called, so that there is a
        // finished step to take back.
        TUpdateGuard edit(list);
        list.SetNewLineAt(0, "b");
    }
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(list.Format().encoding, TFileEncoding::Utf16Be);
    EXPECT_EQ(list.Format().lineEnd, TLineEnd::Cr);
}

// Callers tell a command that changed rows from one that did not by the count of steps,
// which the history's own counts cannot show once it is full.
TEST(LineList, StepCountGrowsWithEachStepAndNothingElse) {
    // One action and the number of steps it must add. The actions run in order on one list, so
    // each finds the rows as the one before left them.
    struct TAction {
        const char* name;
        std::function<void(TLineList&)> act;
        int steps;
    };
    const std::vector<TAction> actions = {
        {"a change",
         [](TLineList& l) {
             TUpdateGuard g(l);
             l.SetNewLineAt(0, "x");
         },
         1},
        {"a change made back",
         [](TLineList& l) {
             TUpdateGuard g(l);
             l.SetNewLineAt(1, "y");
             // Row 1 held b when the bracket opened, so the bracket ends where it began and leaves
             // no step.
             l.SetNewLineAt(1, "b");
         },
         0},
        {"nested brackets",
         [](TLineList& l) {
             TUpdateGuard outer(l);
             {
                 TUpdateGuard inner(l);
                 l.SetNewLineAt(1, "y");
             }
             // Puts row 0 back from the x of the first action to a, and row 1 from y to b. It is
             // row 0 that makes this a step, since the edits to row 1 alone would cancel out.
             l.Reset();
         },
         1},
        {"a change abandoned",
         [](TLineList& l) {
             TUpdateGuard g(l);
             l.SetNewLineAt(0, "z");
             l.AbandonAction();
         },
         0},
        {"a change of the line end", [](TLineList& l) { l.SetLineEnd(TLineEnd::Cr); }, 0},
        {"undo", [](TLineList& l) { l.Undo(); }, 0},
        {"redo", [](TLineList& l) { l.Redo(); }, 0},
        {"rows removed",
         [](TLineList& l) { l.RemoveLinesIf([](std::uint32_t i) { return i == 0; }); }, 1},
    };
    TLineList list;
    list.SetHistoryBudget(1);  // a full history keeps no more steps: the count goes on
    FillSame(list, {"a", "b"});
    for (const TAction& action : actions) {
        SCOPED_TRACE(action.name);
        const std::uint64_t before = list.StepCount();
        action.act(list);
        EXPECT_EQ(list.StepCount(), before + action.steps);
    }
}

TEST(LineList, OnlyTheOutermostBracketNotifies) {
    TLineList list;
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    list.OpenUpdate();
    list.OpenUpdate();
    list.AppendLine("a", "a");
    // Brings the depth from 2 to 1, which is still inside the outer bracket, so the appended row
    // is not announced yet.
    list.CloseUpdate();
    EXPECT_EQ(notified, 0);
    list.CloseUpdate();
    EXPECT_EQ(notified, 1);
    list.CloseUpdate();  // unbalanced: ignored
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(list.UpdateDepth(), 0);
}

TEST(LineList, GuardClosesTheBracketWhenWorkThrows) {
    TLineList list;
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    // Unwinding destroys inner before outer, so the depth goes from 2 to 1 to 0, and only the
    // second close notifies.
    EXPECT_THROW(
        {
            TUpdateGuard outer(list);
            TUpdateGuard inner(list);
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(list.UpdateDepth(), 0);
    EXPECT_EQ(notified, 1);
}

TEST(LineList, FailedRewriteChangesNoRow) {
    TLineList list;
    FillSame(list, {"a", "b", "c", "d"});
    FirstLine(list).SetNewLine("A");
    list.RewriteNewLines([](std::string_view text, std::uint32_t, TTextSink& out) {
        out.Append(text);
        out.Append('1');
    });
    const Rows before = Snapshot(list);
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    EXPECT_THROW(
        list.RewriteNewLines([](std::string_view text, std::uint32_t index, TTextSink& out) {
            // The rule writes its result for row 2 before it throws, so output for rows 0 to 2 has
            // been produced and has to be dropped whole.
            out.Append(text);
            out.Append("22");
            if (index == 2) throw std::runtime_error("rule failed");
        }),
        std::runtime_error);
    EXPECT_EQ(Snapshot(list), before);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(list.UpdateDepth(), 0);
}

// A result that cannot fit fails after its first rows, not once memory has run out, and a
// result that fits is not refused because its first rows are long.
TEST(LineList, ARewriteTooLargeForTheMemoryCapFailsEarly) {
    // At 64 KiB a row, 8192 rows of new text fill the cap. The bound of kRows / 4 checked below is
    // 10000 calls, which leaves little room to go on after that.
    constexpr std::size_t kCap = std::size_t{512} << 20;
    constexpr std::size_t kRowBytes = std::size_t{64} << 10;
    constexpr std::uint32_t kRows = 40000;  // 2.5 GiB of new text
    // The cap is static state of TVirtualBuffer and outlasts the list. The destructor lifts it
    // however the test is left, so that later tests do not run under it.
    struct CapGuard {
        CapGuard() { TVirtualBuffer::SetCommitCap(kCap); }
        ~CapGuard() { TVirtualBuffer::SetCommitCap(~std::size_t{0}); }
    } cap;
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "rows edited before" : "no row edited before");
        TLineList list;
        for (std::uint32_t i = 0; i < kRows; ++i) list.AppendLine("row", "row");
        if (edited) list.SetNewLineAt(1, "edited");
        const Rows before = Snapshot(list);
        std::uint32_t calls = 0;
        EXPECT_THROW(list.RewriteNewLines([&](std::string_view, std::uint32_t, TTextSink& out) {
            ++calls;
            std::memset(out.Extend(kRowBytes), 'x', kRowBytes);
        }),
                     std::bad_alloc);
        EXPECT_EQ(Snapshot(list), before);
        EXPECT_LT(calls, kRows / 4) << "it went on long after the result could not fit";

        list.RewriteNewLines([&](std::string_view, std::uint32_t index, TTextSink& out) {
            // The 1500 long rows take about 94 MiB and the other 38500 one byte each, well under
            // the cap. Judging the total by the first rows would give 40000 times 64 KiB and
            // refuse a result that fits.
            const std::size_t size = index < 1500 ? kRowBytes : 1;
            std::memset(out.Extend(size), 'y', size);
        });
        EXPECT_EQ(list.NewLineAt(0), std::string(kRowBytes, 'y'));
        EXPECT_EQ(list.NewLineAt(kRows - 1), "y");
    }
}

// A block a long result leaves free is taken again by a short one, which a kept step may then
// hold for long: the memory past its text must not go with it, or every such step would hold
// a long result's memory while the history counts a short one's.
TEST(LineList, AShortResultInAFormerLongOnesBlockHoldsOnlyItsText) {
    TLineList list;
    for (std::uint32_t i = 0; i < 200000; ++i) list.AppendLine("row " + std::to_string(i), "");
    // A long result is 200000 rows of 120 bytes, or 24,000,000 bytes. The budget of 40 MiB holds
    // one of these but not two, so older long results have to be given up as the rounds go on.
    list.SetHistoryBudget(std::size_t{40} << 20);  // room for one long result
    const std::string wide(120, 'w');
    std::vector<std::size_t> committed;
    for (int round = 0; round < 8; ++round) {
        list.RewriteNewLines([&](std::string_view, std::uint32_t, TTextSink& out) {
            out.Append(wide);  // 24 MB
        });
        list.RewriteNewLines([](std::string_view, std::uint32_t index, TTextSink& out) {
            out.Append(index % 7 == 0 ? "s" : "");
        });
        committed.push_back(TVirtualBuffer::CommittedTotal());
    }
    EXPECT_EQ(list.NewLineAt(7), "s");
    EXPECT_EQ(list.NewLineAt(8), "");
    // With no steps kept, nothing would hold on to the short results, and the bound below would
    // prove little.
    EXPECT_GE(list.UndoCount(), 2u);
    // Beyond the second round, no more than the room each kept short result may keep ahead.
    EXPECT_LE(committed.back(), committed[1] + (std::size_t{24} << 20))
        << "the memory held grew with each round, from " << committed[1] << " to "
        << committed.back();
    // Every kept step still undoes exactly.
    while (list.Undo()) {
    }
    EXPECT_EQ(list.UndoCount(), 0u);
}

// A line of 16 MiB or more needs the long form of the row's length.
TEST(LineList, LongLinesKeepTheirLength) {
    TLineList list;
    // The rewrite doubles these 17 MiB to 34 MiB and the handle then sets 20 MiB, so both ways of
    // writing NewLine meet a long row. The short row beside it shows that a neighbour's length is
    // not disturbed.
    const std::string longOld(std::size_t{17} << 20, 'x');
    list.AppendLine(longOld, longOld);
    list.AppendLine("short", "short");
    EXPECT_EQ(list.OldLineAt(0).size(), longOld.size());
    list.RewriteNewLines([](std::string_view text, std::uint32_t, TTextSink& out) {
        out.Append(text);
        out.Append(text);
    });
    EXPECT_EQ(list.NewLineAt(0).size(), 2 * longOld.size());
    EXPECT_EQ(list.NewLineAt(1), "shortshort");
    FirstLine(list).SetNewLine(std::string(std::size_t{20} << 20, 'y'));
    EXPECT_EQ(list.NewLineAt(0).size(), std::size_t{20} << 20);
    EXPECT_EQ(list.OldLineAt(0), longOld);
}

// Walks from the first row with NextLine, so the cost grows with index. The index must be below
// LineCount, since the loop ends only on reaching it.
TLineData RowAt(TLineList& list, std::size_t index) {
    TLineData row = FirstLine(list);
    while (row.Index() != index) row = NextLine(list, row);
    return row;
}

/// The literal walk: last to first, RemoveLine on each row that is to go.
Rows WalkRemoving(const Rows& rows, const std::vector<bool>& gone) {
    TLineList list;
    Fill(list, rows);
    for (TLineData row = LastLine(list); row;) {
        TLineData previous = PreviousLine(list, row);
        // Going backwards, only rows behind this one have been removed, so its index is still the
        // one it had in rows, and gone can be looked up with it. With rows a, b, c of which a and
        // c are to go, c goes at 2, b stays at 1 and a goes at 0.
        if (gone[row.Index()]) RemoveLine(list, row);
        row = previous;
    }
    return Snapshot(list);
}

// The list against a plain model under random appends, edits, rewrites, removals and
// resets; batch removal against the literal walk; the count of changed rows throughout.
TEST(LineList, BehavesLikeAPlainModel) {
    std::mt19937 random(12345);
    auto text = [&] {
        std::string s(random() % 6, 'a');
        for (char& c : s) c = static_cast<char>('a' + random() % 3);
        return s;
    };
    TLineList list;
    Rows model;
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    for (int step = 0; step < 3000; ++step) {
        const int before = notified;
        switch (random() % 6) {
            case 0: {
                const std::string s = text();
                list.AppendLine(s, s);
                model.emplace_back(s, s);
                break;
            }
            case 1:
                if (!model.empty()) {
                    const auto i = static_cast<std::uint32_t>(random() % model.size());
                    const std::string s = text();
                    list.SetNewLineAt(i, s);
                    model[i].second = s;
                }
                break;
            case 2: {
                const std::string suffix = text();
                // Now and then the rule fails part way: then no row may have changed.
                const bool fails = !model.empty() && random() % 4 == 0;
                const std::size_t failAt = fails ? random() % model.size() : 0;
                auto rewrite = [&] {
                    list.RewriteNewLines([&](std::string_view t, std::uint32_t i, TTextSink& out) {
                        // Even rows lose their first half, rounded down, and odd rows keep all:
                        // abc with the suffix x becomes bcx in row 0 and abcx in row 1. The model
                        // does the same with erase below.
                        out.Append(i % 2 == 0 ? t.substr(t.size() / 2) : t);
                        out.Append(suffix);
                        if (fails && i == failAt) throw std::runtime_error("rule failed");
                    });
                };
                if (fails) {
                    EXPECT_THROW(rewrite(), std::runtime_error);
                    // The model is left as it was, and the comparison after the switch then shows
                    // that the list is too.
                    break;
                }
                rewrite();
                for (std::size_t i = 0; i < model.size(); ++i) {
                    std::string& s = model[i].second;
                    if (i % 2 == 0) s.erase(0, s.size() / 2);
                    s += suffix;
                }
                if (model.empty()) {
                    EXPECT_EQ(notified, before + 1);
                }
                break;
            }
            case 3: {
                std::vector<bool> gone(model.size());
                for (std::size_t i = 0; i < gone.size(); ++i) gone[i] = random() % 4 == 0;
                // Handles to the first row that stays and the first that goes, made before the
                // removal to see what becomes of each. Either one stays empty if there is no such
                // row.
                TLineData kept;
                TLineData removed;
                for (std::size_t i = 0; i < gone.size(); ++i) {
                    if (gone[i] && !removed) removed = RowAt(list, i);
                    if (!gone[i] && !kept) kept = RowAt(list, i);
                }
                const std::string keptText = kept ? std::string(kept.OldLine()) : "";
                const Rows expected = WalkRemoving(model, gone);
                // The rule is asked with the row numbers from before the removal, which is what
                // gone is indexed by. The bool() turns the proxy of vector<bool> into a plain
                // value to return.
                list.RemoveLinesIf([&](std::uint32_t i) { return bool(gone[i]); });
                // One call is due whatever the rows, even if none of them goes.
                EXPECT_EQ(notified, before + 1);
                Rows next;
                for (std::size_t i = 0; i < model.size(); ++i) {
                    if (!gone[i]) next.push_back(model[i]);
                }
                model = next;
                EXPECT_EQ(model, expected);
                EXPECT_FALSE(removed);
                if (kept) {
                    EXPECT_EQ(kept.OldLine(), keptText);
                }
                break;
            }
            case 4:
                if (random() % 10 == 0) {
                    list.Reset();
                    for (auto& row : model) row.second = row.first;
                }
                break;
            default:
                if (!model.empty() && random() % 3 == 0) {
                    const auto i = static_cast<std::uint32_t>(random() % model.size());
                    TLineData row = RowAt(list, i);
                    RemoveLine(list, row);
                    model.erase(model.begin() + i);
                }
                break;
        }
        // The count is checked first and ends the test on a mismatch, because the loop below uses
        // the model's indexes on the list.
        ASSERT_EQ(list.LineCount(), model.size());
        std::uint32_t changed = 0;
        for (std::uint32_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(list.OldLineAt(i), model[i].first) << "step " << step;
            ASSERT_EQ(list.NewLineAt(i), model[i].second) << "step " << step;
            ASSERT_EQ(list.IsChangedAt(i), model[i].first != model[i].second);
            if (model[i].first != model[i].second) ++changed;
        }
        ASSERT_EQ(list.ChangedCount(), changed) << "step " << step;
    }
}

}  // namespace
}  // namespace stravo

namespace stravo {
namespace {

// A removal answered in stretches leaves what the same removal answered row by row leaves:
// the rows, which of them are edited, where watched rows went, and one step to undo.
TEST(LineList, RemovalInStretchesMatchesRemovalRowByRow) {
    std::mt19937 random(9);
    for (int round = 0; round < 40; ++round) {
        const std::uint32_t count = 1 + static_cast<std::uint32_t>(random() % 12000);
        std::vector<bool> gone(count);
        for (std::uint32_t i = 0; i < count;) {
            // Even rounds make runs of 1 to 5 rows and odd rounds runs of up to 5000, in lists of
            // up to 12000. The inner loop cuts the last run off at count, and neighbouring runs
            // may draw the same value and so merge.
            const std::uint32_t run =
                1 + static_cast<std::uint32_t>(random() % (round % 2 == 0 ? 5 : 5000));
            const bool value = random() % 2 == 0;
            for (std::uint32_t j = i; j < count && j < i + run; ++j) gone[j] = value;
            i += run;
        }
        Rows rows;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string old = std::to_string(i);
            rows.emplace_back(old, random() % 3 == 0 ? old + "!" : old);
        }
        // Does the removal on a fresh list in one of the two ways and returns what has to agree,
        // as one tuple that a single comparison can cover.
        const auto removed = [&](bool inStretches) {
            TLineList list;
            Fill(list, rows);
            std::vector<TLineData> watched;
            watched.reserve(5);
            for (int k = 0; k < 5; ++k) watched.emplace_back(list, random() % count);
            const std::size_t steps = list.UndoCount();
            if (inStretches) {
                list.RemoveLinesIf([&](std::uint32_t row) {
                    std::uint32_t end = row;
                    while (end < count && gone[end] == gone[row]) ++end;
                    // Now and then a stretch is answered in parts, or as longer than the list.
                    const std::uint32_t run = end == count ? count + 7 : end - row;
                    // From an even row, a run longer than 3 is answered only by half. A run of
                    // rows 10 to 19 inside the list gives 5, which leaves row 15 to be asked
                    // about, and as 15 is odd that answer covers the rest.
                    return TRowRun{gone[row], run > 3 && row % 2 == 0 ? run / 2 : run};
                });
            } else {
                list.RemoveLinesIf([&](std::uint32_t row) { return static_cast<bool>(gone[row]); });
            }
            std::vector<std::int64_t> where;
            where.reserve(watched.size());
            for (const TLineData& w : watched) where.push_back(w ? w.Index() : -1);
            const std::uint32_t changed = list.ChangedCount();
            // A draw in which no row goes must add no step at all.
            const bool oneStep = list.UndoCount() == steps + (Snapshot(list) != rows ? 1 : 0);
            const Rows after = Snapshot(list);
            list.Undo();
            return std::make_tuple(after, where, changed, oneStep, Snapshot(list) == rows);
        };
        // The handles are made from the same random numbers on both sides.
        const std::mt19937 before = random;
        const auto byRow = removed(false);
        random = before;
        const auto byStretch = removed(true);
        EXPECT_EQ(byStretch, byRow) << "round " << round;
        // Comparing the two sides would not show an error they share, so the step is also checked
        // by itself.
        EXPECT_TRUE(std::get<3>(byStretch));
    }
}

}  // namespace
}  // namespace stravo
