// The UTF-8 forms of the text primitives against the plain reference on decoded characters:
// SubText, FindText, ReplaceAllNoCase and ReplaceEachChar, on any bytes.
#include <algorithm>
#include <string>

#include "../utf8_reference.h"
#include "fuzz_input.h"
#include "text_primitives.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ref = stravo::utf8_reference;
    using stravo::TTextEncoding;
    stravo::fuzz::FuzzInput in(data, size);
    const auto from = static_cast<std::int64_t>(in.Take<std::int8_t>());
    const auto count = static_cast<std::int64_t>(in.Take<std::int8_t>());
    const std::string pattern = in.TakeText(12);
    const std::string replacement = in.TakeText(8);
    const std::string s = in.TakeRest();
    const ref::Chars chars = ref::Decode(s);
    const ref::Chars p = ref::Decode(pattern);
    const ref::Chars r = ref::Decode(replacement);
    stravo::fuzz::Check(std::string(stravo::SubText(s, from, count, TTextEncoding::Utf8)) ==
                            ref::Encode(ref::Sub(chars, from, count)),
                        "SubText");
    stravo::fuzz::Check(stravo::FindText(pattern, s, TTextEncoding::Utf8) == ref::Find(p, chars),
                        "FindText");
    stravo::fuzz::Check(stravo::ReplaceAllNoCase(s, pattern, replacement, TTextEncoding::Utf8) ==
                            ref::Encode(ref::ReplaceNoCase(chars, p, r)),
                        "ReplaceAllNoCase");
    // Short sets and texts: every pass may multiply the text. Cut at characters, they are
    // read anew, since stray bytes brought together may form a character.
    const std::string set =
        ref::Encode({p.begin(), p.begin() + std::min<std::size_t>(p.size(), 4)});
    const std::string line =
        ref::Encode({chars.begin(), chars.begin() + std::min<std::size_t>(chars.size(), 48)});
    stravo::fuzz::Check(
        stravo::ReplaceEachChar(line, set, replacement, TTextEncoding::Utf8) ==
            ref::Encode(ref::ReplaceEachChar(ref::Decode(line), ref::Decode(set), r)),
        "ReplaceEachChar");
    return 0;
}
