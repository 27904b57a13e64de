#pragma once

// The commands of UTF-8 mode done plainly: the text is decoded into code points or cut into
// characters (by ICU's own character break iterator), the command works on them as on a
// sequence, and the result is encoded back.

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stravo::utf8_reference {

using Chars = std::vector<std::uint32_t>;
/// A byte outside every well-formed sequence is a character of its own, 0x110000 + byte.
inline constexpr std::uint32_t kStray = 0x110000;

/// Decodes by the definition: a lead byte announces a length, the continuation bytes
/// follow, and the value must need that length, be no surrogate and be at most U+10FFFF.
inline Chars Decode(std::string_view s) {
    Chars chars;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        std::uint32_t value = length == 4 ? b & 0x07u : length == 3 ? b & 0x0Fu : b & 0x1Fu;
        bool ok = b < 0x80 || (length > 1 && b < 0xF8 && i + length <= s.size());
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            value = value << 6 | (c & 0x3Fu);
        }
        if (b < 0x80) {
            chars.push_back(b);
            ++i;
            continue;
        }
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (ok && value >= least && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
            chars.push_back(value);
            i += length;
        } else {
            chars.push_back(kStray + b);
            ++i;
        }
    }
    return chars;
}

inline std::string Encode(const Chars& chars) {
    std::string s;
    for (const std::uint32_t c : chars) {
        if (c >= kStray) {
            s += static_cast<char>(c - kStray);
        } else if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            s += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            s += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                  static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
    }
    return s;
}

inline std::uint32_t Upper(std::uint32_t c) {
    return c >= kStray ? c : static_cast<std::uint32_t>(u_toupper(static_cast<UChar32>(c)));
}

template <class Seq>
std::int64_t Length(const Seq& s) {
    return static_cast<std::int64_t>(s.size());
}

/// Elements from..from+count-1 (from 1), clipped; a from below 1 counts as 1.
template <class Seq>
Seq Sub(const Seq& s, std::int64_t from, std::int64_t count) {
    if (s.empty() || count < 0) return {};
    from = std::max<std::int64_t>(from, 1);
    if (from > Length(s)) return {};
    const std::int64_t end = std::min(Length(s), from - 1 + count);
    return Seq(s.begin() + (from - 1), s.begin() + end);
}

template <class Seq>
Seq Join(Seq a, const Seq& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Position (from 1) of the first place holding exactly the pattern's code points; 0 for none.
inline std::int64_t Find(const Chars& pattern, const Chars& s) {
    if (pattern.empty() || s.empty()) return 0;
    const auto at = std::search(s.begin(), s.end(), pattern.begin(), pattern.end());
    return at == s.end() ? 0 : (at - s.begin()) + 1;
}

/// The byte offset of the first place holding exactly the pattern's code points; npos for
/// none.
inline std::size_t FindAt(std::string_view pattern, std::string_view s) {
    const Chars chars = Decode(s);
    const std::int64_t k = Find(Decode(pattern), chars);
    if (k == 0) return std::string_view::npos;
    return Encode(Chars(chars.begin(), chars.begin() + (k - 1))).size();
}

/// Every occurrence, code points compared by their upper case, left to right.
inline Chars ReplaceNoCase(const Chars& s, const Chars& pattern, const Chars& replacement) {
    if (pattern.empty()) return s;
    Chars result;
    for (std::size_t i = 0; i < s.size();) {
        bool match = i + pattern.size() <= s.size();
        for (std::size_t k = 0; match && k < pattern.size(); ++k) {
            match = Upper(s[i + k]) == Upper(pattern[k]);
        }
        if (match) {
            result.insert(result.end(), replacement.begin(), replacement.end());
            i += pattern.size();
        } else {
            result.push_back(s[i++]);
        }
    }
    return result;
}

/// The characters of UTF-8 `s`, each as its bytes: every stray byte alone, and the
/// well-formed stretches between them cut where ICU's character break iterator cuts them.
using Clusters = std::vector<std::string>;

inline Clusters Split(std::string_view s) {
    Clusters clusters;
    const Chars chars = Decode(s);
    std::size_t at = 0;
    std::size_t k = 0;
    while (k < chars.size()) {
        if (chars[k] >= kStray) {
            clusters.emplace_back(1, s[at++]);
            ++k;
            continue;
        }
        // A well-formed stretch: up to the next stray byte.
        Chars run;
        while (k < chars.size() && chars[k] < kStray) run.push_back(chars[k++]);
        const std::string bytes = Encode(run);
        UErrorCode error = U_ZERO_ERROR;
        UText* text =
            utext_openUTF8(nullptr, bytes.data(), static_cast<std::int64_t>(bytes.size()), &error);
        UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &error);
        ubrk_setUText(breaks, text, &error);
        std::int32_t from = ubrk_first(breaks);
        for (std::int32_t to = ubrk_next(breaks); to != UBRK_DONE; to = ubrk_next(breaks)) {
            clusters.push_back(
                bytes.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
            from = to;
        }
        ubrk_close(breaks);
        utext_close(text);
        at += bytes.size();
    }
    return clusters;
}

inline std::string Concat(const Clusters& clusters) {
    std::string s;
    for (const std::string& c : clusters) s += c;
    return s;
}

/// Whether two characters match: as many code points, each pair with the same upper case.
inline bool SameNoCase(const std::string& a, const std::string& b) {
    const Chars x = Decode(a);
    const Chars y = Decode(b);
    if (x.size() != y.size()) return false;
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (Upper(x[k]) != Upper(y[k])) return false;
    }
    return true;
}

/// One pass per character of the set, each on the result of the one before; the characters
/// are those of the text and of the replacement, each cut by itself.
inline Clusters ReplaceEachChar(Clusters s, const Clusters& set, const Clusters& replacement) {
    for (const std::string& c : set) {
        Clusters next;
        for (const std::string& x : s) {
            if (SameNoCase(x, c)) {
                next.insert(next.end(), replacement.begin(), replacement.end());
            } else {
                next.push_back(x);
            }
        }
        s = std::move(next);
    }
    return s;
}

/// `text` after the first p elements (p of 0 or less: in front; beyond: at the end).
template <class Seq>
Seq InsertAt(const Seq& s, const Seq& text, std::int64_t p) {
    const std::int64_t split = std::clamp<std::int64_t>(p, 0, Length(s));
    Seq result(s.begin(), s.begin() + split);
    result.insert(result.end(), text.begin(), text.end());
    result.insert(result.end(), s.begin() + split, s.end());
    return result;
}

/// Move: the piece From..To inserted after p, and of the result the elements that came
/// from positions From..To of s removed.
template <class Seq>
Seq Move(const Seq& s, std::int64_t from, std::int64_t to, std::int64_t p) {
    const Seq piece = Sub(s, from, to - from + 1);
    if (piece.empty()) return s;
    const std::int64_t split = std::clamp<std::int64_t>(p, 0, Length(s));
    Seq result;
    for (std::int64_t i = 0; i <= Length(s); ++i) {
        if (i == split) result.insert(result.end(), piece.begin(), piece.end());
        if (i < Length(s) && (i + 1 < from || i + 1 > to)) result.push_back(s[i]);
    }
    return result;
}

}  // namespace stravo::utf8_reference
