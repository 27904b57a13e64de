#include "bench/bench_commands.h"

#include <stdexcept>

namespace stravo::bench {

BenchCommands CoreCommands() {
    return {
        {"reset", 0, [](TLineList& list, const std::vector<std::string>&) { list.Reset(); }},
        {"undo", 0, [](TLineList& list, const std::vector<std::string>&) { list.Undo(); }},
        {"redo", 0, [](TLineList& list, const std::vector<std::string>&) { list.Redo(); }},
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
