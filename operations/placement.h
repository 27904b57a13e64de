#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/text_encoding.h"
#include "document/text_sink.h"

namespace stravo {

/// Where a text is put into a line.
enum class PlaceMode { Prefix, Suffix, AtPosition };

/// A PlaceMode with its position already read, so a command parses the field once.
struct TPlacement {
    PlaceMode mode;
    std::int32_t position;  // only meaningful for AtPosition, in characters
    TTextEncoding encoding;
};

/// Reads the position field with ReadNumberField, but only for AtPosition; otherwise the
/// field is not looked at. Throws TConvertError for an AtPosition field that does not parse.
TPlacement ReadPlacement(PlaceMode mode, std::string_view positionField, TTextEncoding encoding);

/// How many leading bytes of `line` (whole characters) stay in front of the inserted text.
std::size_t InsertionPoint(const TPlacement& place, std::string_view line);

/// Writes `line` with whatever `writeText(out)` appends placed into it, into `out`.
template <class WriteText>
void WritePlaced(std::string_view line, const TPlacement& place, TTextSink& out,
                 WriteText&& writeText) {
    const std::size_t split = InsertionPoint(place, line);
    out.Append(line.substr(0, split));
    writeText(out);
    out.Append(line.substr(split));
}

/// Writes `line` with `text` placed into it, into `out`. The hot-path form of InsertByMode:
/// room for the whole result is made once.
inline void InsertByMode(std::string_view line, std::string_view text, const TPlacement& place,
                         TTextSink& out) {
    const std::size_t split = InsertionPoint(place, line);
    char* p = out.Extend(line.size() + text.size());
    CopyBytes(p, line.data(), split);
    CopyBytes(p + split, text.data(), text.size());
    CopyBytes(p + split + text.size(), line.data() + split, line.size() - split);
}

/// `line` with `text` put in front, at the end, or after its first p characters (p read from
/// `positionField` only for AtPosition; p of 0 or less means in front, p beyond the line
/// means at the end). Throws TConvertError for an AtPosition field that does not parse.
std::string InsertByMode(std::string_view line, std::string_view text, PlaceMode mode,
                         std::string_view positionField, TTextEncoding encoding);

}  // namespace stravo
