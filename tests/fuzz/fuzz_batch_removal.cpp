// The one-pass batch removal against the literal last-to-first walk with RemoveLine, both
// for the rows left and for row handles held across the removal.
#include <string>
#include <vector>

#include "document/line_list.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/line_handles.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

Rows Snapshot(const stravo::TLineList& list) {
    Rows rows;
    for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
        rows.emplace_back(list.OldLineAt(i), list.NewLineAt(i));
    }
    return rows;
}

void Fill(stravo::TLineList& list, const Rows& rows) {
    for (const auto& [oldText, newText] : rows) list.AppendLine(oldText, newText);
}

// Steps from the first row by handle; an empty list or an index past the end gives a handle that
// tests false.
stravo::TLineData RowAt(stravo::TLineList& list, std::uint32_t index) {
    stravo::TLineData row = FirstLine(list);
    while (row && row.Index() != index) row = NextLine(list, row);
    return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stravo::fuzz::FuzzInput in(data, size);
    Rows rows;
    std::vector<bool> gone;
    while (!in.Empty() && rows.size() < 200) {
        const auto flags = in.Take<std::uint8_t>();
        std::string text = in.TakeText(3);
        // Bit 1 makes NewLine differ from OldLine and bit 0 marks the row for removal, so flags of
        // 3 give a changed row that goes.
        rows.emplace_back(text, flags & 2 ? text + "*" : text);
        gone.push_back(flags & 1);
    }
    // The empty case is split off because a remainder by zero rows is undefined.
    const std::uint32_t watched =
        rows.empty() ? 0 : static_cast<std::uint32_t>(in.Take<std::uint8_t>() % rows.size());

    stravo::TLineList walked;
    Fill(walked, rows);
    stravo::TLineData walkedHandle = RowAt(walked, watched);
    // Going last to first keeps `gone` valid by index: removing row 3 shifts only the rows after
    // it, so rows 0 to 2 keep their numbers. `previous` is fetched before the removal, while `row`
    // is still in the list.
    for (stravo::TLineData row = LastLine(walked); row;) {
        stravo::TLineData previous = PreviousLine(walked, row);
        if (gone[row.Index()]) RemoveLine(walked, row);
        row = previous;
    }

    stravo::TLineList batched;
    Fill(batched, rows);
    stravo::TLineData batchedHandle = RowAt(batched, watched);
    // `gone` is indexed by row numbers from before the removal, so the predicate must be given
    // those, not numbers already shifted by earlier removals.
    batched.RemoveLinesIf([&](std::uint32_t index) { return bool(gone[index]); });

    stravo::fuzz::Check(Snapshot(walked) == Snapshot(batched), "rows left");
    stravo::fuzz::Check(bool(walkedHandle) == bool(batchedHandle), "handle kept");
    if (walkedHandle) {
        stravo::fuzz::Check(walkedHandle.Index() == batchedHandle.Index(), "handle index");
    }
    // Snapshots hold only the texts, so the changed marks are checked separately against the rows
    // left.
    for (std::uint32_t i = 0; i < batched.LineCount(); ++i) {
        stravo::fuzz::Check(
            batched.IsChangedAt(i) == (batched.OldLineAt(i) != batched.NewLineAt(i)), "changed");
    }
    return 0;
}
