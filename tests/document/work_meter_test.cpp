#include "document/work_meter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/line_list.h"
#include "document/new_text_pass.h"
#include "document/text_file.h"
#include "tests/support/page_test_rows.h"
#include "tests/support/temp_folder_fixture.h"

namespace stravo {
namespace {

using testing_rows::Rows;
using testing_rows::Snapshot;

/// Asks the work to stop at the check-in after `calls` of them; notes what it was told.
class TStopAfter final : public TWorkMeter {
  public:
    explicit TStopAfter(int calls) : left_(calls) {}
    bool Report(std::uint64_t done, std::uint64_t total) override {
        EXPECT_LE(done, total);
        reports.push_back(done);
        return left_-- <= 0;
    }
    std::vector<std::uint64_t> reports;

  private:
    int left_;
};

/// Everything of a list that a stopped action must leave as it found it.
struct TListState {
    Rows rows;
    std::uint32_t changed = 0;
    std::size_t undoSteps = 0;
    std::size_t redoSteps = 0;
    TTextFormat format;
    std::vector<std::string> files;
    bool operator==(const TListState&) const = default;
};

TListState StateOf(TLineList& list) {
    return {Snapshot(list),   list.ChangedCount(), list.UndoCount(),
            list.RedoCount(), list.Format(),       list.SourceFiles()};
}

// Enough rows for several check-ins, so that a stop comes with rows already done.
constexpr std::uint32_t kRows = 3 * kRowsPerCheckIn + 5;

class WorkMeterTest : public TTempFolderTest {
  protected:
    /// kRows rows of UTF-8 text, the first third edited in one step before.
    void FillEdited(TLineList& list) {
        {
            TUpdateGuard guard(list);
            for (std::uint32_t i = 0; i < kRows; ++i) {
                const std::string text = "r\xC3\xA9w " + std::to_string(i);
                list.AppendLine(text, text);
            }
        }
        list.SetEncoding(TTextEncoding::Utf8);
        list.RewriteNewLines([](std::string_view s, std::uint32_t i, TTextSink& out) {
            out.Append(s);
            if (i < kRows / 3) out.Append("+");
        });
    }
};

struct TPassCase {
    const char* name;
    std::function<void(TLineList&)> pass;
    int stopAt;  // check-ins before the one that stops: each pass over kRows makes four
};

// Each kind of pass, alone or after other changes of the same action, stopped part way.
TEST_F(WorkMeterTest, AStoppedPassLeavesTheRowsAndTheirHistoryAsBefore) {
    const auto rewrite = [](TLineList& list) {
        list.RewriteNewLines([](std::string_view s, std::uint32_t, TTextSink& out) {
            out.Append(s);
            out.Append("!");
        });
    };
    const auto removal = [](TLineList& list) {
        list.RemoveLinesIf([](std::uint32_t i) { return i % 3 != 1; });
    };
    const std::vector<TPassCase> cases = {
        {"rewrite", rewrite, 2},
        {"removal", removal, 2},
        // After its pass that checks every row fits, in the one that converts.
        {"conversion", [](TLineList& list) { list.ConvertTo(TTextEncoding::Windows1252); }, 5},
        {"removal after a rewrite",
         [&](TLineList& list) {
             TUpdateGuard guard(list);
             rewrite(list);
             removal(list);
         },
         5},
        {"rewrite after a removal and appended rows",
         [&](TLineList& list) {
             TUpdateGuard guard(list);
             list.AppendLine("new", "new");
             list.RemoveLinesIf([](std::uint32_t i) { return i == 0; });
             rewrite(list);
         },
         6},
        // Stopped among the appended rows, which the removal compacts in place.
        {"removal among rows appended in the same action",
         [&](TLineList& list) {
             TUpdateGuard guard(list);
             for (std::uint32_t i = 0; i < 2 * kRowsPerCheckIn; ++i) list.AppendLine("a", "b");
             removal(list);
         },
         4},
        {"rewrite after single rows were edited",
         [&](TLineList& list) {
             TUpdateGuard guard(list);
             list.SetNewLineAt(1, "edited");
             list.SetNewLineAt(kRows - 1, "edited too");
             rewrite(list);
         },
         2},
        {"conversion after a rewrite",
         [&](TLineList& list) {
             TUpdateGuard guard(list);
             rewrite(list);
             list.ConvertTo(TTextEncoding::Windows1252);
         },
         9},
    };
    for (const TPassCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLineList list;
        FillEdited(list);
        const TListState before = StateOf(list);
        TStopAfter meter(c.stopAt);
        {
            const TMeterScope scope(list, meter);
            EXPECT_THROW(c.pass(list), TWorkCancelled);
        }
        EXPECT_EQ(meter.reports.size(), static_cast<std::size_t>(c.stopAt) + 1);
        EXPECT_TRUE(StateOf(list) == before);
        // The history goes on from the rows as they were.
        ASSERT_TRUE(list.Undo());
        EXPECT_EQ(list.ChangedCount(), 0u);
        ASSERT_TRUE(list.Redo());
        EXPECT_TRUE(StateOf(list) == before);
        // And the same pass, unwatched, runs to its end.
        c.pass(list);
        EXPECT_EQ(list.UndoCount(), before.undoSteps + 1);
        EXPECT_FALSE(StateOf(list).rows == before.rows);
    }
}

TEST_F(WorkMeterTest, AMeterThatNeverStopsChangesNothingOfTheResult) {
    TLineList watched;
    TLineList plain;
    FillEdited(watched);
    FillEdited(plain);
    const auto pass = [](TLineList& list) {
        list.RemoveLinesIf([&list](std::uint32_t i) { return list.NewLineAt(i).ends_with('+'); });
    };
    TStopAfter never(1 << 30);
    {
        const TMeterScope scope(watched, never);
        pass(watched);
    }
    pass(plain);
    EXPECT_TRUE(StateOf(watched) == StateOf(plain));
    // Told every kRowsPerCheckIn rows, in order, of all the rows.
    const std::uint64_t step = kRowsPerCheckIn;
    const std::vector<std::uint64_t> expected = {0, step, 2 * step, 3 * step};
    EXPECT_EQ(never.reports, expected);
    EXPECT_EQ(watched.WorkMeter(), nullptr);
}

// A file large enough to be read while it is split, which is when a load checks in.
std::string LargeText() {
    std::string text;
    for (std::size_t i = 0; text.size() < (std::size_t{9} << 20); ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
}

TEST_F(WorkMeterTest, AStoppedLoadTakesBackEveryFileOfItsAction) {
    const std::string small = Write("small.txt", "caf\xC3\xA9\nbar\n");
    // The same text in UTF-16, which is decoded on two threads, each into its own part.
    std::string utf16 = "\xFF\xFE";
    for (const char c : LargeText()) utf16 += {c, '\0'};
    const std::string large8 = Write("large.txt", LargeText());
    const std::string large16 = Write("large16.txt", utf16);
    struct TLoadCase {
        const char* name;
        bool filledBefore;
        const std::string& large;
    };
    for (const TLoadCase& c :
         {TLoadCase{"into an empty list", false, large8},
          TLoadCase{"after rows of a file before", true, large8},
          TLoadCase{"UTF-16", false, large16}, TLoadCase{"UTF-16 after rows", true, large16}}) {
        SCOPED_TRACE(c.name);
        const std::string& large = c.large;
        TLineList list;
        if (c.filledBefore) LoadFile(list, small);
        const TListState before = StateOf(list);
        TStopAfter meter(1);
        {
            const TMeterScope scope(list, meter);
            TUpdateGuard guard(list);  // a drop of two files is one action
            LoadFile(list, small);
            EXPECT_THROW(LoadFile(list, large), TWorkCancelled);
        }
        EXPECT_TRUE(StateOf(list) == before);
        // Loading again, unwatched, gives every line.
        LoadFile(list, large);
        EXPECT_EQ(list.LineCount(),
                  before.rows.size() + ReadTextFile(large, TTextEncoding::Utf8).Count());
    }
}

TEST_F(WorkMeterTest, ALoadChecksInEveryPieceThoughTheFileIsReadBeforeItsSplit) {
    const std::string large = Write("large.txt", LargeText());
    // The first check-in takes long enough for the reader to read the whole file: the split
    // must still check in between its pieces, so that the stop asked there is heard.
    struct TSlowFirst final : TWorkMeter {
        bool Report(std::uint64_t /*done*/, std::uint64_t /*total*/) override {
            if (++reports == 1) ::usleep(300'000);
            return reports > 1;
        }
        int reports = 0;
    } meter;
    TLineList list;
    {
        const TMeterScope scope(list, meter);
        EXPECT_THROW(LoadFile(list, large), TWorkCancelled);
    }
    EXPECT_EQ(meter.reports, 2);
    EXPECT_EQ(list.LineCount(), 0u);
}

TEST_F(WorkMeterTest, AStoppedReadOfAFileThrowsWithNothingRead) {
    const std::string large = Write("large.txt", LargeText());
    TStopAfter meter(0);
    EXPECT_THROW(ReadTextFile(large, TTextEncoding::Utf8, SIZE_MAX, &meter), TWorkCancelled);
    TStopAfter never(1 << 30);
    EXPECT_GT(ReadTextFile(large, TTextEncoding::Utf8, SIZE_MAX, &never).Count(), 100000u);
}

// Saving over a file replaced by rename, and over one written in place (a second hard link
// keeps it), which puts its old bytes back.
TEST_F(WorkMeterTest, AStoppedSaveLeavesTheOldFileAndNoTemporary) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "written in place" : "replaced by rename");
        const std::string old = "the old file\r\nas it was\r\n";
        const std::string path = Write("out.txt", old);
        hidden_ = linked ? "link.txt" : "";
        if (linked) {
            ASSERT_EQ(::link(path.c_str(), PathOf("link.txt").c_str()), 0);
        }
        TLineList list;
        FillEdited(list);
        TStopAfter meter(2);
        {
            const TMeterScope scope(list, meter);
            EXPECT_THROW(WriteNewLines(path, list), TWorkCancelled);
        }
        EXPECT_EQ(Read(path), old);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"out.txt"}));
        if (linked) {
            EXPECT_EQ(Read(PathOf("link.txt")), old);
        }
        std::filesystem::remove(PathOf("link.txt"));
    }
}

}  // namespace
}  // namespace stravo
