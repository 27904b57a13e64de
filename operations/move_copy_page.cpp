/*
 * Copies or moves a range of character positions within each row's text. The fields are read once
 * per command into a range and a placement, and a rule for single lines then writes each new row
 * to a sink. Copying inserts the piece and leaves the rest alone; moving also leaves out the bytes
 * of the source range, the "hole". The piece and the hole begin at the same byte but can end at
 * different ones, so they are tracked separately throughout.
 */
#include "operations/move_copy_page.h"

#include <algorithm>

#include "document/text_clusters.h"
#include "document/text_spans.h"
#include "operations/number_field.h"
#include "operations/operation_frame.h"
#include "operations/text_primitives.h"

namespace stravo {

namespace {

/// Appends s[begin, end) except the bytes in [holeBegin, holeEnd).
void AppendOutside(std::string_view s, std::size_t begin, std::size_t end, std::size_t holeBegin,
                   std::size_t holeEnd, TTextSink& out) {
    // With begin 0, end 5 and a hole from 2 to 4, this writes bytes 0 and 1 and the lines below
    // write byte 4. A hole wholly before or after the range leaves it in one part.
    if (holeBegin > begin) out.Append(s.substr(begin, std::min(end, holeBegin) - begin));
    const std::size_t after = std::max(begin, holeEnd);
    if (end > after) out.Append(s.substr(after, end - after));
}

// Shared by both commands: reads the fields, then hands each row to `lineRule`.
template <class LineRule>
void ApplyRangeRule(TLineList& list, std::string_view fromField, std::string_view toField,
                    PlaceMode mode, std::string_view positionField, LineRule lineRule) {
    ApplyToAllLines(list, [&] {
        const TSourceRange range = ReadSourceRange(fromField, toField);
        const TPlacement place = ReadPlacement(mode, positionField, list.Encoding());
        // Range and placement are captured by value, because the returned rule is used after these
        // locals are gone.
        return [range, place, lineRule](std::string_view s, std::uint32_t /*index*/,
                                        TTextSink& out) { lineRule(s, range, place, out); };
    });
}

}  // namespace

TSourceRange ReadSourceRange(std::string_view fromField, std::string_view toField) {
    TSourceRange range;
    // When both fields are bad, the error reported is the one for To.
    range.to = ReadNumberField(toField);
    range.from = ReadNumberField(fromField);
    return range;
}

std::string_view SourcePiece(std::string_view s, const TSourceRange& range,
                             TTextEncoding encoding) {
    // Formed in 64 bits: From -1 and To 2147483647 give 2147483649, which 32 bits cannot hold.
    const std::int64_t count = std::int64_t{range.to} - std::int64_t{range.from} + 1;
    return SubText(s, range.from, count, encoding);
}

void CopyRange(std::string_view s, const TSourceRange& range, const TPlacement& place,
               TTextSink& out) {
    InsertByMode(s, SourcePiece(s, range, place.encoding), place, out);
}

void MoveRange(std::string_view s, const TSourceRange& range, const TPlacement& place,
               TTextSink& out) {
    // The source is positions From..To of s that exist. A From of 0 or less starts the piece
    // at position 1 but removes nothing before it, so only positions 1..To go then.
    const std::int64_t from = std::max<std::int64_t>(range.from, 1);
    // Uses From as given, not the raised one. From -1 and To 3 give a count of 5, so the piece is
    // positions 1 to 5 while only 1 to 3 are removed.
    const std::int64_t count = std::int64_t{range.to} - range.from + 1;
    // Other modes have no position, and 0 keeps a leftover one from making the ASCII test look
    // further than needed.
    const std::int64_t at = place.mode == PlaceMode::AtPosition ? place.position : 0;
    if (place.encoding == TTextEncoding::Utf8 &&
        !IsAsciiUpTo(s, std::max({from - 1 + count, std::int64_t{range.to}, at}))) {
        // The characters walked once, for every position the move needs.
        const auto offsets = CharOffsets(
            s, {from - 1, from - 1 + count, std::int64_t{range.to}, at}, TTextEncoding::Utf8);
        const std::size_t removeBegin = offsets[0];
        // A To before From, or a From past the end of the row, leaves the row as it is.
        if (count <= 0 || removeBegin >= s.size()) {
            out.Append(s);  // no piece
            return;
        }
        const std::size_t pieceEnd = offsets[1];
        // With a To below 1 nothing is removed; the maximum then makes the hole empty instead of
        // letting it end before it begins.
        const std::size_t removeEnd = std::max(removeBegin, offsets[2]);
        // The byte at which the piece goes in, measured in the original row, before anything is
        // removed.
        const std::size_t split = place.mode == PlaceMode::Prefix   ? 0
                                  : place.mode == PlaceMode::Suffix ? s.size()
                                                                    : offsets[3];
        // The pieces' lengths vary from row to row here: the bytes around the hole before
        // the split, the piece and those around the hole after it go in one rearrangement.
        const TSpan spans[] = {{0, std::min(split, removeBegin)},
                               {removeEnd, split},
                               {removeBegin, pieceEnd},
                               {split, removeBegin},
                               {std::max(split, removeEnd), s.size()}};
        // With six bytes "abcdef", a hole and piece from 1 to 3 and a split at 5, the spans give
        // "a", "de", "bc", nothing and "f". The fourth runs from 5 to 1: a span that ends before
        // it begins stands for no bytes.
        AppendSpans(s, spans, std::size(spans), out);
        return;
    }
    // Bytes, or UTF-8 whose bytes are ASCII as far as the move looks.
    const std::string_view piece = SourcePiece(s, range, TTextEncoding::Windows1252);
    // Has to come before the pointer subtraction below, which makes sense only for a piece that
    // lies inside s.
    if (piece.empty()) {
        out.Append(s);
        return;
    }
    // The start is taken from the piece itself, so the hole begins exactly where SourcePiece
    // began, even for a From below 1.
    const auto removeBegin = static_cast<std::size_t>(piece.data() - s.data());
    const std::size_t pieceEnd = removeBegin + piece.size();
    // A To below 1 gives an empty hole, and one past the row stops at its end. The piece is not
    // empty here, so the lower bound is below the upper one.
    const auto removeEnd = static_cast<std::size_t>(std::clamp<std::int64_t>(
        range.to, static_cast<std::int64_t>(removeBegin), static_cast<std::int64_t>(s.size())));
    TPlacement bytes = place;
    // Makes the insertion point count bytes, as the other offsets here do.
    bytes.encoding = TTextEncoding::Windows1252;
    const std::size_t split = InsertionPoint(bytes, s);
    // Moving positions 2 to 4 of "abcdef" to the front has a split of 0: nothing comes first, then
    // "bcd", then "a" and "ef", giving "bcdaef".
    AppendOutside(s, 0, split, removeBegin, removeEnd, out);
    out.Append(s.substr(removeBegin, pieceEnd - removeBegin));
    AppendOutside(s, split, s.size(), removeBegin, removeEnd, out);
}

void CopyText(TLineList& list, std::string_view fromField, std::string_view toField, PlaceMode mode,
              std::string_view positionField) {
    ApplyRangeRule(list, fromField, toField, mode, positionField,
                   [](std::string_view s, const TSourceRange& range, const TPlacement& place,
                      TTextSink& out) { CopyRange(s, range, place, out); });
}

void MoveText(TLineList& list, std::string_view fromField, std::string_view toField, PlaceMode mode,
              std::string_view positionField) {
    ApplyRangeRule(list, fromField, toField, mode, positionField,
                   [](std::string_view s, const TSourceRange& range, const TPlacement& place,
                      TTextSink& out) { MoveRange(s, range, place, out); });
}

}  // namespace stravo
