// ReplaceAllNoCase against its rules done literally (upper-cased search copies cut down as
// matches are taken), and the one-pass ReplaceEachChar against one pass per set byte.
#include <string>

#include "operations/text_primitives.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/replace_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stravo::fuzz::FuzzInput in(data, size);
    const std::string pattern = in.TakeText(8);
    const std::string replacement = in.TakeText(8);
    const std::string s = in.TakeRest();
    stravo::fuzz::Check(
        stravo::ReplaceAllNoCase(s, pattern, replacement, stravo::TTextEncoding::Windows1252) ==
            stravo::testing_reference::ReplaceNoCase(s, pattern, replacement),
        "ReplaceAllNoCase");
    // Short sets and texts: the sequential form may multiply the text with every pass.
    const std::string set = pattern.substr(0, 4);
    const std::string setReplacement = replacement.substr(0, 4);
    const std::string line = s.substr(0, 64);
    stravo::fuzz::Check(
        stravo::ReplaceEachChar(line, set, setReplacement, stravo::TTextEncoding::Windows1252) ==
            stravo::testing_reference::ReplaceEachCharInTurn(line, set, setReplacement),
        "ReplaceEachChar");
    return 0;
}
