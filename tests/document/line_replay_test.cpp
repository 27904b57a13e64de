// Steps kept as the action that made them: at random, actions with and without replays,
// with a floor of one byte and small budgets, against a model that keeps full copies; a
// rewrite over rows kept as their replay that fails part way; replays that cannot run; and
// actions that cannot be run again, which never are.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/in_place_pass.h"
#include "document/line_list.h"
#include "document/new_text_pass.h"
#include "document/work_meter.h"
#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

using testing_rows::Rows;
using testing_rows::Snapshot;

using TAct = std::function<void(TLineList&)>;

/// Runs `act` as one action, handing the list its replay when it may be run again.
void Act(TLineList& list, const TAct& act, bool repeatable = true) {
    const TActionReplay replay(list, repeatable ? std::make_shared<const TReplay>(act) : nullptr);
    act(list);
}

/// A rewrite whose row `index` becomes `make(text, index)`.
TAct Rewrite(std::function<std::string(std::string_view, std::uint32_t)> make) {
    return [make = std::move(make)](TLineList& list) {
        list.RewriteNewLines([&make](std::string_view text, std::uint32_t index, TTextSink& out) {
            out.Append(make(text, index));
        });
    };
}

TAct Prefix(const std::string& text) {
    return Rewrite([text](std::string_view t, std::uint32_t) { return text + std::string(t); });
}

TAct Upper() {
    return Rewrite([](std::string_view t, std::uint32_t) {
        std::string upper(t);
        for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        return upper;
    });
}

/// A prefix that runs out of memory whenever `failing` is set, as a replay may.
TAct PrefixFailingWhen(const std::shared_ptr<bool>& failing) {
    return [prefix = Prefix("-"), failing](TLineList& l) {
        if (*failing) throw std::bad_alloc();
        prefix(l);
    };
}

/// `act`, counting its runs in `runs`.
TAct Counted(TAct act, const std::shared_ptr<int>& runs) {
    return [act = std::move(act), runs](TLineList& list) {
        ++*runs;
        act(list);
    };
}

void Load(TLineList& list, const std::vector<std::string>& rows) {
    const TUpdateGuard load(list);
    for (const std::string& row : rows) list.AppendLine(row, row);
}

std::vector<std::string> SomeRows(std::uint32_t count, std::uint32_t seed) {
    std::vector<std::string> rows(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = (i * 2654435761U + seed) % 13;
        for (std::uint32_t k = 0; k < length; ++k) {
            rows[i] += static_cast<char>('a' + (i + k + seed) % 26);
        }
    }
    return rows;
}

/// Asks every pass to stop from its `first`th check-in on.
class TStopMeter final : public TWorkMeter {
  public:
    explicit TStopMeter(int first) : first_(first) {}
    bool Report(std::uint64_t, std::uint64_t) override { return ++reports_ >= first_; }

  private:
    int first_;
    int reports_ = 0;
};

