// Rewrites of a list that keeps no history write over the texts they read: at random, runs
// of rewrites whose rows grow, shrink, stay or turn back to their OldLine, with removals and
// new orders between them, give what a list with history gives; and a rewrite that fails
// part way puts back the rows as the action found them.
#include "document/in_place_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/new_text_pass.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::NewLines;

/// One change of every row: rewrites of each kind, a removal, a new order.
using TChange = std::function<void(TLineList&)>;

/// A rewrite whose row `index` becomes `make(text, index)`.
TChange Rewrite(std::function<std::string(std::string_view, std::uint32_t)> make) {
    return [make](TLineList& list) {
        list.RewriteNewLines([&make](std::string_view text, std::uint32_t index, TTextSink& out) {
            out.Append(make(text, index));
        });
    };
}

std::vector<TChange> Changes(std::uint32_t seed) {
    return {
        Rewrite([](std::string_view t, std::uint32_t) { return "-" + std::string(t); }),
        Rewrite([](std::string_view t, std::uint32_t) {
            return std::string(t.substr(t.empty() ? 0 : 1));
        }),
        Rewrite([](std::string_view t, std::uint32_t) {
            std::string upper(t);
            for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            return upper;
        }),
        // Rows of their own lengths, growing and shrinking by turns.
        Rewrite([seed](std::string_view t, std::uint32_t i) {
            const std::uint32_t pick = (i * 2654435761U + seed) % 5;
            if (pick == 0) return std::string(t) + std::string(i % 7, 'g');
            if (pick == 1) return std::string(t.substr(0, t.size() / 2));
            if (pick == 2) return std::string(t.rbegin(), t.rend());
            return std::string(t);
        }),
        // Back to where they started: the rows turn unchanged again.
        [](TLineList& list) {
            list.RewriteNewLines([&list](std::string_view, std::uint32_t i, TTextSink& out) {
                out.Append(i % 3 == 0 ? list.OldLineAt(i) : std::string_view("x"));
            });
        },
        [seed](TLineList& list) {
            list.RemoveLinesIf([seed](std::uint32_t i) { return (i + seed) % 4 == 0; });
        },
        [](TLineList& list) {
            std::vector<std::uint32_t> order(list.LineCount());
            for (std::uint32_t i = 0; i < order.size(); ++i) {
                order[i] = static_cast<std::uint32_t>(order.size() - 1 - i);
            }
            list.ReorderLines(order);
        },
        [](TLineList& list) {
            if (list.LineCount() > 1) list.SetNewLineAt(list.LineCount() / 2, "edited alone");
        },
    };
}

std::vector<std::string> RandomRows(std::mt19937& random) {
    std::vector<std::string> rows(random() % 300);
    for (std::string& row : rows) {
        const std::size_t length = random() % 4 == 0 ? 0 : random() % 40;
        for (std::size_t k = 0; k < length; ++k) row += static_cast<char>('a' + random() % 26);
    }
    return rows;
}

void Load(TLineList& list, const std::vector<std::string>& rows) {
    const TUpdateGuard load(list);
    for (const std::string& row : rows) list.AppendLine(row, row);
}

