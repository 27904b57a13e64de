/*
 * Turns the words of the bench commands that reorder, trim and deduplicate lines into the typed
 * values the operations take. A word that a parser cannot read ends in a TBenchArgumentError that
 * says what was expected. Table entries with arguments carry two functions: one parses and runs
 * the operation on the list, the other only parses, so bad words can be rejected without a list.
 * The parsers index their words without checking how many there are, so the count in the table
 * entry must cover the highest index used.
 */
#include <charconv>
#include <string>

#include "bench/bench_commands.h"
#include "operations/lines_order.h"
#include "operations/new_line_duplicates.h"
#include "operations/number_field.h"
#include "operations/trim_lines.h"

namespace stravo::bench {
namespace {

using Args = std::vector<std::string>;

// Words match exactly: "Text" or an empty word throws, and no order serves as a default.
TSortOrder OrderArgument(const std::string& word) {
    if (word == "text") return TSortOrder::Text;
    if (word == "text-nocase") return TSortOrder::TextIgnoreCase;
    if (word == "natural") return TSortOrder::Natural;
    if (word == "numeric") return TSortOrder::Numeric;
    if (word == "language") return TSortOrder::Language;
    throw TBenchArgumentError("ORDER is text, text-nocase, natural, numeric or language, not '" +
                              word + "'");
}

bool DescendingArgument(const std::string& word) {
    if (word == "ascending") return false;
    if (word == "descending") return true;
    throw TBenchArgumentError("DIRECTION is ascending or descending, not '" + word + "'");
}

/// sort ORDER DIRECTION
TSortRequest SortArguments(const Args& a) {
    TSortRequest request;
    request.order = OrderArgument(a[0]);
    request.descending = DescendingArgument(a[1]);
    return request;
}

/// sort-field N SEPARATOR ORDER DIRECTION
TSortRequest SortFieldArguments(const Args& a) {
    // The last two words are the ones sort takes, so `sort-field 2 , numeric descending` hands
    // {"numeric", "descending"} to SortArguments. As this runs first, a bad ORDER is reported
    // before a bad N.
    TSortRequest request = SortArguments({a[2], a[3]});
    try {
        request.key = ReadSortKey(a[0], a[1]);
    } catch (const TConvertError& e) {
        // A TConvertError from ReadSortKey becomes the type the other parsers throw, with its text
        // kept, so callers meet one type for a bad argument.
        throw TBenchArgumentError(e.what());
    }
    return request;
}

/// shuffle SEED: a whole number from 0.
std::uint64_t SeedArgument(const std::string& word) {
    std::uint64_t seed = 0;
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, seed);
    // from_chars skips no blanks and takes no sign for an unsigned type, so " 7", "+7" and "-7"
    // fail. "12x" parses as 12 but stops at the x, which only the comparison with `end` catches,
    // and 18446744073709551616 (2 to the 64th) is reported as out of range.
    if (word.empty() || error != std::errc() || at != end) {
        throw TBenchArgumentError("SEED is a whole number from 0, not '" + word + "'");
    }
    return seed;
}

/// trim both|leading|trailing
TTrimEnds TrimArgument(const std::string& word) {
    if (word == "both") return TTrimEnds::Both;
    if (word == "leading") return TTrimEnds::Leading;
    if (word == "trailing") return TTrimEnds::Trailing;
    throw TBenchArgumentError("trim takes both, leading or trailing, not '" + word + "'");
}

/// dedupe-new KEEP CASE BLANKS
struct TDedupeArguments {
    TDuplicatesKept kept;
    TDuplicateMatch match;
};

TDedupeArguments DedupeArguments(const Args& a) {
    // Each branch below sets `kept` or throws, so the zeroed start value never reaches a caller.
    TDedupeArguments d{};
    if (a[0] == "first") {
        d.kept = TDuplicatesKept::First;
    } else if (a[0] == "last") {
        d.kept = TDuplicatesKept::Last;
    } else if (a[0] == "unique") {
        d.kept = TDuplicatesKept::Unique;
    } else if (a[0] == "adjacent") {
        d.kept = TDuplicatesKept::Adjacent;
    } else {
        throw TBenchArgumentError("KEEP is first, last, unique or adjacent, not '" + a[0] + "'");
    }
    if (a[1] != "ignore-case" && a[1] != "match-case") {
        throw TBenchArgumentError("CASE is ignore-case or match-case, not '" + a[1] + "'");
    }
    if (a[2] != "ignore-blanks" && a[2] != "keep-blanks") {
        throw TBenchArgumentError("BLANKS is ignore-blanks or keep-blanks, not '" + a[2] + "'");
    }
    // Both words were checked above, so a failed comparison here can only mean the opposite word:
    // "last ignore-case keep-blanks" gives Last, ignoreCase true and ignoreBlanks false.
    d.match.ignoreCase = a[1] == "ignore-case";
    d.match.ignoreBlanks = a[2] == "ignore-blanks";
    return d;
}

}  // namespace

TBenchCommands LinesOrderCommands() {
    return {
        {"sort", 2, [](TLineList& list, const Args& a) { SortLines(list, SortArguments(a)); },
         [](const Args& a) { SortArguments(a); }},
        {"sort-field", 4,
         [](TLineList& list, const Args& a) { SortLines(list, SortFieldArguments(a)); },
         [](const Args& a) { SortFieldArguments(a); }},
        {"reverse", 0, [](TLineList& list, const Args&) { ReverseLines(list); }},
        {"shuffle", 1,
         [](TLineList& list, const Args& a) { ShuffleLines(list, SeedArgument(a[0])); },
         [](const Args& a) { SeedArgument(a[0]); }},
        {"trim", 1, [](TLineList& list, const Args& a) { TrimLines(list, TrimArgument(a[0])); },
         [](const Args& a) { TrimArgument(a[0]); }},
        {"dedupe-new", 3,
         [](TLineList& list, const Args& a) {
             const TDedupeArguments d = DedupeArguments(a);
             RemoveDuplicatesByNewLine(list, d.kept, d.match);
         },
         [](const Args& a) { DedupeArguments(a); }},
        {"count-duplicates", 0, [](TLineList& list, const Args&) { CountDuplicates(list); }},
    };
}

}  // namespace stravo::bench
