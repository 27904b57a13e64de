#pragma once

#include <string>

#include "document/text_encoding.h"

namespace stravo::testing_reference {

inline std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(Windows1252Upper(static_cast<unsigned char>(c)));
    return s;
}

/// ReplaceAllNoCase done literally: an upper-cased copy is searched, and both copies are cut
/// down as matches are taken.
inline std::string ReplaceNoCase(const std::string& s, const std::string& pattern,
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

/// ReplaceEachChar done literally, one pass of ReplaceNoCase per byte of the set, each on
/// the text the one before left.
inline std::string ReplaceEachCharInTurn(const std::string& s, const std::string& set,
                                         const std::string& replacement) {
    std::string result = s;
    for (char c : set) result = ReplaceNoCase(result, std::string(1, c), replacement);
    return result;
}

}  // namespace stravo::testing_reference
