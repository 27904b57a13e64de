#include "operations/set_expansion.h"

#include <algorithm>

namespace stravo {

TSetExpansion::TSetExpansion(const std::vector<std::uint32_t>& setKeys,
                             std::vector<std::uint32_t> replacementKeys,
                             std::vector<std::string> replacementBytes, std::uint32_t keyCount,
                             std::uint64_t keptBudget)
    : replacementKeys_(std::move(replacementKeys)),
      replacementBytes_(std::move(replacementBytes)),
      passesOfKey_(keyCount),
      firstPass_(keyCount, kNone),
      size_(setKeys.size()) {
    for (std::size_t i = 0; i < setKeys.size(); ++i) {
        passesOfKey_[setKeys[i]].push_back(static_cast<std::int32_t>(i));
    }
    // From the last pass back to the first, each expansion is made of later ones;
    // firstPass_ holds, per key, the first pass after the one at hand.
    std::uint64_t total = 0;
    for (std::size_t i = setKeys.size(); i-- > 0;) {
        std::uint64_t n = 0;
        for (std::size_t r = 0; r < replacementKeys_.size(); ++r) {
            const std::int32_t k = firstPass_[replacementKeys_[r]];
            n += k == kNone ? replacementBytes_[r].size() : size_[static_cast<std::size_t>(k)];
            n = std::min(n, kSizeCeiling);
        }
        size_[i] = n;
        total = std::min(total + n, kSizeCeiling);
        firstPass_[setKeys[i]] = static_cast<std::int32_t>(i);
    }
    if (total > keptBudget) return;
    kept_.resize(setKeys.size());
    for (std::size_t i = setKeys.size(); i-- > 0;) {
        std::string& e = kept_[i];
        e.reserve(size_[i]);
        for (std::size_t r = 0; r < replacementKeys_.size(); ++r) {
            const std::int32_t k = NextPass(replacementKeys_[r], static_cast<std::int32_t>(i));
            e += k == kNone ? replacementBytes_[r] : kept_[static_cast<std::size_t>(k)];
        }
    }
}

std::int32_t TSetExpansion::NextPass(std::uint32_t key, std::int32_t pass) const {
    const std::vector<std::int32_t>& passes = passesOfKey_[key];
    const auto it = std::upper_bound(passes.begin(), passes.end(), pass);
    return it == passes.end() ? kNone : *it;
}

void TSetExpansion::Append(std::int32_t pass, TTextSink& out) const {
    if (!kept_.empty()) {
        out.Append(kept_[static_cast<std::size_t>(pass)]);
        return;
    }
    // Depth first through the later passes, with a stack of our own: a set may hold
    // thousands of passes, each one level deeper.
    struct TFrame {
        std::int32_t pass;
        std::size_t next;  // the replacement character to write next
    };
    std::vector<TFrame> stack{{pass, 0}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.next == replacementKeys_.size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t r = top.next++;
        const std::int32_t k = NextPass(replacementKeys_[r], top.pass);
        if (k == kNone) {
            out.Append(replacementBytes_[r]);
        } else {
            stack.push_back({k, 0});
        }
    }
}

}  // namespace stravo
