#include "operations/changed_span.h"

#include <gtest/gtest.h>

#include <string>

namespace stravo {
namespace {

struct TSpanCase {
    const char* name;
    std::string oldText;
    std::string newText;
    TTextEncoding encoding;
    TChangedSpan expected;
};

// Spans are bytes of the new text.
const TSpanCase kCases[] = {
    {"no change", "abc", "abc", TTextEncoding::Utf8, {3, 3}},
    {"insertion", "abd", "abcd", TTextEncoding::Utf8, {2, 3}},
    {"insertion at the start", "bc", "abc", TTextEncoding::Utf8, {0, 1}},
    {"insertion at the end", "ab", "abc", TTextEncoding::Utf8, {2, 3}},
    {"insertion into a run of the same letter", "aa", "aaa", TTextEncoding::Utf8, {2, 3}},
    {"deletion", "abcd", "abd", TTextEncoding::Utf8, {2, 2}},
    {"deletion of everything", "abc", "", TTextEncoding::Utf8, {0, 0}},
    {"replacement", "abcd", "aXYd", TTextEncoding::Utf8, {1, 3}},
    {"replacement by a longer text", "a-b", "a--+--b", TTextEncoding::Utf8, {2, 6}},
    {"whole change", "abc", "xyz", TTextEncoding::Utf8, {0, 3}},
    {"from nothing", "", "abc", TTextEncoding::Utf8, {0, 3}},
    {"a two-byte letter for a one-byte one", "na\xC3\xAFve", "naive", TTextEncoding::Utf8, {2, 3}},
    // é and è share their first byte, Ā and Ѐ their last: neither is split.
    {"a shared first byte", "\xC3\xA9", "\xC3\xA8", TTextEncoding::Utf8, {0, 2}},
    {"a shared last byte", "\xC4\x80", "\xD0\x80", TTextEncoding::Utf8, {0, 2}},
    {"a three-byte letter inserted",
     "ab",
     "a\xE2\x82\xAC"
     "b",
     TTextEncoding::Utf8,
     {1, 4}},
    // An accent written as a combining mark belongs to its letter.
    {"another combining accent", "e\xCC\x81x", "e\xCC\x80x", TTextEncoding::Utf8, {0, 3}},
    {"an accent added", "ex", "e\xCC\x81x", TTextEncoding::Utf8, {0, 3}},
    {"another skin tone",
     "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBB",
     "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
     TTextEncoding::Utf8,
     {0, 8}},
    {"a byte that is no UTF-8",
     "a\xFF"
     "b",
     "a\xFE"
     "b",
     TTextEncoding::Utf8,
     {1, 2}},
    // In Windows-1252 every byte is a character of its own.
    {"Windows-1252 replacement", "caf\xE9", "cafe", TTextEncoding::Windows1252, {3, 4}},
    {"Windows-1252 bytes that would be UTF-8",
     "\xC3\xA9",
     "\xC3\xA8",
     TTextEncoding::Windows1252,
     {1, 2}},
};

TEST(ChangedSpan, MarksWhatDiffersInWholeCharacters) {
    for (const TSpanCase& c : kCases) {
        EXPECT_EQ(ChangedSpan(c.oldText, c.newText, c.encoding), c.expected) << c.name;
    }
}

// Past the compared bytes a common end is not looked for: the span runs on to the end.
TEST(ChangedSpan, HugeTextsCompareABoundedPart) {
    const std::string tail(kMaxComparedBytes + 10, 'x');
    const TChangedSpan span = ChangedSpan("a" + tail, "b" + tail, TTextEncoding::Utf8);
    EXPECT_EQ(span.begin, 0u);
    EXPECT_EQ(span.end, 1 + tail.size() - kMaxComparedBytes);
}

}  // namespace
}  // namespace stravo
