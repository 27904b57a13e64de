#include "delete_page.h"

#include <cstdint>

#include "operation_frame.h"
#include "text_primitives.h"

namespace stravo {
namespace {

// Field values and lengths meet in 64 bits, so no sum or difference of them wraps.
std::int64_t Length(std::string_view s) { return static_cast<std::int64_t>(s.size()); }

void RemoveCharSet(TLineList& list, std::string_view set) {
    ApplyToAllLines(list, [set] {
        return [replacer = TCharSetReplacer(set, {})](std::string_view s, std::uint32_t,
                                                      TextSink& out) { replacer.Apply(s, out); };
    });
}

}  // namespace

void RemoveFirst(TLineList& list, std::string_view nField) {
    ApplyToAllLines(list, [nField] {
        const std::int64_t n = ReadNumberField(nField);
        return [n](std::string_view s, std::uint32_t, TextSink& out) {
            out.Append(SubText(s, n + 1, Length(s)));
        };
    });
}

void RemoveLast(TLineList& list, std::string_view nField) {
    ApplyToAllLines(list, [nField] {
        const std::int64_t n = ReadNumberField(nField);
        return [n](std::string_view s, std::uint32_t, TextSink& out) {
            out.Append(SubText(s, 1, Length(s) - n));
        };
    });
}

void RemoveRange(TLineList& list, std::string_view fromField, std::string_view toField) {
    ApplyToAllLines(list, [fromField, toField] {
        const std::int64_t to = ReadNumberField(toField);
        const std::int64_t from = ReadNumberField(fromField);
        // With To below From the head and the tail overlap and nothing is removed.
        return [from, to](std::string_view s, std::uint32_t, TextSink& out) {
            out.Append(SubText(s, 1, from - 1));
            out.Append(SubText(s, to + 1, Length(s)));
        };
    });
}

void RemoveChars(TLineList& list, std::string_view text) {
    ApplyToAllLines(list, [text] {
        return [replacer = TNoCaseReplacer(text, {})](std::string_view s, std::uint32_t,
                                                      TextSink& out) { replacer.Apply(s, out); };
    });
}

void RemoveFromMarker(TLineList& list, std::string_view marker) {
    ApplyToAllLines(list, [marker] {
        return [marker](std::string_view s, std::uint32_t, TextSink& out) {
            const std::int64_t k = FindText(marker, s);
            out.Append(k > 0 ? SubText(s, 1, k - 1) : s);
        };
    });
}

void RemoveToMarker(TLineList& list, std::string_view marker) {
    ApplyToAllLines(list, [marker] {
        return [marker](std::string_view s, std::uint32_t, TextSink& out) {
            const std::int64_t k = FindText(marker, s);
            out.Append(k > 0 ? SubText(s, k + Length(marker), Length(s)) : s);
        };
    });
}

void RemoveAllNumbers(TLineList& list) { RemoveCharSet(list, DigitSet); }

void RemoveAllSymbols(TLineList& list) { RemoveCharSet(list, SymbolSet); }

void RemoveAllNonCharacters(TLineList& list) {
    // Two complete passes; the outer bracket makes the grid redraw once, after both.
    const TUpdateGuard guard(list);
    RemoveAllNumbers(list);
    RemoveAllSymbols(list);
}

void RemoveBlankLines(TLineList& list) {
    list.RemoveLinesIf([&list](std::uint32_t i) { return IsBlankText(list.OldLineAt(i)); });
}

}  // namespace stravo
