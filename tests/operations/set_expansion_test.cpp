#include "operations/set_expansion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace stravo {
namespace {

/// Keys 0..3, each written as its letter: a character's bytes are its key's letter.
struct TPasses {
    std::vector<std::uint32_t> set;
    std::vector<std::uint32_t> replacement;

    TSetExpansion Make(std::uint64_t keptBudget = TSetExpansion::kKeptBudget) const {
        std::vector<std::string> bytes;
        for (const std::uint32_t key : replacement) bytes.emplace_back(1, Letter(key));
        return {set, replacement, bytes, 4, keptBudget};
    }
    static char Letter(std::uint32_t key) { return static_cast<char>('a' + key); }
};

/// What the passes make of one character with key `key`, done literally on a string.
std::string InTurn(const TPasses& passes, std::uint32_t key) {
    std::string text(1, TPasses::Letter(key));
    std::string replacement;
    for (const std::uint32_t r : passes.replacement) replacement += TPasses::Letter(r);
    for (const std::uint32_t s : passes.set) {
        std::string next;
        for (char c : text) next += c == TPasses::Letter(s) ? replacement : std::string(1, c);
        text = next;
    }
    return text;
}

std::string Expanded(const TSetExpansion& expansion, std::uint32_t key) {
    const std::int32_t pass = expansion.FirstPass(key);
    if (pass == TSetExpansion::kNone) return std::string(1, TPasses::Letter(key));
    TStringSink out;
    expansion.Append(pass, out);
    return out.Take();
}

// Kept or written from the passes, every expansion is what the passes literally make, and its
// size is known beforehand.
TEST(SetExpansion, AgreesWithThePassesDoneInTurn) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        TPasses passes;
        passes.set.resize(random() % 7);
        passes.replacement.resize(random() % 4);
        for (std::uint32_t& k : passes.set) k = random() % 4;
        for (std::uint32_t& k : passes.replacement) k = random() % 4;
        const TSetExpansion kept = passes.Make();
        const TSetExpansion streamed = passes.Make(0);
        ASSERT_EQ(kept.Kept().size(), passes.set.size());
        for (std::uint32_t key = 0; key < 4; ++key) {
            const std::string expected = InTurn(passes, key);
            ASSERT_EQ(Expanded(kept, key), expected) << round;
            ASSERT_EQ(Expanded(streamed, key), expected) << round;
            const std::int32_t pass = kept.FirstPass(key);
            if (pass != TSetExpansion::kNone) {
                ASSERT_EQ(kept.Size(pass), expected.size());
            }
        }
    }
}

// Each pass doubles the a's: sizes are counted without building anything, up to a ceiling
// that never wraps, and a set thousands of passes deep is walked without deep recursion.
TEST(SetExpansion, ExplosiveAndDeepSetsAreSizedAndWalked) {
    const TPasses doubling{std::vector<std::uint32_t>(100, 0), {0, 0}};
    const TSetExpansion huge = doubling.Make();
    EXPECT_TRUE(huge.Kept().empty());
    EXPECT_EQ(huge.Size(99), 2u);
    EXPECT_EQ(huge.Size(80), std::uint64_t{1} << 20);
    EXPECT_EQ(huge.Size(0), TSetExpansion::kSizeCeiling);
    TStringSink out;
    huge.Append(80, out);
    EXPECT_EQ(out.Take(), std::string(std::size_t{1} << 20, 'a'));

    // a → b → a → b ... 100,000 passes, each replacing by one character.
    TPasses chain;
    for (std::uint32_t i = 0; i < 100000; ++i) chain.set.push_back(i % 2);
    chain.replacement = {1};
    const TSetExpansion streamed = chain.Make(0);
    EXPECT_EQ(Expanded(streamed, 0), "b");
    EXPECT_EQ(Expanded(streamed, 2), "c");
}

}  // namespace
}  // namespace stravo
