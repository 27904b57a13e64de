#include "document/new_text_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::Rows;
using testing_rows::Snapshot;

constexpr std::uint32_t kSplitFrom = 64;

/// Rows from kSplitFrom on are written by two threads for the test's lifetime.
class NewTextPassTest : public ::testing::Test {
  protected:
    NewTextPassTest() { TNewTextPass::SetRowsForTwoThreads(kSplitFrom); }
    ~NewTextPassTest() override { TNewTextPass::SetRowsForTwoThreads(0); }

    /// The same list on one thread: the reference the split pass is held to.
    static void OnOneThread(TLineList& list, auto&& rule) {
        TNewTextPass::SetRowsForTwoThreads(std::numeric_limits<std::uint32_t>::max());
        list.RewriteNewLines(rule);
        TNewTextPass::SetRowsForTwoThreads(kSplitFrom);
    }

    /// Two lists of the same `count` random rows, some edited; now and then a row of
    /// `longRow` bytes.
    void FillBoth(TLineList& a, TLineList& b, std::uint32_t count, std::size_t longRow = 0) {
        std::uniform_int_distribution<int> letter('a', 'z');
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string old(random_() % 12, ' ');
            for (char& c : old) c = static_cast<char>(letter(random_));
            if (longRow != 0 && random_() % 50 == 0) old.assign(longRow, 'q');
            const std::string edited = random_() % 3 == 0 ? old + "~" : old;
            a.AppendLine(old, edited);
            b.AppendLine(old, edited);
        }
    }

    std::mt19937 random_{29};
};

