// The line splitting of text files against a plain byte-by-byte reading of the rules.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "text_file.h"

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
    return 0;
}
