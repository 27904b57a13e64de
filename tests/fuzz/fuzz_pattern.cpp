// A pattern and a replacement over rows, in both encodings: compiling fails only with a
// TPatternError, matching only with a TPatternRowError; a row without a match comes back as
// it was, and "$0" gives every row back byte for byte, stray bytes included.
#include <memory>
#include <string>
#include <string_view>

#include "document/text_sink.h"
#include "operations/pattern_engine.h"
#include "operations/text_primitives.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace stravo;
    fuzz::FuzzInput in(data, size);
    const auto flags = in.Take<std::uint8_t>();
    const TTextEncoding encoding =
        (flags & 1) != 0 ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
    const TLetterCase letterCase = (flags & 2) != 0 ? TLetterCase::Match : TLetterCase::Ignore;
    const std::string pattern = in.TakeText(24);
    const std::string replacement = in.TakeText(16);
    const std::string rows = in.TakeRest();
    std::unique_ptr<TPatternMatcher> replacer;
    std::unique_ptr<TPatternMatcher> identity;
    try {
        replacer =
            std::make_unique<TPatternMatcher>(TPattern(pattern, replacement, letterCase, encoding));
        identity = std::make_unique<TPatternMatcher>(TPattern(pattern, "$0", letterCase, encoding));
    } catch (const TPatternError&) {
        return 0;
    }
    std::uint32_t index = 0;
    for (std::size_t start = 0; start <= rows.size(); ++index) {
        std::size_t end = rows.find('\n', start);
        if (end == std::string::npos) end = rows.size();
        const std::string_view row = std::string_view(rows).substr(start, end - start);
        start = end + 1;
        try {
            const bool matches = replacer->Matches(row, index);
            TStringSink replaced;
            replacer->Replace(row, index, replaced);
            if (!matches) fuzz::Check(replaced.Text() == row, "a row without a match stays");
            TStringSink same;
            identity->Replace(row, index, same);
            fuzz::Check(same.Text() == row, "$0 gives the row back");
        } catch (const TPatternRowError&) {
        } catch (const TTextTooLarge&) {
        }
    }
    return 0;
}
