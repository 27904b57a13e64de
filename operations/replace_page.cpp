#include "operations/replace_page.h"

#include <cstdint>
#include <memory>

#include "operations/exact_text.h"
#include "operations/operation_frame.h"
#include "operations/replacers.h"
#include "operations/rows_ahead.h"
#include "operations/text_primitives.h"

namespace stravo {

void ReplaceText(TLineList& list, std::string_view match, std::string_view replacement) {
    ApplyToAllLines(list, [match, replacement, &list] {
        return [replacer = TNoCaseReplacer(match, replacement, list.Encoding())](
                   std::string_view s, std::uint32_t, TTextSink& out) { replacer.Apply(s, out); };
    });
}

void ReplaceTextMatchingCase(TLineList& list, std::string_view match,
                             std::string_view replacement) {
    ApplyToAllLines(list, [match, replacement] {
        return [replacer = TExactReplacer(match, replacement)](
                   std::string_view s, std::uint32_t, TTextSink& out) { replacer.Apply(s, out); };
    });
}

namespace {

// From this many rows on, a pattern replace runs on two threads.
constexpr std::uint32_t kRowsForTwoThreads = 1'000'000;

/// Whether a pattern is text that stands for itself alone, and a replacement too: the
/// plain replace then gives what the pattern engine would, faster.
bool IsLiteral(std::string_view pattern, std::string_view replacement, TLetterCase letterCase,
               TTextEncoding encoding) {
    if (pattern.empty() || pattern.find_first_of("\\^$.[]|()?*+{}") != std::string_view::npos ||
        replacement.find_first_of("\\$") != std::string_view::npos) {
        return false;
    }
    if (encoding == TTextEncoding::Windows1252) return true;  // the code page's cases alike
    if (!IsWellFormedUtf8(pattern) || !IsWellFormedUtf8(replacement)) return false;
    // Ignoring case, the engine matches k with the Kelvin sign, which the plain replace
    // does not; beyond that, text whose case partners are all ASCII matches alike.
    return letterCase == TLetterCase::Match ||
           (MatchesAsciiOnly(pattern) && pattern.find_first_of("kK") == std::string_view::npos);
}

}  // namespace

void ReplacePattern(TLineList& list, std::string_view pattern, std::string_view replacement,
                    TLetterCase letterCase) {
    if (IsLiteral(pattern, replacement, letterCase, list.Encoding())) {
        if (letterCase == TLetterCase::Match) {
            ReplaceTextMatchingCase(list, pattern, replacement);
        } else {
            ReplaceText(list, pattern, replacement);
        }
        return;
    }
    ApplyToAllLines(list, [&] {
        const TPattern compiled(pattern, replacement, letterCase, list.Encoding());
        // Many rows: the second half on a second thread, each thread with its own matcher.
        const std::uint32_t rows = list.LineCount();
        std::uint32_t half = rows;
        std::shared_ptr<TRowsAhead> ahead;
        if (rows >= kRowsForTwoThreads) {
            half = rows / 2;
            ahead = std::make_shared<TRowsAhead>(list, compiled, half);
            if (!ahead->Started()) {
                ahead.reset();
                half = rows;
            }
        }
        return [matcher = std::make_unique<TPatternMatcher>(compiled), ahead, half](
                   std::string_view s, std::uint32_t index, TTextSink& out) {
            if (index < half) {
                matcher->Replace(s, index, out);
            } else {
                ahead->AppendResult(index, out);
            }
        };
    });
}

void ReplaceCharSet(TLineList& list, std::string_view set, std::string_view replacement) {
    ApplyToAllLines(list, [set, replacement, &list] {
        return [replacer = TCharSetReplacer(set, replacement, list.Encoding())](
                   std::string_view s, std::uint32_t, TTextSink& out) { replacer.Apply(s, out); };
    });
}

}  // namespace stravo
