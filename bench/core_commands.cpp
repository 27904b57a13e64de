/*
 * Makes the list's own operations callable by name: reset, undo and redo pass straight through,
 * while edit-row and convert first turn their text into a row index or an encoding and throw when
 * they cannot.
 */
#include "bench/bench_commands.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace stravo::bench {

TBenchCommands CoreCommands() {
    return {
        {"reset", 0, [](TLineList& list, const std::vector<std::string>&) { list.Reset(); }},
        {"undo", 0, [](TLineList& list, const std::vector<std::string>&) { list.Undo(); }},
        {"redo", 0, [](TLineList& list, const std::vector<std::string>&) { list.Redo(); }},
        // One row's New Line as the grid's editor takes it: one step of its own.
        {"edit-row", 2,
         [](TLineList& list, const std::vector<std::string>& a) {
             const unsigned long index = std::stoul(a[0]);
             // Rows count from 0, so 5 lines allow 0 to 4. Checked before the cast narrows the
             // index, or 4294967296 would edit row 0.
             if (index >= list.LineCount()) throw std::invalid_argument("edit-row: no such row");
             // Named, so that it lives past the edit below.
             const TUpdateGuard step(list);
             list.SetNewLineAt(static_cast<std::uint32_t>(index), a[1]);
         }},
        {"convert", 1,
         [](TLineList& list, const std::vector<std::string>& a) {
             if (a[0] == "utf-8") {
                 list.ConvertTo(TTextEncoding::Utf8);
             } else if (a[0] == "windows-1252") {
                 list.ConvertTo(TTextEncoding::Windows1252);
             } else {
                 throw std::invalid_argument("convert takes utf-8 or windows-1252");
             }
         }},
    };
}

}  // namespace stravo::bench
