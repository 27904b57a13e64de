#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "document/text_encoding.h"

struct UCollator;

namespace stravo {

/// How "Sort Lines" compares two keys.
enum class TSortOrder : std::uint8_t {
    Text,            // code point order: byte order in UTF-8 and in Windows-1252
    TextIgnoreCase,  // by simple case folding; the code page's upper case in Windows-1252
    Natural,         // runs of digits as numbers, the rest as TextIgnoreCase
    Numeric,         // the number at the start after blanks; keys without one first
    Language,        // the user's locale's collation
};

/// Which part of a line a sort compares.
struct TSortKey {
    std::uint32_t field = 0;  // from 1; 0 for the whole line
    std::string separator = "\t";
};

/// The part of `line` that `key` names; the empty text when the line has fewer fields.
std::string_view SortKeyOf(std::string_view line, const TSortKey& key);

/// The locale whose collation "Language" uses: the first set of LC_ALL, LC_COLLATE and
/// LANG, without its encoding and modifier; "" (the root collation) for C and POSIX.
std::string CollationLocale();

/// The failure of a collator that ICU cannot open.
class TCollationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Compares keys in one order. Not to be shared between threads: a "Language" order holds
/// a collator of its own.
class TKeyOrder {
  public:
    /// Throws TCollationError when the locale's collator cannot be opened.
    TKeyOrder(TSortOrder order, TTextEncoding encoding);
    ~TKeyOrder();
    TKeyOrder(const TKeyOrder&) = delete;
    TKeyOrder& operator=(const TKeyOrder&) = delete;

    /// Below 0, 0 or above 0 as `a` sorts before, with or after `b`.
    int Compare(std::string_view a, std::string_view b) const;
    /// The first part of a key, `value` then `more` as one number: two keys whose numbers
    /// differ compare as their numbers do; two with equal numbers that are both `whole` are
    /// equal keys.
    struct TPrefix {
        std::uint64_t value = 0;
        std::uint32_t more = 0;
        bool whole = false;  // the number tells the key apart from every unequal one
    };
    TPrefix Prefix(std::string_view key) const;

  private:
    int CompareNoCase(std::string_view a, std::string_view b) const;
    int CompareNatural(std::string_view a, std::string_view b) const;
    int CompareInLanguage(std::string_view a, std::string_view b) const;
    TPrefix PrefixInLanguage(std::string_view key) const;

    TSortOrder order_;
    TTextEncoding encoding_;
    struct TCollatorCloser {
        void operator()(UCollator* collator) const;
    };
    std::unique_ptr<UCollator, TCollatorCloser> collator_;
    // Windows-1252 keys as UTF-16 for the collator.
    mutable std::u16string left_;
    mutable std::u16string right_;
};

}  // namespace stravo
