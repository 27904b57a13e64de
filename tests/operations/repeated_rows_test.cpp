#include "operations/repeated_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/support/page_test_rows.h"

namespace stravo {
namespace {

/// Flags as a plain set finds them: 1 for each line seen before.
std::vector<int> FlagsBySet(const std::vector<std::string>& lines) {
    std::unordered_set<std::string> seen;
    std::vector<int> flags;
    flags.reserve(lines.size());
    for (const std::string& line : lines) flags.push_back(seen.insert(line).second ? 0 : 1);
    return flags;
}

std::vector<int> Flags(const std::vector<std::string>& lines) {
    TLineList list;
    testing_rows::FillSame(list, lines);
    const TVirtualBuffer flags = FlagRepeatedOldLines(list);
    return {flags.Data(), flags.Data() + lines.size()};
}

/// `distinct` texts, shuffled with `repeats` repeats of earlier ones; only texts of `half`
/// when `half` is 0 or 1.
std::vector<std::string> Lines(std::size_t distinct, std::size_t repeats, int half) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; texts.size() < distinct; ++i) {
        std::string text = "row " + std::to_string(i);
        if (half < 0 || RepeatedSearchHalf(text) == static_cast<unsigned>(half)) {
            texts.push_back(std::move(text));
        }
    }
    std::mt19937 random(11);
    std::vector<std::string> lines = texts;
    for (std::size_t i = 0; i < repeats; ++i) lines.push_back(texts[random() % texts.size()]);
    std::shuffle(lines.begin(), lines.end(), random);
    return lines;
}

TEST(RepeatedRows, FlagsWhatAPlainSetFinds) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"no rows", {}},
        {"few rows", {"a", "", "a", "A", "", "a "}},
        {"many rows, searched in two halves", Lines(60000, 40000, -1)},
        // More distinct texts in one half than its share: searched again as a whole.
        {"every text in one half", Lines(70000, 30000, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(Flags(c.lines), FlagsBySet(c.lines)) << c.name;
}

TEST(RepeatedRows, TextsOfEachLengthAndByteTellApart) {
    // Short texts that differ in one byte or in length only, with every byte value.
    std::vector<std::string> lines;
    for (int length = 0; length <= 17; ++length) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text(static_cast<std::size_t>(length), 'x');
            if (length > 0) {
                text[static_cast<std::size_t>(byte) % text.size()] = static_cast<char>(byte);
            }
            lines.push_back(text);
            lines.push_back(text);
        }
    }
    EXPECT_EQ(Flags(lines), FlagsBySet(lines));
}

}  // namespace
}  // namespace stravo
