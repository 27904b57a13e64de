#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/line_list.h"
#include "document/text_encoding.h"

namespace stravo {

/// The characters the viewer shows of a text at most; a longer one shows its start and end.
inline constexpr std::size_t kViewerChars = 100000;
/// The characters a tooltip shows of each text at most, so that it opens at once.
inline constexpr std::size_t kToolTipChars = 2000;

/// `bytes` decoded to read: whole when it has at most `maxChars` characters, else its first
/// and last half of them around a line that says how many are not shown.
QString ReadableText(std::string_view bytes, TTextEncoding encoding, std::size_t maxChars);

/// A row's tooltip: its Old Line and New Line under their captions, each a ReadableText of
/// kToolTipChars, as rich text so that it wraps (a long word too, at invisible breaks) and
/// no text is taken for markup.
QString RowToolTip(const TLineList& lines, std::uint32_t row);

}  // namespace stravo
