#include "operations/trim_lines.h"

#include "operations/operation_frame.h"

namespace stravo {
namespace {

/// Whether the character ending at the end of `s` (non-empty) is a blank; its byte length
/// goes to `length`. No blank is longer than three bytes in UTF-8, and a well-formed
/// sequence that ends a text is the character it forms: its lead byte continues no other.
bool BlankAtEnd(std::string_view s, TTextEncoding encoding, std::size_t& length) {
    if (encoding == TTextEncoding::Utf8 && static_cast<unsigned char>(s.back()) >= 0x80) {
        for (std::size_t k = 2; k <= 3 && k <= s.size(); ++k) {
            const char* at = s.data() + s.size() - k;
            if (Utf8CharLength(at, k) == k) {
                length = k;
                return IsWhiteSpaceChar(Utf8CharAt(at, k));
            }
        }
        return false;
    }
    return BlankAtStart(s.substr(s.size() - 1), encoding, length);
}

}  // namespace

bool BlankAtStart(std::string_view s, TTextEncoding encoding, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(s.front());
    length = 1;
    if (byte == ' ' || byte == '\t') return true;
    if (encoding == TTextEncoding::Windows1252) return byte == 0xA0;
    if (byte < 0x80) return IsWhiteSpaceChar(byte);
    length = Utf8CharLength(s.data(), s.size());
    return IsWhiteSpaceChar(Utf8CharAt(s.data(), length));
}

std::string_view TrimmedText(std::string_view s, TTrimEnds ends, TTextEncoding encoding) {
    std::size_t length = 0;
    if (ends != TTrimEnds::Trailing) {
        while (!s.empty() && BlankAtStart(s, encoding, length)) s.remove_prefix(length);
    }
    if (ends != TTrimEnds::Leading) {
        while (!s.empty() && BlankAtEnd(s, encoding, length)) s.remove_suffix(length);
    }
    return s;
}

void TrimLines(TLineList& list, TTrimEnds ends) {
    ApplyToAllLines(list, [&list, ends] {
        return
            [ends, encoding = list.Encoding()](std::string_view s, std::uint32_t, TTextSink& out) {
                out.Append(TrimmedText(s, ends, encoding));
            };
    });
}

}  // namespace stravo
