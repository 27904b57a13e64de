#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/text_encoding.h"

namespace stravo {

/// A text to read, whole or as its start and its end.
struct TTextExcerpt {
    /// The start of the text; all of it when it is whole.
    std::string_view head;
    /// The end of the text; empty when it is whole.
    std::string_view tail;
    /// Code points left out between them; 0 when the text is whole.
    std::uint64_t hiddenChars = 0;
};

/// `text` whole when it has at most `headChars + tailChars` code points, else its first
/// `headChars` and its last `tailChars`. Only the bytes between are counted, not decoded.
TTextExcerpt TakeExcerpt(std::string_view text, TTextEncoding encoding, std::size_t headChars,
                         std::size_t tailChars);

/// The code points of `text`, a byte outside every UTF-8 sequence counting as one: fast,
/// for telling how long a text is.
std::uint64_t CodePointCount(std::string_view text, TTextEncoding encoding);

}  // namespace stravo