TEST(LineReplay, MatchesFullCopiesOverRandomActions) {
    const std::size_t inPlaceBefore = TInPlacePass::RunsSoFar();
    auto replays = std::make_shared<int>(0);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Half the lists split their rewrites between two threads, the way millions of rows
        // are, so that rows written in two halves are written over and made again too.
        TNewTextPass::SetRowsForTwoThreads(seed % 2 == 0 ? 8 : 0);
        TLineList list;
        list.SetReplayFloor(1);
        static constexpr std::size_t kBudgets[] = {0, 1, 200, 900, 4000};
        list.SetHistoryBudget(kBudgets[seed % 5]);
        std::vector<Rows> undo;  // the rows before each step
        std::vector<Rows> redo;  // the rows after each undone step
        int fresh = 0;           // a text that no run of an action gives twice
        for (int action = 0; action < 80; ++action) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " action " + std::to_string(action));
            const Rows before = Snapshot(list);
            const auto pick = static_cast<int>(random() % 15);
            const auto k = static_cast<std::uint32_t>(random() % 5);
            if (pick == 0 && !undo.empty()) {
                ASSERT_TRUE(list.Undo());
                redo.push_back(before);
                ASSERT_EQ(Snapshot(list), undo.back());
                undo.pop_back();
            } else if (pick == 1 && !redo.empty()) {
                ASSERT_TRUE(list.Redo());
                undo.push_back(before);
                ASSERT_EQ(Snapshot(list), redo.back());
                redo.pop_back();
            } else {
                try {
                    switch (pick) {
                        case 2:
                            Act(
                                list, [k](TLineList& l) { Load(l, SomeRows(k * 7 + 1, k)); },
                                false);
                            break;
                        case 3:
                            Act(list, Counted(Prefix(std::to_string(k)), replays));
                            break;
                        case 4:
                            Act(list, Counted(Upper(), replays));
                            break;
                        case 5:  // shorter rows, some back to their OldLine
                            Act(list, Counted(Rewrite([](std::string_view t, std::uint32_t i) {
                                                  return std::string(t.substr(i % 3 == 0 ? 0 : 1));
                                              }),
                                              replays));
                            break;
                        case 6:
                            Act(list, Counted(
                                          [k](TLineList& l) {
                                              l.RemoveLinesIf([k](std::uint32_t i) {
                                                  return (i + k) % 4 == 0;
                                              });
                                          },
                                          replays));
                            break;
                        case 7:
                            Act(list, Counted(
                                          [](TLineList& l) {
                                              std::vector<std::uint32_t> order(l.LineCount());
                                              for (std::uint32_t i = 0; i < order.size(); ++i) {
                                                  order[i] = static_cast<std::uint32_t>(
                                                      order.size() - 1 - i);
                                              }
                                              l.ReorderLines(order);
                                          },
                                          replays));
                            break;
                        case 8:  // one row edited in place, a step of its own kind
                            if (list.LineCount() != 0) {
                                const std::uint32_t row = k % list.LineCount();
                                Act(list, [row, k](TLineList& l) {
                                    const TUpdateGuard step(l);
                                    l.SetNewLineAt(row, "e" + std::to_string(k));
                                });
                            }
                            break;
                        case 9: {  // a result no second run would give: never run again
                            const std::string text = "n" + std::to_string(++fresh);
                            Act(list, Prefix(text), false);
                            break;
                        }
                        case 10:  // two rewrites as one step
                            Act(list, Counted(
                                          [k](TLineList& l) {
                                              const TUpdateGuard step(l);
                                              Upper()(l);
                                              Prefix(std::to_string(k))(l);
                                          },
                                          replays));
                            break;
                        case 11:  // a rule that fails part way
                            Act(list, Rewrite([k](std::string_view t, std::uint32_t i) {
                                    if (i == k) throw std::runtime_error("row fails");
                                    return "f" + std::string(t);
                                }));
                            break;
                        case 13:  // parts that make room, then one that fails
                            Act(list, [k](TLineList& l) {
                                const TUpdateGuard step(l);
                                try {
                                    Upper()(l);
                                    l.RemoveLinesIf(
                                        [k](std::uint32_t i) { return i % 3 == k % 3; });
                                    Prefix("p")(l);
                                    Rewrite([k](std::string_view t, std::uint32_t i) {
                                        if (i == k) throw std::runtime_error("row fails");
                                        return std::string(t);
                                    })(l);
                                } catch (...) {
                                    l.AbandonAction();  // as a recipe does
                                    throw;
                                }
                            });
                            break;
                        case 12: {  // a stop at the first check-in
                            TStopMeter stop(1);
                            const TMeterScope meter(list, stop);
                            Act(list, Upper());
                            break;
                        }
                        default:
                            Act(list, Counted(Rewrite([](std::string_view t, std::uint32_t i) {
                                                  return std::string(t) + std::to_string(i % 3);
                                              }),
                                              replays));
                            break;
                    }
                } catch (const std::exception&) {
                    ASSERT_EQ(Snapshot(list), before) << "a failure changed rows";
                }
                if (Snapshot(list) != before) {
                    undo.push_back(before);
                    redo.clear();
                }
            }
            // The budget gives up the oldest steps first.
            ASSERT_LE(list.UndoCount(), undo.size());
            undo.erase(undo.begin(), undo.end() - static_cast<std::ptrdiff_t>(list.UndoCount()));
            ASSERT_EQ(list.RedoCount(), redo.size());
        }
        while (!undo.empty()) {
            redo.push_back(Snapshot(list));
            ASSERT_TRUE(list.Undo());
            ASSERT_EQ(Snapshot(list), undo.back());
            undo.pop_back();
        }
        EXPECT_FALSE(list.Undo());
        while (!redo.empty()) {
            ASSERT_TRUE(list.Redo());
            ASSERT_EQ(Snapshot(list), redo.back());
            redo.pop_back();
        }
    }
    TNewTextPass::SetRowsForTwoThreads(0);
    // Not vacuous: rows were written over and made again.
    EXPECT_GT(TInPlacePass::RunsSoFar(), inPlaceBefore + 100);
    EXPECT_GT(*replays, 1000);
}

