// The line splitting of text files against a plain byte-by-byte reading of the rules, whole
// and with the bytes arriving in pieces.
#include <string>
#include <vector>

#include "document/line_splitter.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::vector<std::string> ReferenceSplit(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool inLine = false;  // some bytes or an end seen since the last break
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0') break;
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            inLine = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        line.push_back(c);
        inLine = true;
    }
    if (inLine) lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    stravo::SplitLines(bytes.data(), bytes.size(), [&](std::size_t offset, std::size_t length) {
        lines.emplace_back(bytes, offset, length);
    });
    stravo::fuzz::Check(lines == ReferenceSplit(bytes), "SplitLines");

    // The same bytes arriving in pieces of a size the input picks.
    const std::size_t step = size == 0 ? 1 : 1 + data[0] % 150;
    std::vector<std::string> pieced;
    const auto add = [&](std::size_t offset, std::size_t length) {
        pieced.emplace_back(bytes, offset, length);
    };
    stravo::TLineSplitter splitter;
    for (std::size_t available = 0; available < size; available += step) {
        splitter.Take(bytes.data(), available, add);
    }
    splitter.Finish(bytes.data(), bytes.size(), add);
    stravo::fuzz::Check(pieced == lines, "TLineSplitter");
    return 0;
}
