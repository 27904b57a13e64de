/*
 * Implements the commands that remove text from rows, and one that removes rows. Those that cut
 * text hand ApplyToAllLines a factory, which reads the fields and the list's encoding and returns
 * the function that writes one row's result to a sink. Positions count characters from 1, while
 * marker searches work with byte offsets. Fields and markers are captured as views, so the
 * caller's text must outlive the call.
 */
#include "operations/delete_page.h"

#include <cstdint>

#include "document/text_clusters.h"
#include "operations/number_field.h"
#include "operations/operation_frame.h"
#include "operations/replacers.h"
#include "operations/text_primitives.h"

namespace stravo {
namespace {

// Field values and lengths meet in 64 bits, so no sum or difference of them wraps.
std::int64_t Length(std::string_view s) { return static_cast<std::int64_t>(s.size()); }

// An empty replacement turns the replacer into a remover.
void RemoveCharSet(TLineList& list, std::string_view set) {
    ApplyToAllLines(list, [set, &list] {
        return [replacer = TCharSetReplacer(set, {}, list.Encoding())](
                   std::string_view s, std::uint32_t, TTextSink& out) { replacer.Apply(s, out); };
    });
}

}  // namespace

// With n = 2, "abcde" is copied from position 3 on, which leaves "cde".
void RemoveFirst(TLineList& list, std::string_view nField) {
    ApplyToAllLines(list, [nField, &list] {
        const std::int64_t n = ReadNumberField(nField);
        // A count of the text's bytes reaches its end in characters too.
        return [n, encoding = list.Encoding()](std::string_view s, std::uint32_t, TTextSink& out) {
            out.Append(SubText(s, n + 1, Length(s), encoding));
        };
    });
}

// The count to keep is taken in characters, not bytes: "abcde" with n = 2 keeps 5 - 2 = 3, "abc".
// It is negative when n exceeds the row's length.
void RemoveLast(TLineList& list, std::string_view nField) {
    ApplyToAllLines(list, [nField, &list] {
        const std::int64_t n = ReadNumberField(nField);
        return [n, encoding = list.Encoding()](std::string_view s, std::uint32_t, TTextSink& out) {
            out.Append(
                SubText(s, 1, static_cast<std::int64_t>(CharCount(s, encoding)) - n, encoding));
        };
    });
}

void RemoveRange(TLineList& list, std::string_view fromField, std::string_view toField) {
    ApplyToAllLines(list, [fromField, toField, &list] {
        // To is read first, so its error is the one reported when both fields are bad.
        const std::int64_t to = ReadNumberField(toField);
        const std::int64_t from = ReadNumberField(fromField);
        // With To below From the head and the tail overlap and nothing is removed.
        return [from, to, encoding = list.Encoding()](std::string_view s, std::uint32_t,
                                                      TTextSink& out) {
            // From 3 and To 4 on "abcdef" write "ab" and then "ef"; both positions belong to the
            // removed part.
            out.Append(SubText(s, 1, from - 1, encoding));
            out.Append(SubText(s, to + 1, Length(s), encoding));
        };
    });
}

void RemoveChars(TLineList& list, std::string_view text) {
    ApplyToAllLines(list, [text, &list] {
        return [replacer = TNoCaseReplacer(text, {}, list.Encoding())](
                   std::string_view s, std::uint32_t, TTextSink& out) { replacer.Apply(s, out); };
    });
}

void RemoveFromMarker(TLineList& list, std::string_view marker) {
    ApplyToAllLines(list, [marker, &list] {
        return [marker, encoding = list.Encoding()](std::string_view s, std::uint32_t,
                                                    TTextSink& out) {
            // The result is a byte offset, so it goes to substr directly and not through SubText,
            // which counts characters.
            const std::size_t at = FindTextAt(marker, s, encoding);
            out.Append(at != std::string_view::npos ? s.substr(0, at) : s);
        };
    });
}

void RemoveToMarker(TLineList& list, std::string_view marker) {
    ApplyToAllLines(list, [marker, &list] {
        return [marker, encoding = list.Encoding()](std::string_view s, std::uint32_t,
                                                    TTextSink& out) {
            const std::size_t at = FindTextAt(marker, s, encoding);
            // The marker goes too: "a=b=c" with marker "=" leaves "b=c". A row without the marker
            // is kept whole.
            out.Append(at != std::string_view::npos ? s.substr(at + marker.size()) : s);
        };
    });
}

void RemoveAllNumbers(TLineList& list) { RemoveCharSet(list, DigitSet); }

// The set contains the space, so words run together, but it has no semicolon, quote mark or equals
// sign, and these stay.
void RemoveAllSymbols(TLineList& list) { RemoveCharSet(list, SymbolSet); }

void RemoveAllNonCharacters(TLineList& list) {
    // Two complete passes; the outer bracket makes the grid redraw once, after both.
    const TUpdateGuard guard(list);
    RemoveAllNumbers(list);
    RemoveAllSymbols(list);
}

// The test looks at OldLine, so a row whose NewLine alone has become empty is kept.
void RemoveBlankLines(TLineList& list) {
    list.RemoveLinesIf([&list](std::uint32_t i) { return IsBlankText(list.OldLineAt(i)); });
}

}  // namespace stravo
