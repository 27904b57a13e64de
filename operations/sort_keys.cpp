#include "operations/sort_keys.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace stravo {
namespace {

/// Windows-1252 bytes as the characters they stand for, byte 0 included.
void Windows1252ToUtf16(std::string_view s, std::u16string& out) {
    out.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        out[i] = DecodeWindows1252Byte(static_cast<unsigned char>(s[i]));
    }
}

int Sign(int value) { return (value > 0) - (value < 0); }

template <class T>
int Order(T a, T b) {
    return (a > b) - (a < b);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Up to twelve bytes, first in the highest place: texts compared a byte at a time, as one
/// number.
class TPrefixBytes {
  public:
    static constexpr int kBytes = 12;
    bool Full() const { return used_ == kBytes; }
    void Put(unsigned char byte) {
        if (used_ < 8) {
            value_ |= std::uint64_t{byte} << (56 - 8 * used_);
        } else if (used_ < kBytes) {
            more_ |= std::uint32_t{byte} << (24 - 8 * (used_ - 8));
        } else {
            cut_ = true;
            return;
        }
        ++used_;
        endsInZero_ = byte == 0;
    }
    /// The prefix; `whole` when every byte of the key went in. A key whose last byte is 0
    /// reads as the same number as the one without it, so only the full comparison tells.
    TKeyOrder::TPrefix Made(bool whole) const {
        return {value_, more_, whole && !cut_ && !endsInZero_};
    }

  private:
    std::uint64_t value_ = 0;
    std::uint32_t more_ = 0;
    int used_ = 0;
    bool cut_ = false;  // bytes went past the last
    bool endsInZero_ = false;
};

/// The character at `at` of `s`, folded as "Text, ignore case" compares it; `at` moves past
/// it.
char32_t FoldedCharAt(std::string_view s, std::size_t& at, TTextEncoding encoding) {
    const auto byte = static_cast<unsigned char>(s[at]);
    if (encoding == TTextEncoding::Windows1252) {
        ++at;
        return Windows1252Upper(byte);
    }
    const std::size_t length = Utf8CharLength(s.data() + at, s.size() - at);
    const char32_t c = Utf8CharAt(s.data() + at, length);
    at += length;
    return SimpleFold(c);  // a byte outside any character stays itself, above them all
}

/// An ASCII byte folded as FoldedCharAt folds it: to lower case in UTF-8 (Unicode's folding),
/// to upper case in Windows-1252 (the code page's).
char32_t FoldedAscii(unsigned char byte, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
    return byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
}

/// The order of the characters at `i` of `a` and `j` of `b`, case folded, passing both when
/// they are equal (0).
[[gnu::always_inline]] inline int CompareFoldedChars(std::string_view a, std::size_t& i,
                                                     std::string_view b, std::size_t& j,
                                                     TTextEncoding encoding) {
    const auto ba = static_cast<unsigned char>(a[i]);
    const auto bb = static_cast<unsigned char>(b[j]);
    if ((ba | bb) < 0x80) {  // two ASCII characters, the most common case by far
        const char32_t ca = FoldedAscii(ba, encoding);
        const char32_t cb = FoldedAscii(bb, encoding);
        if (ca != cb) return Order(ca, cb);
        ++i;
        ++j;
        return 0;
    }
    const char32_t ca = FoldedCharAt(a, i, encoding);
    const char32_t cb = FoldedCharAt(b, j, encoding);
    return ca != cb ? Order(ca, cb) : 0;
}

/// Puts a folded character's bytes: UTF-8 keeps the order of code points, and a byte outside
/// any character, which sorts above them all, goes behind 0xFF, which no character starts
/// with.
void PutFolded(char32_t c, TTextEncoding encoding, TPrefixBytes& prefix) {
    if (encoding == TTextEncoding::Windows1252) {
        prefix.Put(static_cast<unsigned char>(c));
        return;
    }
    if (c >= kInvalidByteBase) {
        prefix.Put(0xFF);
        prefix.Put(static_cast<unsigned char>(c - kInvalidByteBase));
        return;
    }
    char bytes[4];
    const std::size_t n = PutUtf8(c, bytes);
    for (std::size_t i = 0; i < n; ++i) prefix.Put(static_cast<unsigned char>(bytes[i]));
}

/// The number a "Numeric" key starts with, after blanks: a sign, digits and a decimal point.
struct TLeadingNumber {
    bool found = false;
    bool negative = false;
    std::string_view whole;     // without leading zeros
    std::string_view fraction;  // without trailing zeros
    std::string_view spelled;   // the digits and the point as written, sign aside
};

TLeadingNumber LeadingNumber(std::string_view s) {
    TLeadingNumber n;
    std::size_t at = 0;
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    if (at < s.size() && (s[at] == '-' || s[at] == '+')) n.negative = s[at++] == '-';
    const std::size_t start = at;
    while (at < s.size() && IsDigit(s[at])) ++at;
    std::size_t wholeEnd = at;
    std::size_t fractionStart = at;
    if (at < s.size() && s[at] == '.') {
        fractionStart = ++at;
        while (at < s.size() && IsDigit(s[at])) ++at;
    }
    const std::size_t digits = (wholeEnd - start) + (at - fractionStart);
    if (digits == 0) return {};
    n.found = true;
    n.spelled = s.substr(start, at - start);
    std::size_t wholeStart = start;
    while (wholeStart < wholeEnd && s[wholeStart] == '0') ++wholeStart;
    n.whole = s.substr(wholeStart, wholeEnd - wholeStart);
    std::size_t fractionEnd = at;
    while (fractionEnd > fractionStart && s[fractionEnd - 1] == '0') --fractionEnd;
    n.fraction = s.substr(fractionStart, fractionEnd - fractionStart);
    if (n.whole.empty() && n.fraction.empty()) n.negative = false;  // -0 is 0
    return n;
}

int CompareNumbers(const TLeadingNumber& a, const TLeadingNumber& b) {
    if (!a.found || !b.found) return Order(a.found, b.found);
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int magnitude = Order(a.whole.size(), b.whole.size());
    if (magnitude == 0) magnitude = Sign(a.whole.compare(b.whole));
    if (magnitude == 0) magnitude = Sign(a.fraction.compare(b.fraction));
    return a.negative ? -magnitude : magnitude;
}

/// A number whose order is the keys' numbers' order wherever two differ: the nearest double,
/// which rounds monotonically, with its bits turned to order as unsigned numbers; 0 for no
/// number.
std::uint64_t NumberPrefix(const TLeadingNumber& n) {
    if (!n.found) return 0;
    double value = 0;
    const char* end = n.spelled.data() + n.spelled.size();
    const auto [at, error] = std::from_chars(n.spelled.data(), end, value);
    if (error != std::errc() || at != end) {
        // Beyond a double: the whole part is too large, or the number is too small.
        value = n.whole.empty() ? 0.0 : HUGE_VAL;
    }
    if (n.negative) value = -value;
    if (value == 0) value = 0;  // -0 sorts as 0
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t ordered = (bits >> 63) != 0 ? ~bits : bits | std::uint64_t{1} << 63;
    return ordered == 0 ? 1 : ordered;  // above every key without a number
}

/// The length of the run of digits at `at`, and that run's value's digits.
std::string_view DigitRun(std::string_view s, std::size_t at, std::size_t& end) {
    end = at;
    while (end < s.size() && IsDigit(s[end])) ++end;
    std::size_t significant = at;
    while (significant < end && s[significant] == '0') ++significant;
    return s.substr(significant, end - significant);
}

}  // namespace

