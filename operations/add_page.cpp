/*
 * Writes fixed text, a running number or a date stamp into the rows, at the place that a mode and
 * a position field choose. The three commands share one shape: a setup step reads the fields and
 * returns a writer, which ApplyToAllLines uses for the rows, so a bad field throws before there is
 * a writer to change anything. Numbers and stamps both end in AppendSerialNumber, because a
 * prepared stamp is a list of runs, each copied as it stands or written as a zero-padded number.
 */
#include "operations/add_page.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "document/text_clusters.h"
#include "operations/number_field.h"
#include "operations/operation_frame.h"
#include "operations/text_primitives.h"

namespace stravo {

namespace {

// A mask longer than this pads nothing at all.
constexpr std::size_t kMaxSerialDigits = 32;

}  // namespace

// Collects the digits lowest first, as division by ten yields them, then takes the exact length
// from the sink and fills it forwards: sign, zeros, digits. For -7 with 3 digits, count is 1 and
// padding 2, so four bytes hold "-007"; 12345 with 4 digits gets no padding and keeps all five.
void AppendSerialNumber(std::int64_t number, std::size_t digits, TTextSink& out) {
    if (digits > kMaxSerialDigits) digits = 0;
    // The magnitude in unsigned arithmetic, so that the most negative number has one too.
    std::uint64_t magnitude =
        number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    // Twenty places are enough for the largest unsigned 64-bit value, which has 20 decimal digits.
    std::array<char, 20> reversed{};
    std::size_t count = 0;
    // The body runs once even for zero, which so gives "0" and not an empty text.
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const std::size_t padding = digits > count ? digits - count : 0;
    char* p = out.Extend((number < 0 ? 1 : 0) + padding + count);
    if (number < 0) *p++ = '-';
    std::memset(p, '0', padding);
    p += padding;
    std::reverse_copy(reversed.begin(), reversed.begin() + static_cast<std::ptrdiff_t>(count), p);
}

std::string FormatSerialNumber(std::int64_t number, std::size_t digits) {
    return WriteToString([&](TTextSink& out) { AppendSerialNumber(number, digits, out); });
}

TDateTime ReadLocalClock() {
    using std::chrono::system_clock;
    const system_clock::time_point now = system_clock::now();
    // Rounding down, not towards zero, keeps the remainder within 0..999 ms even for a time before
    // 1970. Both parts come from one reading, so second and millisecond belong together.
    const auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(now);
    const std::time_t seconds = system_clock::to_time_t(wholeSeconds);
    std::tm local{};
#ifdef _WIN32
    const bool converted = localtime_s(&local, &seconds) == 0;
#else
    const bool converted = localtime_r(&seconds, &local) != nullptr;
#endif
    if (!converted) throw std::runtime_error("the clock cannot be read as local time");
    TDateTime moment;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    moment.year = local.tm_year + 1900;
    moment.month = local.tm_mon + 1;
    moment.day = local.tm_mday;
    moment.hour = local.tm_hour;
    moment.minute = local.tm_min;
    moment.second = local.tm_sec;
    moment.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - wholeSeconds).count());
    return moment;
}

// Cuts the format wherever the character changes and knows a run only by its exact text:
// "YYYYMMDD" gives three fields, while "YYY" or "yyyy" stays literal.
TDateStampFormat::TDateStampFormat(std::string_view format) {
    TField previous = TField::Literal;
    for (std::size_t at = 0; at < format.size();) {
        const std::size_t end = std::min(format.find_first_not_of(format[at], at), format.size());
        const std::string_view run = format.substr(at, end - at);
        TField field = TField::Literal;
        if (run == "YYYY") {
            field = TField::Year;
        } else if (run == "YY") {
            field = TField::YearOfCentury;
        } else if (run == "MM") {
            // Only the run directly before counts: in "HHMM" this is the minute, but in "HH:MM"
            // the colon comes between and it is the month.
            field = previous == TField::Hour ? TField::Minute : TField::Month;
        } else if (run == "DD") {
            field = TField::Day;
        } else if (run == "HH") {
            field = TField::Hour;
        } else if (run == "SS") {
            field = TField::Second;
        } else if (run == "ZZZ") {
            field = TField::Millisecond;
        }
        runs_.push_back({field, field == TField::Literal ? std::string(run) : std::string()});
        previous = field;
        at = end;
    }
}

