#include "document/text_spans.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace stravo {
namespace {

std::string Spans(std::string_view s, const std::vector<TSpan>& spans) {
    TStringSink out;
    out.Append("<");  // what the sink held before stays
    AppendSpans(s, spans.data(), spans.size(), out);
    return out.Take();
}

TEST(AppendSpans, JoinsTheSpansInTheirOrder) {
    const std::string s = "0123456789";
    EXPECT_EQ(Spans(s, {{0, 2}, {7, 10}, {2, 5}}), "<01789234");
    EXPECT_EQ(Spans(s, {{4, 4}, {9, 3}, {3, 4}, {0, 0}}), "<3");  // empty and reversed spans
    EXPECT_EQ(Spans(s, {{0, 10}, {0, 10}}), "<01234567890123456789");
    EXPECT_EQ(Spans("", {{0, 0}}), "<");
}

// Texts on either side of 64 bytes, each byte telling where it stood, in random spans.
TEST(AppendSpans, AgreesWithPlainJoiningAtRandom) {
    std::mt19937 random(64);
    for (int round = 0; round < 20000; ++round) {
        std::string s;
        for (std::size_t n = random() % 90; n > 0; --n) s += static_cast<char>(random());
        std::vector<TSpan> spans(random() % 6);
        std::string expected = "<";
        for (TSpan& span : spans) {
            span.begin = s.empty() ? 0 : random() % (s.size() + 1);
            span.end = s.empty() ? 0 : random() % (s.size() + 1);
            if (span.end > span.begin) expected += s.substr(span.begin, span.end - span.begin);
        }
        ASSERT_EQ(Spans(s, spans), expected) << "round " << round;
    }
}

}  // namespace
}  // namespace stravo
