#pragma once

#include <string_view>

namespace stravo {

class TLineList;

/// The characters "Remove All Numbers:" removes.
inline constexpr std::string_view DigitSet = "0123456789";
/// The characters "Remove All Symbol:" removes, repeats included (they change nothing).
inline constexpr std::string_view SymbolSet = "().-~:,[]{}-+-@#$%^&*()!`|<>?/ __ ";

/// "Remove First:": drops the first n characters of every NewLine; `nField` is the field's
/// text.
void RemoveFirst(TLineList& list, std::string_view nField);
/// "Remove Last:": drops the last n characters of every NewLine.
void RemoveLast(TLineList& list, std::string_view nField);
/// "Remove From: ... To": keeps what lies before position From and after position To.
void RemoveRange(TLineList& list, std::string_view fromField, std::string_view toField);
/// "Remove Chars:": removes every occurrence of `text`, letter case ignored.
void RemoveChars(TLineList& list, std::string_view text);
/// "Remove All From Chars:": cuts each NewLine at the first exact occurrence of `marker`.
void RemoveFromMarker(TLineList& list, std::string_view marker);
/// "Remove All to Chars:": drops everything through the first exact occurrence of `marker`.
void RemoveToMarker(TLineList& list, std::string_view marker);
/// "Remove All Numbers:": removes every character of DigitSet (in UTF-8 a digit that carries
/// a combining mark is another character, and stays).
void RemoveAllNumbers(TLineList& list);
/// "Remove All Symbol:": removes every character of SymbolSet.
void RemoveAllSymbols(TLineList& list);
/// "Remove All Non Characters:": RemoveAllNumbers over all rows, then RemoveAllSymbols.
void RemoveAllNonCharacters(TLineList& list);
/// "Remove Blank Lines": removes each row whose OldLine is blank.
void RemoveBlankLines(TLineList& list);

}  // namespace stravo
