#include "operations/replace_page.h"

#include <cstdint>

#include "operations/operation_frame.h"
#include "operations/replacers.h"
#include "operations/text_primitives.h"

namespace stravo {

void ReplaceText(TLineList& list, std::string_view match, std::string_view replacement) {
    ApplyToAllLines(list, [match, replacement, &list] {
        return [replacer = TNoCaseReplacer(match, replacement, list.Encoding())](
                   std::string_view s, std::uint32_t, TTextSink& out) { replacer.Apply(s, out); };
    });
}

void ReplaceCharSet(TLineList& list, std::string_view set, std::string_view replacement) {
    ApplyToAllLines(list, [set, replacement, &list] {
        return [replacer = TCharSetReplacer(set, replacement, list.Encoding())](
                   std::string_view s, std::uint32_t, TTextSink& out) { replacer.Apply(s, out); };
    });
}

}  // namespace stravo