TEST(InPlacePass, RewritesGiveWhatAListWithHistoryGives) {
    std::mt19937 random(11);
    const std::size_t runsBefore = TInPlacePass::RunsSoFar();
    for (int round = 0; round < 300; ++round) {
        const std::vector<std::string> rows = RandomRows(random);
        const std::vector<TChange> changes = Changes(static_cast<std::uint32_t>(random()));
        TLineList kept;
        TLineList batch;
        batch.SetKeepsHistory(false);
        Load(kept, rows);
        Load(batch, rows);
        std::string done;
        // Each recipe is one action, as a batch runs it; some lists take two in turn.
        for (int action = 0; action < 2; ++action) {
            const TUpdateGuard keptStep(kept);
            const TUpdateGuard batchStep(batch);
            for (std::size_t n = random() % 6 + 1; n > 0; --n) {
                const std::size_t pick =
                    random() % 8 < 6 ? random() % 5 : random() % changes.size();
                done += std::to_string(pick) + ' ';
                changes[pick](kept);
                changes[pick](batch);
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": " + done);
        ASSERT_EQ(NewLines(batch), NewLines(kept));
        ASSERT_EQ(batch.ChangedCount(), kept.ChangedCount());
        for (std::uint32_t i = 0; i < kept.LineCount(); ++i) {
            ASSERT_EQ(batch.IsChangedAt(i), kept.IsChangedAt(i)) << i;
            ASSERT_EQ(batch.OldLineAt(i), kept.OldLineAt(i)) << i;
        }
        EXPECT_EQ(batch.UndoCount(), 0U);
    }
    EXPECT_GT(TInPlacePass::RunsSoFar(), runsBefore + 300) << "few rewrites ran in place";
}

TEST(InPlacePass, TextsTooLongForTheirReferenceKeepTheirLengths) {
    const std::vector<std::string> rows = {"a", std::string(TTextRef::kLongLength + 3, 'x'), "b",
                                           std::string(TTextRef::kLongLength, 'y')};
    TLineList kept;
    TLineList batch;
    batch.SetKeepsHistory(false);
    Load(kept, rows);
    Load(batch, rows);
    const std::vector<TChange> changes = Changes(0);
    for (TLineList* list : {&kept, &batch}) {
        const TUpdateGuard step(*list);
        for (const std::size_t pick : {0, 1, 1, 2, 0}) changes[pick](*list);
    }
    EXPECT_TRUE(NewLines(batch) == NewLines(kept));
    EXPECT_EQ(batch.NewLineAt(1), "-" + std::string(TTextRef::kLongLength + 2, 'X'));
}

TEST(InPlacePass, ARewriteFailingPartWayPutsBackTheRowsAsTheActionFoundThem) {
    std::mt19937 random(5);
    for (int round = 0; round < 100; ++round) {
        std::vector<std::string> rows = RandomRows(random);
        rows.emplace_back("last");
        TLineList list;
        list.SetKeepsHistory(false);
        Load(list, rows);
        const auto failAt = static_cast<std::uint32_t>(random() % list.LineCount());
        SCOPED_TRACE("round " + std::to_string(round) + ", failing at row " +
                     std::to_string(failAt));
        const std::size_t runsBefore = TInPlacePass::RunsSoFar();
        EXPECT_THROW(
            {
                const TUpdateGuard step(list);
                Changes(0)[0](list);
                list.RewriteNewLines([failAt](std::string_view t, std::uint32_t i, TTextSink& out) {
                    if (i == failAt) throw std::runtime_error("no");
                    out.Append(t.substr(t.size() / 3));  // over the texts already read
                });
            },
            std::runtime_error);
        EXPECT_EQ(TInPlacePass::RunsSoFar(), runsBefore) << "the failed one counted";
        EXPECT_EQ(NewLines(list), rows);
        EXPECT_EQ(list.ChangedCount(), 0U);
        // The list goes on as any other.
        Changes(0)[0](list);
        EXPECT_EQ(list.NewLineAt(list.LineCount() - 1), "-last");
    }
}

TEST(InPlacePass, AListWithHistoryAndTextsAStepKeepsAreNeverWrittenOver) {
    TLineList list;
    Load(list, {"one", "two"});
    const std::size_t runsBefore = TInPlacePass::RunsSoFar();
    {
        const TUpdateGuard step(list);
        Changes(0)[0](list);
        Changes(0)[2](list);
    }
    EXPECT_EQ(TInPlacePass::RunsSoFar(), runsBefore);
    // Without history, a rewrite that begins an action reads texts its start keeps.
    list.SetKeepsHistory(false);
    Changes(0)[1](list);
    EXPECT_EQ(TInPlacePass::RunsSoFar(), runsBefore);
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"ONE", "TWO"}));
}

}  // namespace
}  // namespace stravo
