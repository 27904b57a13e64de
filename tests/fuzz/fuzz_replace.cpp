// ReplaceAllNoCase against its rules done literally (upper-cased search copies cut down as
// matches are taken), and the one-pass ReplaceEachChar against one pass per set byte.
#include <string>

#include "code_page.h"
#include "fuzz_input.h"
#include "text_primitives.h"

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(stravo::CodePageUpper(static_cast<unsigned char>(c)));
    return s;
}

std::string ReferenceReplace(const std::string& s, const std::string& pattern,
                             const std::string& replacement) {
    std::string searched = Upper(s);
    const std::string upperPattern = Upper(pattern);
    std::string rest = s;
    std::string result;
    while (!searched.empty()) {
        const std::size_t at =
            upperPattern.empty() ? std::string::npos : searched.find(upperPattern);
        if (at == std::string::npos) {
            result += rest;
            break;
        }
        result += rest.substr(0, at);
        result += replacement;
        rest.erase(0, at + pattern.size());
        searched.erase(0, at + pattern.size());
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stravo::fuzz::FuzzInput in(data, size);
    const std::string pattern = in.TakeText(8);
    const std::string replacement = in.TakeText(8);
    const std::string s = in.TakeRest();
    stravo::fuzz::Check(stravo::ReplaceAllNoCase(s, pattern, replacement) ==
                            ReferenceReplace(s, pattern, replacement),
                        "ReplaceAllNoCase");
    // Short sets and texts: the sequential form may multiply the text with every pass.
    const std::string set = pattern.substr(0, 4);
    const std::string setReplacement = replacement.substr(0, 4);
    const std::string line = s.substr(0, 64);
    stravo::fuzz::Check(stravo::ReplaceEachChar(line, set, setReplacement) ==
                            stravo::ReplaceEachCharSequential(line, set, setReplacement),
                        "ReplaceEachChar");
    return 0;
}
