/*
 * Changes the letter case of the rows by handing ApplyToAllLines a writer that suits the list's
 * encoding. Lower and upper case pick the writer once, before the rows are taken; title case
 * copies the encoding into a single writer, which decides row by row and must run in order.
 */
#include "operations/case_page.h"

#include <cstdint>
#include <string_view>

#include "document/text_clusters.h"
#include "operations/operation_frame.h"
#include "operations/text_primitives.h"

namespace stravo {

void LowerCase(TLineList& list) {
    if (list.Encoding() == TTextEncoding::Utf8) {
        ApplyToAllLines(list, [] {
            return
                [](std::string_view s, std::uint32_t, TTextSink& out) { AppendUtf8Lower(s, out); };
        });
        return;
    }
    ApplyToAllLines(list, [] {
        return [](std::string_view s, std::uint32_t, TTextSink& out) { AppendLowerAscii(s, out); };
    });
}

void UpperCase(TLineList& list) {
    if (list.Encoding() == TTextEncoding::Utf8) {
        ApplyToAllLines(list, [] {
            return
                [](std::string_view s, std::uint32_t, TTextSink& out) { AppendUtf8Upper(s, out); };
        });
        return;
    }
    ApplyToAllLines(list, [] {
        return [](std::string_view s, std::uint32_t, TTextSink& out) { AppendUpperAscii(s, out); };
    });
}

void TitleCase(TLineList& list) {
    ApplyToAllLines(list, [&list] {
        // ICU's title-case mapper is not to be shared between threads.
        return TInOrder(
            [encoding = list.Encoding()](std::string_view s, std::uint32_t, TTextSink& out) {
                if (IsBlankText(s)) {
                    out.Append(s);
                    return;
                }
                if (encoding == TTextEncoding::Utf8) {
                    AppendUtf8Title(s, out);
                    return;
                }
                // Only the line's very first byte may become a capital, even when it is a space.
                AppendUpperAscii(s.substr(0, 1), out);
                // Taking substr(1) of an empty view would throw std::out_of_range, so this relies
                // on the blank check above having returned for an empty row. "hELLO wORLD" becomes
                // "Hello world", and " ABC" becomes " abc".
                AppendLowerAscii(s.substr(1), out);
            });
    });
}

}  // namespace stravo
