// The line splitting of text files against a plain byte-by-byte reading of the rules, whole
// and with the bytes arriving in pieces, and the line ends it notes.
#include <cstdint>
#include <string>
#include <vector>

#include "document/line_splitter.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// What the plain reading finds: the lines without their ends, every kind of end met as bits in
// kinds, and the first kind met. With no line end both numbers stay 0, and first then stands for
// no kind at all.
struct Reference {
    std::vector<std::string> lines;
    std::uint8_t kinds = 0;
    std::uint8_t first = 0;
};

// Reads byte by byte, closing a line at each CR, LF or CR LF. For "a\r\n\nb" it gives "a", "" and
// "b", kinds holding kCrLf and kLf, and first kCrLf.
Reference ReferenceSplit(const std::string& bytes) {
    Reference result;
    std::vector<std::string>& lines = result.lines;
    std::string line;
    bool inLine = false;  // some bytes or an end seen since the last break
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            inLine = false;
            std::uint8_t kind =
                c == '\n' ? stravo::TLineEndsFound::kLf : stravo::TLineEndsFound::kCr;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
                kind = stravo::TLineEndsFound::kCrLf;
            }
            // Must come before the bit is added below, since kinds being 0 is what marks this end
            // as the first.
            if (result.kinds == 0) result.first = kind;
            result.kinds |= kind;
            continue;
        }
        line.push_back(c);
        inLine = true;
    }
    // A last line without an end counts only if it has bytes, so "a\n" gives one line and empty
    // input none.
    if (inLine) lines.push_back(line);
    return result;
}

std::uint8_t KindOf(stravo::TLineEnd lineEnd) {
    switch (lineEnd) {
        case stravo::TLineEnd::Lf:
            return stravo::TLineEndsFound::kLf;
        case stravo::TLineEnd::Cr:
            return stravo::TLineEndsFound::kCr;
        case stravo::TLineEnd::CrLf:
            break;
    }
    return stravo::TLineEndsFound::kCrLf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    const stravo::TLineEndsFound found = stravo::SplitLines(
        bytes.data(), bytes.size(),
        [&](std::size_t offset, std::size_t length) { lines.emplace_back(bytes, offset, length); });
    const Reference reference = ReferenceSplit(bytes);
    stravo::fuzz::Check(lines == reference.lines, "SplitLines");
    // The first kind is compared only when an end was found: KindOf turns any value into a kind,
    // which could never equal the reference's 0.
    stravo::fuzz::Check(found.kinds == reference.kinds &&
                            (found.kinds == 0 || KindOf(found.first) == reference.first),
                        "line ends noted");

    // The same bytes arriving in pieces of a size the input picks.
    const std::size_t step = size == 0 ? 1 : 1 + data[0] % 150;
    std::vector<std::string> pieced;
    const auto add = [&](std::size_t offset, std::size_t length) {
        pieced.emplace_back(bytes, offset, length);
    };
    stravo::TLineSplitter splitter;
    // Take is given the whole count of bytes available so far, not the size of the new piece. With
    // 7 bytes and a step of 3 it sees 0, 3 and 6, and Finish then gets all 7.
    for (std::size_t available = 0; available < size; available += step) {
        splitter.Take(bytes.data(), available, add);
    }
    splitter.Finish(bytes.data(), bytes.size(), add);
    stravo::fuzz::Check(pieced == lines, "TLineSplitter");
    stravo::fuzz::Check(splitter.LineEnds().kinds == found.kinds, "line ends noted in pieces");
    return 0;
}