/// Upper case on even rows, the row number after odd ones: some rows come out as their
/// OldLine again, some change; it can be copied, so it may run on two threads.
void Rule(std::string_view text, std::uint32_t index, TTextSink& out) {
    if (index % 2 == 0) {
        for (const char c : text) out.Append(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    } else if (index % 3 == 0) {
        out.Append(text.substr(0, text.size() - (text.ends_with('~') ? 1 : 0)));
    } else {
        out.Append(text);
        out.Append(std::to_string(index));
    }
}

void ExpectSameRows(TLineList& a, TLineList& b) {
    ASSERT_EQ(Snapshot(a), Snapshot(b));
    ASSERT_EQ(a.ChangedCount(), b.ChangedCount());
    for (std::uint32_t i = 0; i < a.LineCount(); ++i) {
        ASSERT_EQ(a.IsChangedAt(i), b.IsChangedAt(i)) << "row " << i;
    }
}

TEST_F(NewTextPassTest, TwoThreadsWriteWhatOneWritesAroundTheSplit) {
    for (const std::uint32_t count :
         {0u, 1u, kSplitFrom - 1, kSplitFrom, kSplitFrom + 1, 2 * kSplitFrom + 1, 5000u}) {
        SCOPED_TRACE(count);
        TLineList two;
        TLineList one;
        FillBoth(two, one, count);
        // Commands in a row, with undo between: blocks the history let go of come back.
        for (int round = 0; round < 4; ++round) {
            two.RewriteNewLines(Rule);
            OnOneThread(one, Rule);
            ExpectSameRows(two, one);
            if (round == 1 && count != 0) {
                ASSERT_TRUE(two.Undo());
                ASSERT_TRUE(one.Undo());
                ExpectSameRows(two, one);
            }
        }
        while (two.Undo()) {
            ASSERT_TRUE(one.Undo());
            ExpectSameRows(two, one);
        }
        while (two.Redo()) {
            ASSERT_TRUE(one.Redo());
            ExpectSameRows(two, one);
        }
    }
}

// Rows of many commit steps each, and rows of 16 MiB and more, whose length is kept aside:
// the second half's texts move behind the first half's, their places with them.
TEST_F(NewTextPassTest, LongRowsKeepTheirTextsInEitherHalf) {
    for (const std::size_t longRow : {std::size_t{3} << 20, std::size_t{17} << 20}) {
        SCOPED_TRACE(longRow);
        TLineList two;
        TLineList one;
        FillBoth(two, one, 400, longRow);
        two.AppendLine("last", std::string(longRow, 'z'));
        one.AppendLine("last", std::string(longRow, 'z'));
        for (int round = 0; round < 3; ++round) {
            two.RewriteNewLines(Rule);
            OnOneThread(one, Rule);
            ExpectSameRows(two, one);
        }
        ASSERT_TRUE(two.Undo());
        ASSERT_TRUE(one.Undo());
        ExpectSameRows(two, one);
    }
}

// Tens of megabytes of text: the second half starts on a huge page, and its pages come from
// the block an earlier command filled.
TEST_F(NewTextPassTest, LargeListsMatchAfterCommandsInARow) {
    TLineList two;
    TLineList one;
    for (std::uint32_t i = 0; i < 300000; ++i) {
        const std::string text = "row number " + std::to_string(i * 7919 % 100003) + " of many";
        two.AppendLine(text, text);
        one.AppendLine(text, text);
    }
    two.SetHistoryBudget(1);  // every step but the last goes: its block is free again
    one.SetHistoryBudget(1);
    for (int round = 0; round < 4; ++round) {
        two.RewriteNewLines(Rule);
        OnOneThread(one, Rule);
        ExpectSameRows(two, one);
    }
}

TEST_F(NewTextPassTest, AFailureInEitherHalfChangesNothing) {
    TLineList list;
    TLineList reference;
    FillBoth(list, reference, 1000);
    list.RewriteNewLines(Rule);
    const Rows before = Snapshot(list);
    const std::size_t undo = list.UndoCount();
    for (const std::uint32_t failAt : {0u, 10u, 499u, 500u, 501u, 999u}) {
        SCOPED_TRACE(failAt);
        EXPECT_THROW(
            list.RewriteNewLines([failAt](std::string_view t, std::uint32_t i, TTextSink& out) {
                out.Append(t);
                out.Append("!");
                if (i == failAt) throw std::runtime_error("row " + std::to_string(i));
            }),
            std::runtime_error);
        EXPECT_EQ(Snapshot(list), before);
        EXPECT_EQ(list.UndoCount(), undo);
    }
    // Out of memory in the second half reaches the caller as such.
    EXPECT_THROW(list.RewriteNewLines([](std::string_view t, std::uint32_t i, TTextSink& out) {
        out.Append(t);
        if (i == 900) throw std::bad_alloc();
    }),
                 std::bad_alloc);
    EXPECT_EQ(Snapshot(list), before);
    list.RewriteNewLines(Rule);
    OnOneThread(reference, Rule);
    OnOneThread(reference, Rule);
    ExpectSameRows(list, reference);
}

class TStopAfter final : public TWorkMeter {
  public:
    explicit TStopAfter(int reports) : left_(reports) {}
    bool Report(std::uint64_t done, std::uint64_t total) override {
        EXPECT_LE(done, total);
        EXPECT_EQ(std::this_thread::get_id(), caller_) << "only the caller checks in";
        return left_-- <= 0;
    }

  private:
    int left_;
    std::thread::id caller_ = std::this_thread::get_id();
};

TEST_F(NewTextPassTest, AStopChangesNothingAndIsHeardOnTheCallingThreadOnly) {
    TLineList list;
    TLineList reference;
    FillBoth(list, reference, 40000);
    const Rows before = Snapshot(list);
    // The calling thread checks in five times over its 20000 rows, whatever the other does.
    for (const int reports : {0, 2, 4}) {
        TStopAfter meter(reports);
        TMeterScope scope(list, meter);
        EXPECT_THROW(list.RewriteNewLines(Rule), TWorkCancelled);
        EXPECT_EQ(Snapshot(list), before);
    }
    list.RewriteNewLines(Rule);
    OnOneThread(reference, Rule);
    ExpectSameRows(list, reference);
}

TEST_F(NewTextPassTest, ARuleInOrderSeesEveryRowFirstToLastOnOneThread) {
    TLineList list;
    TLineList reference;
    FillBoth(list, reference, 1000);
    std::uint32_t next = 0;
    const std::thread::id caller = std::this_thread::get_id();
    list.RewriteNewLines(TInOrder([&](std::string_view t, std::uint32_t i, TTextSink& out) {
        EXPECT_EQ(i, next++);
        EXPECT_EQ(std::this_thread::get_id(), caller);
        out.Append(t);
        out.Append("+");
    }));
    EXPECT_EQ(next, 1000u);
    EXPECT_EQ(list.NewLineAt(999), std::string(reference.NewLineAt(999)) + "+");
}

}  // namespace
}  // namespace stravo