void TDateStampFormat::Append(const TDateTime& moment, TTextSink& out) const {
    for (const TRun& run : runs_) {
        switch (run.field) {
            case TField::Literal:
                out.Append(run.literal);
                break;
            case TField::Year:
                AppendSerialNumber(moment.year, 4, out);
                break;
            case TField::YearOfCentury:
                // Adding 100 before the second remainder keeps the result in 0..99 for a negative
                // year too: 2024 gives 24, and -1 gives 99.
                AppendSerialNumber((moment.year % 100 + 100) % 100, 2, out);
                break;
            case TField::Month:
                AppendSerialNumber(moment.month, 2, out);
                break;
            case TField::Day:
                AppendSerialNumber(moment.day, 2, out);
                break;
            case TField::Hour:
                AppendSerialNumber(moment.hour, 2, out);
                break;
            case TField::Minute:
                AppendSerialNumber(moment.minute, 2, out);
                break;
            case TField::Second:
                AppendSerialNumber(moment.second, 2, out);
                break;
            case TField::Millisecond:
                AppendSerialNumber(moment.millisecond, 3, out);
                break;
        }
    }
}

std::string FormatDateStamp(const TDateTime& moment, std::string_view format) {
    const TDateStampFormat prepared(format);
    return WriteToString([&](TTextSink& out) { prepared.Append(moment, out); });
}

void AddCharacters(TLineList& list, std::string_view text, PlaceMode mode,
                   std::string_view positionField) {
    ApplyToAllLines(list, [&] {
        const TPlacement place = ReadPlacement(mode, positionField, list.Encoding());
        // The writer holds only a view of the text, so the caller's characters must stay alive
        // until the rows are done.
        return [text, place](std::string_view line, std::uint32_t /*index*/, TTextSink& out) {
            InsertByMode(line, text, place, out);
        };
    });
}

void AddSerialNumber(TLineList& list, std::string_view startField, std::string_view mask,
                     PlaceMode mode, std::string_view positionField) {
    ApplyToAllLines(list, [&] {
        const std::int64_t start = ReadNumberField(startField);
        const TPlacement place = ReadPlacement(mode, positionField, list.Encoding());
        // Only the mask's length counts, in characters, never what they are.
        const std::size_t digits = CharCount(mask, list.Encoding());
        return [start, place, digits](std::string_view line, std::uint32_t index, TTextSink& out) {
            WritePlaced(line, place, out, [&](TTextSink& sink) {
                // With start 5 and the mask "0000", the row of index 2 gets 5 + 2 padded to four
                // digits, "0007".
                AppendSerialNumber(start + std::int64_t{index}, digits, sink);
            });
        };
    });
}

void AddDateTime(TLineList& list, std::string_view format, PlaceMode mode,
                 std::string_view positionField, const TClock& clock) {
    ApplyToAllLines(list, [&] {
        TDateStampFormat stamp(format);
        const TPlacement place = ReadPlacement(mode, positionField, list.Encoding());
        // Each row reads the clock for itself, just before its stamp is written: the stamps
        // never go back in time from row to row.
        return TInOrder([stamp = std::move(stamp), place, &clock](
                            std::string_view line, std::uint32_t /*index*/, TTextSink& out) {
            // One reading serves the whole stamp, so its fields cannot come from two different
            // moments.
            const TDateTime moment = clock();
            WritePlaced(line, place, out, [&](TTextSink& sink) { stamp.Append(moment, sink); });
        });
    });
}

}  // namespace stravo
