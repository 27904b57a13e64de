#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_encoding.h"
#include "document/text_sink.h"
#include "operations/placement.h"

namespace stravo {

class TLineList;

/// Appends `number` in decimal, zero-padded to `digits` digits (over 32 counts as 0), a
/// minus sign in front of the padding; never cut.
void AppendSerialNumber(std::int64_t number, std::size_t digits, TTextSink& out);

/// AppendSerialNumber as a string.
std::string FormatSerialNumber(std::int64_t number, std::size_t digits);

/// A local date and time to the millisecond.
struct TDateTime {
    int year = 0;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;  // 0..999
};

/// The system clock's current local date and time, to the millisecond.
TDateTime ReadLocalClock();

/// Gives the moment that "Add DateTime:" stamps; asked once per row.
using TClock = std::function<TDateTime()>;

/// A date-stamp format read once into its runs, for writing many stamps.
class TDateStampFormat {
  public:
    /// Reads `format` in runs of the same letter: "YYYY", "YY", "MM", "DD", "HH", "SS",
    /// "ZZZ"; an "MM" directly after "HH" is the minute. Other runs are copied as they stand.
    explicit TDateStampFormat(std::string_view format);
    /// Appends the stamp of `moment`.
    void Append(const TDateTime& moment, TTextSink& out) const;

  private:
    enum class TField {
        Literal,
        Year,
        YearOfCentury,
        Month,
        Day,
        Hour,
        Minute,
        Second,
        Millisecond
    };
    struct TRun {
        TField field;
        std::string literal;  // the run's own text, for Literal runs
    };
    std::vector<TRun> runs_;
};

/// `moment` written in `format` (one of the eight formats of "Add DateTime:").
std::string FormatDateStamp(const TDateTime& moment, std::string_view format);

/// "Add Characters:": `text` placed into every row's NewLine.
void AddCharacters(TLineList& list, std::string_view text, PlaceMode mode,
                   std::string_view positionField);

/// "Add Serial Number:": start + the row's Index, padded to the mask's length in characters,
/// placed into
/// every row's NewLine. Throws TConvertError (no row changed) for a field that does not parse.
void AddSerialNumber(TLineList& list, std::string_view startField, std::string_view mask,
                     PlaceMode mode, std::string_view positionField);

/// "Add DateTime:": `clock()`, read anew for every row, written in `format` and placed into
/// that row's NewLine. With no rows the clock is not read.
void AddDateTime(TLineList& list, std::string_view format, PlaceMode mode,
                 std::string_view positionField, const TClock& clock = ReadLocalClock);

}  // namespace stravo