/// Rows made by a prefix (counted in `prefixRuns`), then upper case undone, so that a redo
/// step stands beside the rows the failing rewrite starts from.
struct TFailureFixture {
    TFailureFixture() {
        list.SetReplayFloor(1);
        Load(list, SomeRows(10000, 3));
        loaded = Snapshot(list);
        Act(list, Counted(Prefix("-"), prefixRuns));
        prefixed = Snapshot(list);
        Act(list, Upper());
        upper = Snapshot(list);
        list.Undo();
    }
    /// The undo and redo steps bring back exactly what they did.
    void ExpectStepsAsBefore() {
        EXPECT_EQ(Snapshot(list), prefixed);
        ASSERT_EQ(list.UndoCount(), 2U);
        ASSERT_EQ(list.RedoCount(), 1U);
        ASSERT_TRUE(list.Redo());
        EXPECT_EQ(Snapshot(list), upper);
        ASSERT_TRUE(list.Undo());
        ASSERT_TRUE(list.Undo());
        EXPECT_EQ(Snapshot(list), loaded);
        ASSERT_TRUE(list.Redo());
        EXPECT_EQ(Snapshot(list), prefixed);
    }

    TLineList list;
    std::shared_ptr<int> prefixRuns = std::make_shared<int>(0);
    Rows loaded;
    Rows prefixed;
    Rows upper;
};

TEST(LineReplay, ARewriteOverRowsKeptAsTheirReplayThatFailsChangesNothing) {
    struct Case {
        const char* name;
        std::uint32_t failingRow;  // the rule throws there; kMaxLines: never
        int stopAt;                // the check-in a stop comes at; 0: none
        bool outOfMemory;
    };
    const Case cases[] = {
        {"the first row fails", 0, 0, false},
        {"a row part way fails", 5000, 0, false},
        {"the last row fails", 9999, 0, false},
        {"no memory part way", 7000, 0, true},
        {"a stop at the second check-in", TLineList::kMaxLines, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFailureFixture f;
        const int runsBefore = *f.prefixRuns;
        const std::size_t inPlaceBefore = TInPlacePass::RunsSoFar();
        TStopMeter stop(c.stopAt != 0 ? c.stopAt : 1 << 30);
        const TMeterScope meter(f.list, stop);
        EXPECT_ANY_THROW(Act(f.list, Rewrite([&c](std::string_view t, std::uint32_t i) {
                                 if (i == c.failingRow) {
                                     if (c.outOfMemory) throw std::bad_alloc();
                                     throw std::runtime_error("row fails");
                                 }
                                 return std::string(t.substr(t.size() / 2));  // over what it read
                             })));
        EXPECT_EQ(TInPlacePass::RunsSoFar(), inPlaceBefore);
        EXPECT_EQ(*f.prefixRuns, runsBefore + 1) << "the rows were not made again";
        EXPECT_EQ(f.list.TakeStepsTakenBack(), 0U);
        f.ExpectStepsAsBefore();
    }
}

TEST(LineReplay, ARedoOfOneRowsEditOutlivesAFailedRewrite) {
    TLineList list;
    list.SetReplayFloor(1);
    Load(list, SomeRows(200, 5));
    Act(list, Prefix("-"));
    Act(list, [](TLineList& l) {
        const TUpdateGuard step(l);
        l.SetNewLineAt(7, "edited");
    });
    const Rows edited = Snapshot(list);
    ASSERT_TRUE(list.Undo());
    const Rows prefixed = Snapshot(list);
    // Long rows: the block they went to is the largest free one, where the rows are made
    // again at other places.
    EXPECT_ANY_THROW(Act(list, Rewrite([](std::string_view, std::uint32_t i) {
                             if (i == 150) throw std::runtime_error("row fails");
                             return std::string(5000, 'x');
                         })));
    EXPECT_EQ(Snapshot(list), prefixed);
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(Snapshot(list), edited);
}

// A replay runs in the encoding its rows had, whatever the list was switched to since.
TEST(LineReplay, ARowsReplayRunsInTheEncodingItFirstRanIn) {
    TLineList list;
    list.SetReplayFloor(1);
    list.SetEncoding(TTextEncoding::Windows1252);
    Load(list, SomeRows(100, 6));
    const TAct mark = Rewrite([&list](std::string_view t, std::uint32_t) {
        return std::string(list.Encoding() == TTextEncoding::Utf8 ? "u" : "w") + std::string(t);
    });
    Act(list, mark);
    list.SetEncoding(TTextEncoding::Utf8);
    Act(list, mark);  // the rows before it are kept as their replay
    const Rows marked = Snapshot(list);
    ASSERT_EQ(marked[0].second.substr(0, 2), "uw");
    Act(list, Upper());
    list.SetEncoding(TTextEncoding::Windows1252);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Snapshot(list), marked);
    EXPECT_EQ(list.Encoding(), TTextEncoding::Windows1252);
}