std::string_view SortKeyOf(std::string_view line, const TSortKey& key) {
    if (key.field == 0) return line;
    if (key.separator.empty()) return key.field == 1 ? line : std::string_view();
    std::size_t start = 0;
    for (std::uint32_t field = 1; field < key.field; ++field) {
        const std::size_t found = line.find(key.separator, start);
        if (found == std::string_view::npos) return {};
        start = found + key.separator.size();
    }
    const std::size_t end = line.find(key.separator, start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string CollationLocale() {
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    name = name.substr(0, name.find_first_of(".@"));
    return name == "C" || name == "POSIX" ? std::string() : name;
}

void TKeyOrder::TCollatorCloser::operator()(UCollator* collator) const { ucol_close(collator); }

TKeyOrder::TKeyOrder(TSortOrder order, TTextEncoding encoding)
    : order_(order), encoding_(encoding) {
    if (order_ != TSortOrder::Language) return;
    UErrorCode status = U_ZERO_ERROR;
    const std::string locale = CollationLocale();
    collator_.reset(ucol_open(locale.c_str(), &status));
    if (U_FAILURE(status)) {
        collator_.reset();
        throw TCollationError("the collation of the locale '" + locale + "' is not available");
    }
}

TKeyOrder::~TKeyOrder() = default;

int TKeyOrder::Compare(std::string_view a, std::string_view b) const {
    switch (order_) {
        case TSortOrder::Text:
            return Sign(a.compare(b));
        case TSortOrder::TextIgnoreCase:
            return CompareNoCase(a, b);
        case TSortOrder::Natural:
            return CompareNatural(a, b);
        case TSortOrder::Numeric:
            return CompareNumbers(LeadingNumber(a), LeadingNumber(b));
        case TSortOrder::Language:
            return CompareInLanguage(a, b);
    }
    return 0;
}

int TKeyOrder::CompareNoCase(std::string_view a, std::string_view b) const {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (const int order = CompareFoldedChars(a, i, b, j, encoding_); order != 0) return order;
    }
    return Order(i < a.size(), j < b.size());
}

int TKeyOrder::CompareNatural(std::string_view a, std::string_view b) const {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Two numbers: by value, however many zeros lead them; equal ones go on.
            std::size_t endA = 0;
            std::size_t endB = 0;
            const std::string_view na = DigitRun(a, i, endA);
            const std::string_view nb = DigitRun(b, j, endB);
            int byValue = Order(na.size(), nb.size());
            if (byValue == 0) byValue = Sign(na.compare(nb));
            if (byValue != 0) return byValue;
            i = endA;
            j = endB;
            continue;
        }
        // A number against another character orders as any digit does.
        if (const int order = CompareFoldedChars(a, i, b, j, encoding_); order != 0) return order;
    }
    return Order(i < a.size(), j < b.size());
}

