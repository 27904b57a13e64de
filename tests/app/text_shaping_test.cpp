#include "app/text_shaping.h"

#include <gtest/gtest.h>

#include <QString>

namespace stravo {
namespace {

TEST(NeedsShaping, OnlyScriptsThatJoinReorderOrStack) {
    const struct {
        const char* name;
        const char16_t* text;
        bool needs;
    } cases[] = {
        {"empty", u"", false},
        {"ASCII", u"plain, text 123", false},
        {"accented Latin", u"École, straße", false},
        {"Greek and Cyrillic", u"αβγ привет", false},
        {"Chinese, Japanese, Korean", u"日本語 カタカナ ひらがな 한국어", false},
        {"an emoji", u"ok 😀", false},
        {"Arabic", u"مرحبا", true},
        {"Hebrew", u"שלום", true},
        {"Devanagari", u"नमस्ते", true},
        {"Thai", u"สวัสดี", true},
        {"a combining accent", u"cafe\u0301", true},
        {"a zero width joiner", u"👩\u200D💻", true},
        {"Arabic after Latin", u"name: مرحبا", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NeedsShaping(QString::fromUtf16(c.text)), c.needs) << c.name;
    }
}

TEST(ShapingFont, TurnsOnlyShapingBackOn) {
    QFont font;
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::NoAntialias));
    EXPECT_EQ(ShapingFont(font).styleStrategy(), QFont::NoAntialias);
}

}  // namespace
}  // namespace stravo
