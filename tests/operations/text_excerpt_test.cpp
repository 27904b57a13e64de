#include "operations/text_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace stravo {
namespace {

TEST(TextExcerpt, AShortTextIsWhole) {
    for (const auto encoding : {TTextEncoding::Utf8, TTextEncoding::Windows1252}) {
        const TTextExcerpt excerpt = TakeExcerpt("abcdef", encoding, 3, 3);
        EXPECT_EQ(excerpt.head, "abcdef");
        EXPECT_TRUE(excerpt.tail.empty());
        EXPECT_EQ(excerpt.hiddenChars, 0u);
    }
    // Eight bytes, but six code points.
    const TTextExcerpt excerpt = TakeExcerpt("ab\xC3\xA9\xC3\xA9xy", TTextEncoding::Utf8, 3, 3);
    EXPECT_EQ(excerpt.head, "ab\xC3\xA9\xC3\xA9xy");
    EXPECT_EQ(excerpt.hiddenChars, 0u);
}

TEST(TextExcerpt, ALongTextKeepsItsStartAndEnd) {
    const TTextExcerpt excerpt = TakeExcerpt("abcdefgh", TTextEncoding::Windows1252, 3, 2);
    EXPECT_EQ(excerpt.head, "abc");
    EXPECT_EQ(excerpt.tail, "gh");
    EXPECT_EQ(excerpt.hiddenChars, 3u);
}

// The cuts fall between code points, and what lies between is counted in code points, a
// byte that is no UTF-8 as one.
TEST(TextExcerpt, UTF8IsCutBetweenCodePoints) {
    const std::string text = "\xC3\xA9\xE2\x82\xAC\xFF\xC3\xA9xy\xF0\x9F\x91\x8D\xE2\x82\xAC";
    const TTextExcerpt excerpt = TakeExcerpt(text, TTextEncoding::Utf8, 2, 2);
    EXPECT_EQ(excerpt.head, "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(excerpt.tail, "\xF0\x9F\x91\x8D\xE2\x82\xAC");
    EXPECT_EQ(excerpt.hiddenChars, 4u);  // the stray byte, é, x and y
    EXPECT_EQ(CodePointCount(text, TTextEncoding::Utf8), 8u);
    EXPECT_EQ(CodePointCount(text, TTextEncoding::Windows1252), text.size());
}

TEST(TextExcerpt, AStrayContinuationByteAtTheEndIsItsOwnCodePoint) {
    const TTextExcerpt excerpt = TakeExcerpt("abcdef\xC3\xA9\xA9", TTextEncoding::Utf8, 2, 1);
    EXPECT_EQ(excerpt.head, "ab");
    EXPECT_EQ(excerpt.tail, "\xA9");
    EXPECT_EQ(excerpt.hiddenChars, 5u);
}

}  // namespace
}  // namespace stravo