TEST(LineReplay, RowsThatCannotBeMadeAgainFallBackToTheStepBeforeThem) {
    TFailureFixture f;
    auto failing = std::make_shared<bool>(false);
    // The prefix again, now failing whenever it is run once more.
    TLineList& list = f.list;
    ASSERT_TRUE(list.Undo());
    Act(list, PrefixFailingWhen(failing));
    ASSERT_EQ(Snapshot(list), f.prefixed);
    *failing = true;
    EXPECT_ANY_THROW(Act(list, Rewrite([](std::string_view, std::uint32_t i) -> std::string {
                             if (i == 20) throw std::runtime_error("row fails");
                             return "x";
                         })));
    EXPECT_EQ(Snapshot(list), f.loaded);
    EXPECT_EQ(list.UndoCount(), 1U);
    EXPECT_EQ(list.RedoCount(), 0U);
    EXPECT_EQ(list.TakeStepsTakenBack(), 1U);
    EXPECT_EQ(list.TakeStepsGivenUp(), 1U);
    ASSERT_TRUE(list.Undo());
    EXPECT_TRUE(Snapshot(list).empty());
}

TEST(LineReplay, AnUndoWhoseReplayFailsChangesNothing) {
    TLineList list;
    list.SetReplayFloor(1);
    Load(list, SomeRows(300, 1));
    auto failing = std::make_shared<bool>(false);
    Act(list, PrefixFailingWhen(failing));
    const Rows prefixed = Snapshot(list);
    Act(list, Upper());
    const Rows upper = Snapshot(list);
    *failing = true;
    EXPECT_THROW(list.Undo(), std::bad_alloc);
    EXPECT_EQ(Snapshot(list), upper);
    EXPECT_EQ(list.UndoCount(), 3U);  // the load, the prefix, upper case
    EXPECT_EQ(list.RedoCount(), 0U);
    *failing = false;
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Snapshot(list), prefixed);
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(Snapshot(list), upper);
}

TEST(LineReplay, AStopDuringAnUndoIsNotHeardAndNothingIsLeftHalfMade) {
    TLineList list;
    list.SetReplayFloor(1);
    Load(list, SomeRows(20000, 2));
    Act(list, Prefix("-"));
    const Rows prefixed = Snapshot(list);
    Act(list, Upper());
    TStopMeter stop(1);
    const TMeterScope meter(list, stop);
    testing_rows::RedrawCounter redraws(list);
    ASSERT_TRUE(list.Undo());
    EXPECT_EQ(Snapshot(list), prefixed);
    EXPECT_EQ(redraws.Count(), 1);
}

TEST(LineReplay, AnActionThatCannotBeRunAgainIsNeverRunAgain) {
    for (const std::size_t budget : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        TLineList list;
        list.SetReplayFloor(1);
        list.SetHistoryBudget(budget);
        Load(list, SomeRows(500, 4));
        auto calls = std::make_shared<int>(0);
        // Each run gives other rows, as a date stamp does.
        Act(list, Rewrite([calls](std::string_view t, std::uint32_t) {
                return std::to_string(++*calls) + std::string(t);
            }),
            false);
        const Rows stamped = Snapshot(list);
        Act(list, Upper());
        Act(list, Prefix(">"));
        const Rows last = Snapshot(list);
        const int callsBefore = *calls;
        while (list.Undo()) {
        }
        while (list.Redo()) {
        }
        EXPECT_EQ(Snapshot(list), last);
        if (list.UndoCount() >= 2) {
            list.Undo();
            list.Undo();
            EXPECT_EQ(Snapshot(list), stamped);
        }
        EXPECT_EQ(*calls, callsBefore);
    }
}

}  // namespace
}  // namespace stravo
