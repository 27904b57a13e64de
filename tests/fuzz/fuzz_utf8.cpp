// The UTF-8 forms of the text primitives against the plain reference, on any bytes: SubText
// and ReplaceEachChar on characters cut by ICU's break iterator, FindTextAt and
// ReplaceAllNoCase on decoded code points, and the walks over characters; and the check that
// chooses the encoding of a load.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/text_clusters.h"
#include "document/text_encoding.h"
#include "operations/move_copy_page.h"
#include "operations/text_primitives.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/utf8_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ref = stravo::utf8_reference;
    using stravo::TTextEncoding;
    stravo::fuzz::FuzzInput in(data, size);
    // Small signed values, so that starts and counts below 1 are tried too.
    const std::int64_t from = std::int64_t{in.Take<std::uint8_t>()} - 128;
    const std::int64_t count = std::int64_t{in.Take<std::uint8_t>()} - 128;
    const std::string pattern = in.TakeText(12);
    const std::string replacement = in.TakeText(8);
    const std::string s = in.TakeRest();
    const ref::Chars chars = ref::Decode(s);
    const ref::Clusters clusters = ref::Split(s);
    const ref::Chars p = ref::Decode(pattern);
    const ref::Chars r = ref::Decode(replacement);
    stravo::fuzz::Check(std::string(stravo::SubText(s, from, count, TTextEncoding::Utf8)) ==
                            ref::Concat(ref::Sub(clusters, from, count)),
                        "SubText");
    stravo::fuzz::Check(stravo::CharCount(s, TTextEncoding::Utf8) == clusters.size(), "CharCount");
    std::size_t walked = 0;
    for (const std::string& c : clusters) {
        const std::size_t next = stravo::Utf8ClusterEnd(s, walked);
        stravo::fuzz::Check(next == walked + c.size(), "Utf8ClusterEnd");
        walked = next;
    }
    // Copy and Move walk to up to four positions at once.
    const auto at = static_cast<std::int32_t>(from / 2 + count / 3);
    const stravo::TSourceRange range{static_cast<std::int32_t>(from),
                                     static_cast<std::int32_t>(count)};
    const stravo::TPlacement place{stravo::PlaceMode::AtPosition, at, TTextEncoding::Utf8};
    const std::string copied = stravo::WriteToString(
        [&](stravo::TTextSink& out) { stravo::CopyRange(s, range, place, out); });
    stravo::fuzz::Check(copied == ref::Concat(ref::InsertAt(
                                      clusters, ref::Sub(clusters, from, count - from + 1), at)),
                        "CopyRange");
    const std::string moved = stravo::WriteToString(
        [&](stravo::TTextSink& out) { stravo::MoveRange(s, range, place, out); });
    stravo::fuzz::Check(moved == ref::Concat(ref::Move(clusters, from, count, at)), "MoveRange");
    stravo::fuzz::Check(
        stravo::FindTextAt(pattern, s, TTextEncoding::Utf8) == ref::FindAt(pattern, s),
        "FindTextAt");
    stravo::fuzz::Check(stravo::ReplaceAllNoCase(s, pattern, replacement, TTextEncoding::Utf8) ==
                            ref::Encode(ref::ReplaceNoCase(chars, p, r)),
                        "ReplaceAllNoCase");
    // Short sets and texts: every pass may multiply the text. Cut at characters, they are
    // read anew, since stray bytes brought together may form a character.
    const ref::Clusters patternClusters = ref::Split(pattern);
    const std::string set =
        ref::Concat({patternClusters.begin(),
                     patternClusters.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                   patternClusters.size(), 4))});
    const std::string line = ref::Concat(
        {clusters.begin(), clusters.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min<std::size_t>(clusters.size(), 48))});
    stravo::fuzz::Check(stravo::ReplaceEachChar(line, set, replacement, TTextEncoding::Utf8) ==
                            ref::Concat(ref::ReplaceEachChar(ref::Split(line), ref::Split(set),
                                                             ref::Split(replacement))),
                        "ReplaceEachChar");
    // Well-formed up to the first byte 0 when no byte before it decodes as a stray byte.
    const std::size_t zero = std::min(s.find('\0'), s.size());
    const ref::Chars beforeZero = ref::Decode(s.substr(0, zero));
    const bool wellFormed = std::none_of(beforeZero.begin(), beforeZero.end(),
                                         [](std::uint32_t c) { return c >= ref::kStray; });
    for (const auto check :
         {stravo::IsWellFormedUtf8UpToZero, stravo::IsWellFormedUtf8UpToZeroPortably}) {
        std::size_t end = std::string::npos;
        stravo::fuzz::Check(check(s, end) == wellFormed && (!wellFormed || end == zero),
                            "IsWellFormedUtf8UpToZero");
    }
    return 0;
}
