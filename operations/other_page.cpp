#include "operations/other_page.h"

#include <cstdint>
#include <string_view>

#include "document/text_file.h"
#include "document/virtual_buffer.h"
#include "operations/operation_frame.h"
#include "operations/repeated_rows.h"
#include "operations/text_primitives.h"

namespace stravo {

void MergeLines(TLineList& list, const std::string& path) {
    // The whole file is read before the first row changes, so a failing read changes none;
    // of its lines, only as many as there are rows are kept.
    const TTextLines lines =
        ReadTextFile(path, list.Encoding(), list.LineCount(), list.WorkMeter());
    TUpdateGuard guard(list);
    // Characters that Windows-1252 lacks: the list goes to UTF-8 first, in the same step.
    list.ConvertTo(lines.Encoding());
    ApplyToAllLines(list, [&lines] {
        return [&lines](std::string_view s, std::uint32_t index, TTextSink& out) {
            out.Append(s);
            if (index < lines.Count()) out.Append(lines[index]);
        };
    });
}

void RemoveDuplicateLines(TLineList& list) {
    // The rows are only read here; the removal below is the one change, in one bracket.
    const TVirtualBuffer flags = FlagRepeatedOldLines(list);
    const char* repeated = flags.Data();
    list.RemoveLinesIf([repeated](std::uint32_t row) { return repeated[row] != 0; });
}

void RemoveEmptyLines(TLineList& list) {
    list.RemoveLinesIf([&list](std::uint32_t i) { return IsBlankText(list.NewLineAt(i)); });
}

}  // namespace stravo