int TKeyOrder::CompareInLanguage(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = UCOL_EQUAL;
    if (encoding_ == TTextEncoding::Utf8) {
        result = ucol_strcollUTF8(collator_.get(), a.data(), static_cast<std::int32_t>(a.size()),
                                  b.data(), static_cast<std::int32_t>(b.size()), &status);
    } else {
        Windows1252ToUtf16(a, left_);
        Windows1252ToUtf16(b, right_);
        result =
            ucol_strcoll(collator_.get(), left_.data(), static_cast<std::int32_t>(left_.size()),
                         right_.data(), static_cast<std::int32_t>(right_.size()));
    }
    if (U_FAILURE(status)) throw std::bad_alloc();  // ICU fails on no memory alone here
    return static_cast<int>(result);
}

TKeyOrder::TPrefix TKeyOrder::Prefix(std::string_view key) const {
    TPrefixBytes prefix;
    switch (order_) {
        case TSortOrder::Text:
            for (std::size_t i = 0; i < key.size() && !prefix.Full(); ++i) {
                prefix.Put(static_cast<unsigned char>(key[i]));
            }
            return prefix.Made(key.size() <= TPrefixBytes::kBytes);
        case TSortOrder::TextIgnoreCase:
        case TSortOrder::Natural: {
            std::size_t i = 0;
            while (i < key.size() && !prefix.Full()) {
                if (order_ == TSortOrder::Natural && IsDigit(key[i])) {
                    // A number orders against other characters as a digit does, and against
                    // another number by its count of digits, then by them.
                    std::size_t end = 0;
                    const std::string_view digits = DigitRun(key, i, end);
                    prefix.Put('0');
                    if (digits.size() >= 0xFF) {
                        // As long as a count can say: beyond it only the full comparison tells.
                        prefix.Put(0xFF);
                        return prefix.Made(false);
                    }
                    prefix.Put(static_cast<unsigned char>(digits.size()));
                    for (const char digit : digits) prefix.Put(static_cast<unsigned char>(digit));
                    i = end;
                    continue;
                }
                PutFolded(FoldedCharAt(key, i, encoding_), encoding_, prefix);
            }
            return prefix.Made(i == key.size());
        }
        case TSortOrder::Numeric: {
            const TLeadingNumber number = LeadingNumber(key);
            // Keys without a number are all equal; and a double tells apart all numbers of
            // up to 15 digits.
            if (!number.found) return {0, 0, true};
            return {NumberPrefix(number), 0, number.whole.size() + number.fraction.size() <= 15};
        }
        case TSortOrder::Language:
            return PrefixInLanguage(key);
    }
    return {};
}

TKeyOrder::TPrefix TKeyOrder::PrefixInLanguage(std::string_view key) const {
    // The first bytes of the sort key: ICU makes only as much of it as asked for.
    UCharIterator text;
    if (encoding_ == TTextEncoding::Utf8) {
        uiter_setUTF8(&text, key.data(), static_cast<std::int32_t>(key.size()));
    } else {
        Windows1252ToUtf16(key, left_);
        uiter_setString(&text, left_.data(), static_cast<std::int32_t>(left_.size()));
    }
    std::uint32_t state[2] = {0, 0};
    std::uint8_t bytes[TPrefixBytes::kBytes] = {};
    UErrorCode status = U_ZERO_ERROR;
    ucol_nextSortKeyPart(collator_.get(), &text, state, bytes, TPrefixBytes::kBytes, &status);
    if (U_FAILURE(status)) throw std::bad_alloc();
    TPrefixBytes prefix;
    for (const std::uint8_t byte : bytes) prefix.Put(byte);
    return prefix.Made(key.empty());  // only empty keys are known equal by this much
}

}  // namespace stravo
