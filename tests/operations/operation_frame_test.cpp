#include "operations/operation_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/number_field.h"
#include "operations/text_primitives.h"

namespace stravo {
namespace {

/// A command that puts the parsed number of a field in front of every line.
void PrefixNumber(TLineList& list, const std::string& field, int& parsed) {
    ApplyToAllLines(list, [&] {
        ++parsed;
        const std::int32_t n = ReadNumberField(field);
        return [n](std::string_view text, std::uint32_t, TTextSink& out) {
            out.Append(std::to_string(n));
            out.Append(text);
        };
    });
}

std::vector<std::string> NewLines(const TLineList& list) {
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.NewLineAt(i));
    return lines;
}

TEST(ApplyToAllLines, WithNoRowsNothingIsParsed) {
    TLineList list;
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    int parsed = 0;
    EXPECT_NO_THROW(PrefixNumber(list, "", parsed));
    EXPECT_EQ(parsed, 0);
    EXPECT_EQ(notified, 1);
}

TEST(ApplyToAllLines, AFailingParseChangesNoRowAndTheNextCommandWorks) {
    TLineList list;
    list.AppendLine("a", "a");
    list.AppendLine("b", "b2");
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    int parsed = 0;
    EXPECT_THROW(PrefixNumber(list, "", parsed), TConvertError);
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"a", "b2"}));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(list.UpdateDepth(), 0);
    PrefixNumber(list, "7", parsed);
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"7a", "7b2"}));
    EXPECT_EQ(notified, 2);
}

TEST(ApplyToAllLines, RulesSeeTheCurrentTextAndIndexAndCompose) {
    TLineList list;
    for (const char* line : {"x", "y", "z"}) list.AppendLine(line, line);
    for (int round = 0; round < 3; ++round) {
        ApplyToAllLines(list, [] {
            return [](std::string_view text, std::uint32_t index, TTextSink& out) {
                out.Append(text);
                out.Append(static_cast<char>('0' + index));
            };
        });
    }
    EXPECT_EQ(NewLines(list), (std::vector<std::string>{"x000", "y111", "z222"}));
    EXPECT_EQ(list.OldLineAt(2), "z");
}

}  // namespace
}  // namespace stravo
