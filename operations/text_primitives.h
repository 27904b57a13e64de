#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/text_clusters.h"
#include "document/text_encoding.h"
#include "document/text_sink.h"
#include "operations/replacers.h"

namespace stravo {

/// Passed as a count: up to the end of the text.
inline constexpr std::int64_t kToEnd = 2147483647;

/// The part of `s` that starts at position `from` (counting from 1) and is `count`
/// characters long, clipped to `s`. A `from` below 1 counts as 1 without reducing `count`; a
/// `from` past the end or a negative `count` gives the empty text. Arguments are 64-bit so
/// that callers can form sums and differences of 32-bit field values exactly.
std::string_view SubText(std::string_view s, std::int64_t from, std::int64_t count,
                         TTextEncoding encoding);

/// The byte offset of the first exact occurrence of `pattern` in `s`, byte for byte; npos
/// for none, or for an empty pattern or text. In UTF-8 an occurrence starts and ends where
/// code points do, but it may start or end within a character: a search for «e» finds the
/// e of an «é» written with a combining accent.
std::size_t FindTextAt(std::string_view pattern, std::string_view s, TTextEncoding encoding);

/// Every occurrence of `pattern` in `s`, letter case ignored (by the code page's upper case in
/// Windows-1252, by code points' simple upper case in UTF-8, where an occurrence may be part
/// of a character), replaced by `replacement`: left to right, never overlapping, the inserted
/// text never searched again.
std::string ReplaceAllNoCase(std::string_view s, std::string_view pattern,
                             std::string_view replacement, TTextEncoding encoding);

/// ReplaceAllNoCase for each character of `set` in turn, each pass acting on the result of
/// the one before, inserted texts included. In UTF-8 the characters are whole characters of
/// the text as the call starts and of the replacement: a set «e» leaves the e of an «é»
/// written with a combining accent alone, and a set holding that «é» replaces only it. Two
/// characters match when they have as many code points and each pair has the same simple
/// upper case.
std::string ReplaceEachChar(std::string_view s, std::string_view set, std::string_view replacement,
                            TTextEncoding encoding);

/// 'a'..'z' to 'A'..'Z'; every other byte unchanged.
std::string UpperAscii(std::string_view s);
/// 'A'..'Z' to 'a'..'z'; every other byte unchanged.
std::string LowerAscii(std::string_view s);
inline void AppendUpperAscii(std::string_view s, TTextSink& out) { AppendAsciiUpper(s, out); }
inline void AppendLowerAscii(std::string_view s, TTextSink& out) { AppendAsciiLower(s, out); }

/// True when `s` is empty or holds only bytes 0..32.
bool IsBlankText(std::string_view s);

}  // namespace stravo
