// Random sequences of actions on a small list, interleaved with undo and redo and with small
// history budgets, against a model that keeps a full copy of the rows, their files and their
// format before and after each step. A budget may drop the oldest steps, or keep them as the
// commands that made them; every step left must still undo exactly.
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/file_encoding.h"
#include "document/line_list.h"
#include "document/text_file.h"
#include "operations/add_page.h"
#include "operations/case_page.h"
#include "operations/delete_page.h"
#include "operations/other_page.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/line_handles.h"

namespace {

using stravo::TLineData;
using stravo::TLineList;
using stravo::fuzz::Check;
using stravo::fuzz::FuzzInput;
using Rows = std::vector<std::pair<std::string, std::string>>;

/// What a step brings back: the rows, the files they came from and their format (a load of a
/// file with no lines changes no row, yet is a step).
struct TState {
    Rows rows;
    std::vector<std::string> files;
    stravo::TTextFormat format;
    bool operator==(const TState&) const = default;
};

/// Files to load and merge, written once per process and removed at its end.
class Files {
  public:
    Files()
        : folder_(std::filesystem::temp_directory_path() /
                  ("fuzz_history_" + std::to_string(getpid()))) {
        static constexpr std::array<std::string_view, 5> kTexts = {
            "b\r\n\r\nab c\r\nb\r\nxyz\r\n", "1\n22\n\n333", "", " \t\r\rA\rA\n", "\xE4\xF6\r\nx",
        };
        std::filesystem::create_directories(folder_);
        for (std::size_t i = 0; i < kTexts.size(); ++i) {
            paths_.push_back((folder_ / std::to_string(i)).string());
            std::ofstream(paths_.back(), std::ios::binary) << kTexts[i];
        }
        paths_.push_back((folder_ / "missing").string());
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::string& Pick(FuzzInput& in) const {
        return paths_[in.Take<std::uint8_t>() % paths_.size()];
    }

  private:
    std::filesystem::path folder_;
    std::vector<std::string> paths_;
};

std::string_view NumberField(FuzzInput& in) {
    static constexpr std::array<std::string_view, 7> kFields = {"0", "1", "2", "3", "-1", "x", ""};
    return kFields[in.Take<std::uint8_t>() % kFields.size()];
}

stravo::PlaceMode Mode(FuzzInput& in) {
    return static_cast<stravo::PlaceMode>(in.Take<std::uint8_t>() % 3);
}

/// The rows, walked first to last, checking Index, shading and the changed count on the way.
Rows SnapshotRows(TLineList& list) {
    Rows rows;
    std::uint32_t changed = 0;
    for (TLineData row = FirstLine(list); row; row = NextLine(list, row)) {
        const std::uint32_t i = row.Index();
        Check(i == rows.size(), "Index counts from 0");
        Check(row.OldLine() == list.OldLineAt(i) && row.NewLine() == list.NewLineAt(i),
              "handle and index read the same row");
        Check(row.IsChanged() == (row.OldLine() != row.NewLine()), "shading");
        changed += row.IsChanged() ? 1 : 0;
        rows.emplace_back(row.OldLine(), row.NewLine());
    }
    Check(rows.size() == list.LineCount(), "row count");
    Check(changed == list.ChangedCount(), "changed count");
    return rows;
}

TState Snapshot(TLineList& list) { return {SnapshotRows(list), list.SourceFiles(), list.Format()}; }

/// Rows appended in one bracket, as a paste or a load would add them.
void AppendRows(TLineList& list, FuzzInput& in) {
    stravo::TUpdateGuard guard(list);
    const int rows = in.Take<std::uint8_t>() % 6;
    for (int i = 0; i < rows; ++i) {
        const auto flags = in.Take<std::uint8_t>();
        const std::string text = in.TakeText(3);
        list.AppendLine(text, flags & 1 ? text + "*" : text);
    }
}

/// Each picked row's NewLine grows in one bracket, row by row.
void GrowRows(TLineList& list, FuzzInput& in) {
    stravo::TUpdateGuard guard(list);
    const int edits = 1 + in.Take<std::uint8_t>() % 4;
    for (int i = 0; i < edits && list.LineCount() != 0; ++i) {
        const std::uint32_t row = in.Take<std::uint8_t>() % list.LineCount();
        list.SetNewLineAt(row, std::string(list.NewLineAt(row)) + "!" + in.TakeText(2));
    }
}

/// An action whose rows never come back to where they started within its bracket: it only
/// appends rows or lengthens NewLines. So it changed the state exactly when it made a step
/// (an action that undoes its own edits within one bracket may still leave one). `several`
/// is set for several actions in one bracket, which a failure may stop halfway.
void GrowingAction(TLineList& list, FuzzInput& in, const Files& files, int depth, bool& several) {
    switch (in.Take<std::uint8_t>() % 7) {
        case 0:
            AppendRows(list, in);
            break;
        case 1:
            stravo::LoadFile(list, files.Pick(in));
            break;
        case 2:
            GrowRows(list, in);
            break;
        case 3:
            stravo::AddCharacters(list, "+" + in.TakeText(2), Mode(in), NumberField(in));
            break;
        case 4:
            stravo::AddSerialNumber(list, NumberField(in), in.TakeText(2), Mode(in),
                                    NumberField(in));
            break;
        case 5:
            stravo::MergeLines(list, files.Pick(in));
            break;
        default:
            if (depth < 2) {
                // Several at once, as a drop of several files is one action.
                several = true;
                stravo::TUpdateGuard guard(list);
                const int parts = 1 + in.Take<std::uint8_t>() % 3;
                for (int i = 0; i < parts; ++i) GrowingAction(list, in, files, depth + 1, several);
            }
            break;
    }
}

/// Any action but undo and redo; `several` as for GrowingAction. With `replays`, the
/// commands that the rows and their arguments alone decide hand the list their replays.
void Action(TLineList& list, FuzzInput& in, const Files& files, bool& several, bool replays) {
    stravo::TReplay command;  // its arguments drawn first, so that it runs again the same
    switch (in.Take<std::uint8_t>() % 16) {
        case 0:
            command = [](TLineList& l) { stravo::UpperCase(l); };
            break;
        case 1:
            command = [](TLineList& l) { stravo::LowerCase(l); };
            break;
        case 2:
            command = [](TLineList& l) { stravo::TitleCase(l); };
            break;
        case 3:
            command = [text = in.TakeText(2), mode = Mode(in), field = NumberField(in)](
                          TLineList& l) { stravo::AddCharacters(l, text, mode, field); };
            break;
        case 4:
            command = [field = NumberField(in)](TLineList& l) { stravo::RemoveFirst(l, field); };
            break;
        case 5:
            command = [field = NumberField(in)](TLineList& l) { stravo::RemoveLast(l, field); };
            break;
        case 6:
            command = [text = in.TakeText(2)](TLineList& l) { stravo::RemoveChars(l, text); };
            break;
        case 7:
            command = [](TLineList& l) { stravo::RemoveAllNonCharacters(l); };
            break;
        case 8:
            command = [](TLineList& l) { stravo::RemoveBlankLines(l); };
            break;
        case 9:
            command = [](TLineList& l) { stravo::RemoveDuplicateLines(l); };
            break;
        case 10:
            command = [](TLineList& l) { stravo::RemoveEmptyLines(l); };
            break;
        case 11:
            command = [](TLineList& l) { l.Reset(); };
            break;
        case 12:
            if (list.LineCount() != 0) {
                command = [skip = in.Take<std::uint8_t>() % list.LineCount()](TLineList& l) {
                    TLineData row = FirstLine(l);
                    for (auto left = skip; left != 0; --left) row = NextLine(l, row);
                    RemoveLine(l, row);
                };
            }
            break;
        case 13:
            command = [pattern = in.Take<std::uint16_t>()](TLineList& l) {
                l.RemoveLinesIf(
                    [&](std::uint32_t index) { return ((pattern >> index % 16) & 1) != 0; });
            };
            break;
        default:
            GrowingAction(list, in, files, 0, several);
            break;
    }
    if (!command) return;
    std::optional<stravo::TActionReplay> replay;
    if (replays) replay.emplace(list, std::make_shared<const stravo::TReplay>(command));
    command(list);
}

/// Whether the history may cap its steps at a handful: it does where the address space is
/// limited, for every step holds reserved address space.
bool AddressSpaceLimited() {
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

/// The model: the state before each step that can be undone, and after each undone step.
struct History {
    std::vector<TState> undo;
    std::vector<TState> redo;
};

/// Undo (or redo) on both, checking that the list arrives at the model's state, and that the
/// grid hears of it once.
void Move(TLineList& list, const int& notices, std::vector<TState>& from, std::vector<TState>& to,
          bool undo) {
    const TState before = Snapshot(list);
    const int noticesBefore = notices;
    TLineData held = LastLine(list);
    const bool moved = undo ? list.Undo() : list.Redo();
    Check(moved == !from.empty(), "undo or redo exactly when the model has a step");
    if (!moved) {
        Check(notices == noticesBefore && Snapshot(list) == before, "nothing to move: no change");
        return;
    }
    Check(notices == noticesBefore + 1, "one notice per undo or redo");
    Check(!held, "row handles become none");
    Check(Snapshot(list) == from.back(), "undo or redo restores the rows exactly");
    to.push_back(before);
    from.pop_back();
}

void CheckCounts(const TLineList& list, History& model, bool mayDrop) {
    Check(list.RedoCount() == model.redo.size(), "redo count");
    Check(list.UndoCount() <= model.undo.size(), "no more undo steps than actions made");
    Check(mayDrop || list.UndoCount() == model.undo.size(), "undo steps dropped without a budget");
    // Dropped steps are the oldest.
    model.undo.erase(
        model.undo.begin(),
        model.undo.begin() + static_cast<std::ptrdiff_t>(model.undo.size() - list.UndoCount()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Files files;
    static const bool stepsCapped = AddressSpaceLimited();
    // Budgets in bytes: a row takes 8 or 16 in a kept step, plus its replaced text.
    static constexpr std::array<std::size_t, 6> kBudgets = {0, 1, 40, 160, 600, 2400};

    FuzzInput in(data, size);
    TLineList list;
    // Half the inputs keep every step a rewrite goes over as the command that made it.
    const bool replays = size % 2 == 1;
    if (replays) list.SetReplayFloor(1);
    int notices = 0;
    list.SetUpdateListener([&notices] { ++notices; });
    History model;
    std::size_t budget = 0;
    // Fewer actions than the steps the history keeps at most where nothing caps it.
    for (int actions = 0; actions < 60 && !in.Empty(); ++actions) {
        const auto pick = in.Take<std::uint8_t>();
        if (pick % 8 == 0) {
            Move(list, notices, model.undo, model.redo, true);
        } else if (pick % 8 == 1) {
            Move(list, notices, model.redo, model.undo, false);
        } else if (pick % 8 == 2 && pick % 3 == 0) {
            budget = kBudgets[in.Take<std::uint8_t>() % kBudgets.size()];
            list.SetHistoryBudget(budget);
        } else {
            const TState before = Snapshot(list);
            const int noticesBefore = notices;
            bool failed = false;
            bool several = false;
            try {
                Action(list, in, files, several, replays);
            } catch (const std::exception&) {
                failed = true;
            }
            const TState after = Snapshot(list);
            Check(notices - noticesBefore <= 1, "one notice at most per action");
            Check(!failed || several || after == before, "a command that fails changes nothing");
            if (after != before) {
                Check(notices == noticesBefore + 1, "a change is noticed");
                model.redo.clear();
                model.undo.push_back(before);
                Check(budget == 0 || list.HistoryBytes() <= budget, "history within its budget");
            }
        }
        CheckCounts(list, model, budget != 0 || stepsCapped);
    }
    // All the way back, and forward again.
    while (!model.undo.empty()) Move(list, notices, model.undo, model.redo, true);
    Check(!list.Undo(), "nothing left to undo");
    while (!model.redo.empty()) Move(list, notices, model.redo, model.undo, false);
    Check(!list.Redo(), "nothing left to redo");
    return 0;
}
