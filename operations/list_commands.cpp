/*
 * Builds the table of commands that act on the list itself: resetting it, converting its encoding
 * and setting one row's text. Argument checks run without a list, so they can judge only the form
 * of a word; whether a row exists is decided when the command runs.
 */
#include <cstdint>
#include <stdexcept>

#include "operations/command_parts.h"
#include "operations/command_words.h"

namespace stravo {

TCommands ListCommands() {
    return {
        {"reset",
         {},
         "every New Line back to its Old Line",
         [](TLineList& list, const TArguments&) { list.Reset(); }},
        {"convert",
         {"ENCODING"},
         "every row converted to utf-8 or windows-1252",
         [](TLineList& list, const TArguments& a) { list.ConvertTo(EncodingArgument(a[0])); },
         [](const TArguments& a) { EncodingArgument(a[0]); }},
        // One row's New Line as the grid's editor takes it: one step of its own.
        {"edit-row",
         {"ROW", "TEXT"},
         "the New Line of row ROW (counting from 0) set to TEXT",
         [](TLineList& list, const TArguments& a) {
             const std::uint64_t index = WholeNumberArgument("ROW", a[0]);
             // Compared in 64 bits, before the cast below narrows the index: 4294967296 would
             // otherwise turn into 0 and change the first row.
             if (index >= list.LineCount()) {
                 throw std::out_of_range("there is no row " + a[0]);
             }
             const TUpdateGuard step(list);
             list.SetNewLineAt(static_cast<std::uint32_t>(index), a[1]);
         },
         [](const TArguments& a) { WholeNumberArgument("ROW", a[0]); }},
    };
}

}  // namespace stravo
