#pragma once

#include <cstdint>
#include <string_view>

#include "document/text_sink.h"
#include "operations/placement.h"

namespace stravo {

class TLineList;

/// The positions "Source From" to "To" of the page "Move/Copy", read once per command.
struct TSourceRange {
    std::int32_t from = 1;
    std::int32_t to = 1;
};

/// Parses To, then From, with ReadNumberField; throws TConvertError for either.
TSourceRange ReadSourceRange(std::string_view fromField, std::string_view toField);

/// The piece that Copy and Move take from `s`: SubText(s, From, To - From + 1), the count
/// formed exactly.
std::string_view SourcePiece(std::string_view s, const TSourceRange& range, TTextEncoding encoding);

/// "Copy" on one line: `s` with its piece placed as `place` says, into `out`.
void CopyRange(std::string_view s, const TSourceRange& range, const TPlacement& place,
               TTextSink& out);

/// "Move" on one line: as CopyRange, then the bytes that stood at positions From to To of
/// `s` are taken out wherever the placement shifted them; the placed piece always stays.
void MoveRange(std::string_view s, const TSourceRange& range, const TPlacement& place,
               TTextSink& out);

/// "Copy": CopyRange on every row's NewLine. A field that does not parse changes no row.
void CopyText(TLineList& list, std::string_view fromField, std::string_view toField, PlaceMode mode,
              std::string_view positionField);

/// "Move": MoveRange on every row's NewLine. A field that does not parse changes no row.
void MoveText(TLineList& list, std::string_view fromField, std::string_view toField, PlaceMode mode,
              std::string_view positionField);

}  // namespace stravo
