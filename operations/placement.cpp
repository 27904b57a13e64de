/*
 * Turns a choice of place into the byte offset where a line is split. ReadPlacement parses the
 * position once for many lines, and InsertionPoint then applies it to each line.
 */
#include "operations/placement.h"

#include <algorithm>

#include "document/text_clusters.h"
#include "operations/number_field.h"

namespace stravo {

TPlacement ReadPlacement(PlaceMode mode, std::string_view positionField, TTextEncoding encoding) {
    TPlacement place{mode, 0, encoding};
    if (mode == PlaceMode::AtPosition) place.position = ReadNumberField(positionField);
    return place;
}

std::size_t InsertionPoint(const TPlacement& place, std::string_view line) {
    const std::size_t lineLength = line.size();
    switch (place.mode) {
        case PlaceMode::Prefix:
            return 0;
        case PlaceMode::Suffix:
            return lineLength;
        case PlaceMode::AtPosition:
            break;
    }
    // The text goes after the first p characters: SubText(line, 1, p), then the rest.
    if (place.position <= 0) return 0;
    // In UTF-8 the position counts clusters, so the split can lie further in bytes than the
    // position says.
    if (place.encoding == TTextEncoding::Utf8) {
        return Utf8SkipClusters(line, 0, static_cast<std::uint64_t>(place.position));
    }
    // One byte is one character here: position 10 in a line of 4 bytes gives 4, the end.
    return std::min(static_cast<std::size_t>(place.position), lineLength);
}

std::string InsertByMode(std::string_view line, std::string_view text, PlaceMode mode,
                         std::string_view positionField, TTextEncoding encoding) {
    const TPlacement place = ReadPlacement(mode, positionField, encoding);
    return WriteToString([&](TTextSink& out) { InsertByMode(line, text, place, out); });
}

}  // namespace stravo
