#include "document/text_clusters.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/utypes.h>
#include <utf8proc.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <bitset>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "document/vector_path.h"

namespace stravo {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;

unsigned char Byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

std::uint64_t Word(std::string_view s, std::size_t i) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    return word;
}

/// The high bit of the lowest byte of `word` that is a CR, and maybe of bytes above it: any
/// bit set within a span of bytes says truly that the span holds a CR.
std::uint64_t CrBytes(std::uint64_t word) {
    const std::uint64_t v = word ^ (kOnes * '\r');
    return (v - kOnes) & ~v & kHigh;
}

/// True when the eight bytes at `i` are eight characters: ASCII, no CR among them (which
/// could join an LF), and the byte after them below 0xCC, so that it starts a character.
bool EightAsciiChars(std::string_view s, std::size_t i) {
    const std::uint64_t word = Word(s, i);
    return (word & kHigh) == 0 && CrBytes(word) == 0 && Byte(s, i + 8) < 0xCC;
}

/// The code points that join the consonants of an Indic script into one character (an
/// aksara): consonants, the virama that links two of them, and the marks that may stand
/// between. utf8proc's rules (Unicode 15.0) break before the second consonant; ICU's do
/// not, nor do Unicode's own since 15.1: «क्षि» is one character. The sets come from ICU's
/// character properties.
class TConjuncts {
  public:
    TConjuncts()
        : virama_(Open("[[\\p{sc=Deva}\\p{sc=Beng}\\p{sc=Gujr}\\p{sc=Orya}\\p{sc=Telu}"
                       "\\p{sc=Mlym}]&[\\p{Indic_Syllabic_Category=Virama}]]")),
          consonant_(Open("[[\\p{sc=Deva}\\p{sc=Beng}\\p{sc=Gujr}\\p{sc=Orya}\\p{sc=Telu}"
                          "\\p{sc=Mlym}]&[\\p{Indic_Syllabic_Category=Consonant}]]")),
          mark_(Open("[[\\p{Grapheme_Cluster_Break=Extend}-\\p{ccc=0}]"
                     "\\p{Grapheme_Cluster_Break=ZWJ}]")) {
        // Bounds that spare most code points the look-up.
        for (USet* set : {virama_, consonant_}) {
            const std::int32_t ranges = uset_getItemCount(set);
            if (ranges == 0) continue;
            UChar32 start = 0;
            UChar32 end = 0;
            UErrorCode error = U_ZERO_ERROR;
            uset_getItem(set, 0, &start, &end, nullptr, 0, &error);
            lowest_ = std::min(lowest_, static_cast<char32_t>(start));
            uset_getItem(set, ranges - 1, &start, &end, nullptr, 0, &error);
            highest_ = std::max(highest_, static_cast<char32_t>(end));
        }
    }
    ~TConjuncts() {
        uset_close(virama_);
        uset_close(consonant_);
        uset_close(mark_);
    }
    TConjuncts(const TConjuncts&) = delete;
    TConjuncts& operator=(const TConjuncts&) = delete;

    bool IsVirama(char32_t c) const { return InBounds(c) && Contains(virama_, c); }
    bool IsConsonant(char32_t c) const { return InBounds(c) && Contains(consonant_, c); }
    bool IsMark(char32_t c) const { return Contains(mark_, c); }

  private:
    static USet* Open(const char* pattern) {
        UErrorCode error = U_ZERO_ERROR;
        std::u16string utf16;
        for (const char* q = pattern; *q != '\0'; ++q) utf16.push_back(static_cast<char16_t>(*q));
        USet* set = uset_openPattern(utf16.data(), static_cast<std::int32_t>(utf16.size()), &error);
        if (U_FAILURE(error)) set = uset_openEmpty();
        uset_freeze(set);
        return set;
    }
    bool InBounds(char32_t c) const { return c >= lowest_ && c <= highest_; }
    static bool Contains(const USet* set, char32_t c) {
        return uset_contains(set, static_cast<UChar32>(c)) != 0;
    }

    USet* virama_;
    USet* consonant_;
    USet* mark_;
    char32_t lowest_ = 0x110000;
    char32_t highest_ = 0;
};

/// How a code point may take part in a character of several: kFree for one that joins
/// neither neighbour unless the neighbour joins it (Grapheme_Cluster_Break Other, Control or
/// LF, or an emoji, which a zero-width joiner before it decides about), kJoiner for one that
/// always joins the code point before it (Extend, ZWJ, SpacingMark), kStray for a stray
/// byte, which is a character by itself, kOther for the rest. After a free code point a
/// break comes before anything but a joiner: no rule joins two free ones, and a consonant
/// after another is linked only by a virama between them.
enum : std::uint8_t { kOther = 0, kFree = 1, kJoiner = 2, kStray = 3 };

/// Bit 4 * before + after is set where a code point of kind `before` and one of kind `after`
/// certainly have a break between them; where it is clear, the rules decide.
constexpr std::uint16_t kSureBreaks = [] {
    std::uint16_t bits = 0;
    for (unsigned before = 0; before < 4; ++before) {
        for (unsigned after = 0; after < 4; ++after) {
            const bool sure =
                before == kStray || after == kStray || (before == kFree && after != kJoiner);
            if (sure) bits = static_cast<std::uint16_t>(bits | 1u << (4 * before + after));
        }
    }
    return bits;
}();

std::uint8_t KindOf(char32_t c) {
    if (c >= kInvalidByteBase) return kStray;
    switch (utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->boundclass) {
        case UTF8PROC_BOUNDCLASS_OTHER:
        case UTF8PROC_BOUNDCLASS_CONTROL:
        case UTF8PROC_BOUNDCLASS_LF:
        case UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC:
            return kFree;
        case UTF8PROC_BOUNDCLASS_EXTEND:
        case UTF8PROC_BOUNDCLASS_ZWJ:
        case UTF8PROC_BOUNDCLASS_SPACINGMARK:
            return kJoiner;
        default:
            return kOther;
    }
}

#ifdef __SSE2__
const bool kHasByteLookUps = VectorPathAllowed(TVectorPath::Avx512);

/// Of the sixteen bytes at `p`, where characters end that are each one free code point
/// whose first byte tells so (`steps`, 64 bytes a quarter, holds each byte's length when
/// it does and 0 otherwise) and that a code point of the same kind follows: bit q is set
/// when one ends before byte q, 0 < q < 16. Each one's continuation bytes must be exactly
/// those its first byte asks for; the first byte that breaks the pattern ends the search.
__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))) std::uint32_t FreeEndsOfSixteen(
    const char* p, const std::uint8_t* steps) {
    const __m512i bytes =
        _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m512i low =
        _mm512_permutex2var_epi8(_mm512_loadu_si512(steps), bytes, _mm512_loadu_si512(steps + 64));
    const __m512i high = _mm512_permutex2var_epi8(_mm512_loadu_si512(steps + 128), bytes,
                                                  _mm512_loadu_si512(steps + 192));
    const __m512i step = _mm512_mask_mov_epi8(low, _mm512_movepi8_mask(bytes), high);
    const auto mask = [](__mmask64 m) { return static_cast<std::uint32_t>(m) & 0xFFFF; };
    const std::uint32_t continuation = mask(_mm512_cmplt_epi8_mask(bytes, _mm512_set1_epi8(-64)));
    const std::uint32_t leads = ~continuation & 0xFFFF;
    const std::uint32_t two = mask(_mm512_cmpeq_epi8_mask(step, _mm512_set1_epi8(2))) & leads;
    const std::uint32_t three = mask(_mm512_cmpeq_epi8_mask(step, _mm512_set1_epi8(3))) & leads;
    const std::uint32_t none = mask(_mm512_cmpeq_epi8_mask(step, _mm512_setzero_si512())) & leads;
    const std::uint32_t expected = (two << 1 | three << 1 | three << 2) & 0xFFFF;
    const std::uint32_t broken = none | (continuation ^ expected) | 0x10000;
    const std::uint32_t before = (1u << std::countr_zero(broken)) - 1;
    return leads & before & ~1u;
}
#endif

/// What the walk over characters looks up, built once: the conjuncts' code points, and
/// KindOf each code point of the first two planes (emoji are in the second), two bits each.
class TClusterTables {
  public:
    TClusterTables() {
        for (char32_t c = 0; c < kTabled; ++c) {
            kinds_[c >> 2] = static_cast<std::uint8_t>(kinds_[c >> 2] | KindOf(c) << (c & 3) * 2);
        }
        // A byte that starts only free code points: ASCII but CR, and the leads of two and
        // three bytes whose every code point is free. Stray bytes stand alone anyway.
        for (unsigned b = 0; b < 0x80; ++b) freeLead_[b] = b != '\r' && Kind(b) == kFree;
        const auto allFree = [this](char32_t first, char32_t last) {
            for (char32_t c = first; c <= last; ++c) {
                if (Kind(c) != kFree && !(c >= 0xD800 && c <= 0xDFFF)) return false;
            }
            return true;
        };
        for (unsigned b = 0xC2; b < 0xE0; ++b) {
            freeLead_[b] = allFree((b & 0x1F) << 6, (b & 0x1F) << 6 | 0x3F);
        }
        for (unsigned b = 0xE0; b < 0xF0; ++b) {
            freeLead_[b] = allFree((b & 0x0F) << 12, (b & 0x0F) << 12 | 0xFFF);
        }
        for (char32_t c = 0; c < kTabled; ++c) {
            if (Kind(c) == kFree && c != '\r') free_[c >> 6] |= std::uint64_t{1} << (c & 63);
        }
        // The leads whose every sequence of continuation bytes is well-formed (not E0 or ED,
        // which allow only some).
        for (unsigned b = 0; b < 256; ++b) {
            const bool anyContinuation =
                (b >= 0xC2 && b < 0xE0) || (b > 0xE0 && b < 0xF0 && b != 0xED);
            freeStep_[b] = static_cast<std::uint8_t>(!freeLead_[b]      ? 0
                                                     : b < 0x80         ? 1
                                                     : !anyContinuation ? 0
                                                     : b < 0xE0         ? 2
                                                                        : 3);
        }
        // What a first byte from 0xC0 up tells of its sequence: its length, whether some of
        // its code points are not free, or that it starts none.
        for (unsigned b = 0xC0; b < 0x100; ++b) {
            const std::uint8_t length = b < 0xC2   ? kStartsNone
                                        : b < 0xE0 ? kTwoBytes
                                        : b < 0xF0 ? kThreeBytes
                                        : b < 0xF5 ? kFourBytes
                                                   : kStartsNone;
            highLeads_[b - 0xC0] = static_cast<std::uint8_t>(
                length == kStartsNone || freeStep_[b] != 0 ? length : length | kUnsureLead);
        }
        // Blocks of 64 code points, all free, behind the leads whose code points are not all
        // free but are common: symbols (E2), kana (E3), emoji (F0 9F).
        const auto blockFree = [&allFree](char32_t first) { return allFree(first, first + 63); };
        for (unsigned k = 0; k < 64; ++k) {
            freeBlocks_[0][k] = blockFree(0x2000 + (k << 6)) ? 1 : 0;
            freeBlocks_[1][k] = blockFree(0x3000 + (k << 6)) ? 1 : 0;
            freeBlocks_[2][k] = blockFree(0x1F000 + (k << 6)) ? 1 : 0;
        }
        for (char32_t c = kPictographs; c < kPictographs + kPictographCount; ++c) {
            const auto point = static_cast<utf8proc_int32_t>(c);
            if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EXTENDED_PICTOGRAPHIC) &&
                utf8proc_get_property(point)->boundclass !=
                    UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC) {
                unknownPictographs_.set(c - kPictographs);
            }
        }
    }
    /// `c`, or an emoji in its place where utf8proc lacks what Unicode already says: code
    /// points kept free for future emoji are pictographs, which a joiner holds to the emoji
    /// before them.
    char32_t ForBreakRules(char32_t c) const {
        return c - kPictographs < kPictographCount && unknownPictographs_[c - kPictographs]
                   ? kPictographs
                   : c;
    }
    std::uint8_t Kind(char32_t c) const {
        return c < kTabled ? static_cast<std::uint8_t>(kinds_[c >> 2] >> (c & 3) * 2 & 3)
                           : KindOf(c);
    }
    bool FreeLead(unsigned char b) const { return freeLead_[b]; }
    /// The length of the code point at byte `at` (below the size) of `text` when it is free
    /// or a stray byte (which stands alone), and 0 otherwise: by its first byte alone where
    /// that tells, else by a bit per code point.
    [[gnu::always_inline]] std::size_t FreeLength(std::string_view text, std::size_t at) const {
        const auto b = static_cast<unsigned char>(text[at]);
        if (b < 0x80) return b != '\r' ? 1 : 0;
        if (freeLead_[b]) return Utf8CharLength(text.data() + at, text.size() - at);
        const TCodePoint c = Utf8CodePointAt(text, at);
        if (c.value >= kInvalidByteBase) return 1;
        return c.value < kTabled && (free_[c.value >> 6] >> (c.value & 63) & 1) != 0 ? c.length : 0;
    }
    /// The length of the code point at byte `at` of `text` when it is free and its first
    /// byte tells so, and 0 otherwise (at the end too): a look-up, with no branch on the kind
    /// of byte.
    [[gnu::always_inline]] std::size_t FreeStep(std::string_view text, std::size_t at) const {
        const std::size_t n = text.size();
        if (at >= n) return 0;
        const std::size_t step = freeStep_[static_cast<unsigned char>(text[at])];
        const unsigned second = at + 1 < n ? static_cast<unsigned char>(text[at + 1]) : 0;
        const unsigned third = at + 2 < n ? static_cast<unsigned char>(text[at + 2]) : 0;
        // Bitwise, not logical: no branch.
        const unsigned whole =
            (static_cast<unsigned>(step < 2) | static_cast<unsigned>((second & 0xC0) == 0x80)) &
            (static_cast<unsigned>(step < 3) | static_cast<unsigned>((third & 0xC0) == 0x80));
        return step & (std::size_t{0} - whole);
    }
    /// Walks from byte `at`, where a character starts, over characters that are one free
    /// code point (or stray byte) each (the one after it free too, or the text ending), up to
    /// `most` of them, calling note(passed, end) for each; returns where it stopped, a character's
    /// start, and the characters passed in `passed`. The rules decide from there.
    template <class Note>
    [[gnu::always_inline]] std::size_t StepFree(std::string_view text, std::size_t at,
                                                std::int64_t most, std::int64_t& passed,
                                                Note&& note) const {
        const std::size_t n = text.size();
        // By the first byte where that tells, else by the code point (an emoji, a kana).
        const auto freeLength = [&](std::size_t i) {
            const std::size_t step = FreeStep(text, i);
            return step != 0 || i >= n ? step : FreeLength(text, i);
        };
        std::int64_t count = 0;
#ifdef __SSE2__
        // Sixteen bytes at a time while they last, where the processor looks bytes up.
        while (kHasByteLookUps && count < most && n - at >= 16) {
            std::uint32_t ends = FreeEndsOfSixteen(text.data() + at, freeStep_.data());
            if (ends == 0) break;
            std::size_t end = at;
            for (; ends != 0 && count < most; ends &= ends - 1) {
                end = at + static_cast<std::size_t>(std::countr_zero(ends));
                note(++count, end);
            }
            at = end;
        }
#endif
        // Nothing more to look at once the sixteen-byte steps passed them all.
        std::size_t step = count < most ? freeLength(at) : 0;
        while (step != 0 && count < most) {
            const std::size_t end = at + step;
            const std::size_t next = freeLength(end);
            if (next == 0 && end != n) break;  // a joiner may follow
            note(++count, end);
            at = end;
            step = next;
        }
        passed = count;
        return at;
    }
    /// Whether code point `c` (below U+110000) is free, by its bit.
    bool IsFreePoint(char32_t c) const {
        return c < kTabled && (free_[c >> 6] >> (c & 63) & 1) != 0;
    }
    /// highLeads_: 64 bytes, for each first byte from 0xC0 up one of kTwoBytes, kThreeBytes,
    /// kFourBytes or kStartsNone, with kUnsureLead.
    const std::uint8_t* HighLeads() const { return highLeads_.data(); }
    /// For the code points E2 xx, E3 xx and F0 9F xx: 64 bytes each, byte xx & 0x3F not 0
    /// when all 64 code points of that block are free.
    const std::uint8_t* FreeBlocks(std::size_t lead) const { return freeBlocks_[lead].data(); }
    static constexpr std::uint8_t kTwoBytes = 1;
    static constexpr std::uint8_t kThreeBytes = 2;
    static constexpr std::uint8_t kFourBytes = 4;
    static constexpr std::uint8_t kUnsureLead = 8;
    static constexpr std::uint8_t kStartsNone = 16;
    const TConjuncts conjuncts;

  private:
    static constexpr char32_t kTabled = 0x20000;
    // Reserved emoji lie within U+1F000 to U+1FFFD; U+1F000 is a pictograph of no other kind.
    static constexpr char32_t kPictographs = 0x1F000;
    static constexpr char32_t kPictographCount = 0x1000;
    std::bitset<kPictographCount> unknownPictographs_;
    std::array<std::uint8_t, kTabled / 4> kinds_{};
    std::array<std::uint64_t, kTabled / 64> free_{};
    std::array<bool, 256> freeLead_{};
    std::array<std::uint8_t, 256> freeStep_{};
    std::array<std::uint8_t, 64> highLeads_{};
    std::array<std::array<std::uint8_t, 64>, 3> freeBlocks_{};
};

const TClusterTables& BuildClusterTables();

/// The tables, built on first use; after that one load, with no call, per walk.
std::atomic<const TClusterTables*> clusterTables{nullptr};

inline const TClusterTables& ClusterTables() {
    const TClusterTables* tables = clusterTables.load(std::memory_order_acquire);
    return tables != nullptr ? *tables : BuildClusterTables();
}

[[gnu::noinline]] const TClusterTables& BuildClusterTables() {
    static const TClusterTables tables;
    clusterTables.store(&tables, std::memory_order_release);
    return tables;
}

#ifdef __SSE2__
/// How far into a text CharOffsetsByLeads finds positions: every sequence that starts
/// before it ends within the 64 bytes it loads.
constexpr std::size_t kLeadsReach = 60;

/// The bytes of `where` whose `kind` has `flag`.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline std::uint64_t Flagged(
    __m512i kind, std::uint64_t where, std::uint8_t flag) {
    return _mm512_mask_test_epi8_mask(where, kind, _mm512_set1_epi8(static_cast<char>(flag)));
}

/// The bytes that equal `value`.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline std::uint64_t ByteIs(
    __m512i bytes, unsigned value) {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(value)));
}

/// The bytes of `index` whose low six bits choose a byte of the 64 at `table` that is not 0.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline std::uint64_t
InFreeBlock(__m512i index, const std::uint8_t* table) {
    // The table twice over: the index's bit 6 chooses between them.
    const __m512i blocks = _mm512_loadu_si512(table);
    const __m512i hits = _mm512_permutex2var_epi8(blocks, index, blocks);
    return _mm512_test_epi8_mask(hits, hits);
}

/// Where the characters of the first 64 bytes of UTF-8 `text` end, as far as the bytes
/// settle it: bit q of `ends` is set where a character ends before byte q, and `whole` tells
/// that every character of the text is among them (the last then ends at its size).
struct TLeadEnds {
    std::uint64_t ends;
    bool whole;
};

/// TLeadEnds of UTF-8 `text` (not empty) for positions up to `furthest` (1 to kLeadsReach),
/// from one look at its first 64 bytes, as far as each character there is one free code
/// point (or the last, which the text's end closes) that a free one follows. Most leads tell
/// that by themselves; the others (an emoji, a kana) are looked up by their code points.
/// Ends beyond the `furthest`th may be missing.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,bmi2,popcnt,lzcnt"),
               always_inline)) inline TLeadEnds
LeadEnds(std::string_view text, __m512i bytes, std::size_t reach, std::int64_t furthest,
         const TClusterTables& tables) {
    const std::size_t n = text.size();
    using T = TClusterTables;
    // The table twice over: the index's bit 6 chooses between them.
    const __m512i highLeadsTable = _mm512_loadu_si512(tables.HighLeads());
    const __m512i kind = _mm512_permutex2var_epi8(highLeadsTable, bytes, highLeadsTable);
    const std::uint64_t highLeads = _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(-64));
    const std::uint64_t continuation = _mm512_movepi8_mask(bytes) & ~highLeads;
    const std::uint64_t leads = ~continuation;
    const std::uint64_t two = Flagged(kind, highLeads, T::kTwoBytes);
    const std::uint64_t three = Flagged(kind, highLeads, T::kThreeBytes);
    const std::uint64_t four = Flagged(kind, highLeads, T::kFourBytes);
    const std::uint64_t none = Flagged(kind, highLeads, T::kStartsNone) |
                               _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
    const std::uint64_t expected = (two | three | four) << 1 | (three | four) << 2 | four << 3;
    // In doubt from the first byte that starts no sequence (a CR, which may join an LF, is
    // one), the lead of the first sequence whose continuation bytes are not what it says,
    // or the reach on.
    std::uint64_t doubt = none | std::uint64_t{1} << reach;
    if (const std::uint64_t wrong = continuation ^ expected; wrong != 0) {
        const std::uint64_t leadsBefore = leads & _blsmsk_u64(wrong) >> 1;
        doubt |= leadsBefore != 0 ? std::uint64_t{1} << (63 - std::countl_zero(leadsBefore)) : 1;
    }
    const std::uint64_t sure = _blsmsk_u64(doubt) >> 1;
    bool whole = static_cast<std::size_t>(std::countr_zero(doubt)) == n;
    // A character ends before each lead after the first while all are free.
    std::uint64_t ends = leads & sure & ~std::uint64_t{1};
    // Only leads up to where the furthest position ends can matter (all of them when the
    // ends found so far are fewer).
    const auto last = static_cast<unsigned>(
        std::countr_zero(_pdep_u64(std::uint64_t{1} << (furthest - 1), ends)));
    // Symbols, kana and emoji of blocks whose code points are all free need no look-up.
    // Each byte's next one and the one after (the last bytes' wrap round: they are past the
    // reach).
    const __m512i iota = _mm512_set_epi64(
        0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928, 0x2726252423222120,
        0x1F1E1D1C1B1A1918, 0x1716151413121110, 0x0F0E0D0C0B0A0908, 0x0706050403020100);
    const __m512i following =
        _mm512_permutex2var_epi8(bytes, _mm512_add_epi8(iota, _mm512_set1_epi8(1)), bytes);
    const __m512i third =
        _mm512_permutex2var_epi8(bytes, _mm512_add_epi8(iota, _mm512_set1_epi8(2)), bytes);
    const std::uint64_t blockFree =
        (ByteIs(bytes, 0xE2) & InFreeBlock(following, tables.FreeBlocks(0))) |
        (ByteIs(bytes, 0xE3) & InFreeBlock(following, tables.FreeBlocks(1))) |
        (ByteIs(bytes, 0xF0) & ByteIs(following, 0x9F) & InFreeBlock(third, tables.FreeBlocks(2)));
    std::uint64_t unsure =
        _bzhi_u64(Flagged(kind, highLeads, T::kUnsureLead) & sure & ~blockFree, last + 1);
    for (; unsure != 0; unsure &= unsure - 1) {
        const auto at = static_cast<unsigned>(std::countr_zero(unsure));
        const std::uint64_t sooner = _bzhi_u64(ends, at);
        if (std::popcount(sooner) >= furthest) break;  // the rest is not asked for
        const std::size_t points = Utf8CharLength(text.data() + at, n - at);
        if (points == 1 || !tables.IsFreePoint(Utf8CharAt(text.data() + at, points))) {
            ends = sooner;  // a joiner may stand at `at`
            whole = false;
            break;
        }
    }
    if (whole) ends |= std::uint64_t{1} << n;  // the last character ends with the text
    return {ends, whole};
}

/// CharOffsets of UTF-8 `text` (not empty) for positions up to `furthest` (1 to kLeadsReach)
/// from LeadEnds. False, with `offsets` in part written, when the bytes do not settle every
/// position.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,bmi2,popcnt,lzcnt"))) bool
CharOffsetsByLeads(std::string_view text, const std::array<std::int64_t, 4>& chars,
                   std::int64_t furthest, const TClusterTables& tables,
                   std::array<std::size_t, 4>& offsets) {
    const std::size_t n = text.size();
    const auto seen = static_cast<unsigned>(std::min<std::size_t>(n, 64));
    // The bytes after the end read as 0, which stands for a free ASCII character.
    const __m512i bytes = _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, seen), text.data());
    const auto [ends, whole] = LeadEnds(text, bytes, std::min(n, kLeadsReach), furthest, tables);
    const int found = std::popcount(ends);
    // Each written in place: a copy of the four from the stack would wait for their stores.
    for (std::size_t k = 0; k < 4; ++k) {
        const std::int64_t c = chars[k];
        if (c > found && !whole) return false;
        offsets[k] = c <= 0       ? 0
                     : c <= found ? static_cast<std::size_t>(std::countr_zero(
                                        _pdep_u64(std::uint64_t{1} << (c - 1), ends)))
                                  : n;
    }
    return true;
}

/// The byte offset after the first `count` (1 to kLeadsReach) characters of UTF-8 `text`
/// (not empty; its size when it has fewer) from LeadEnds, or npos when the bytes do not
/// settle it.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi,bmi2,popcnt,lzcnt"))) std::size_t
SkipByLeads(std::string_view text, std::int64_t count, const TClusterTables& tables) {
    const std::size_t n = text.size();
    TLeadEnds found{};
    if (n >= 16) {
        // Sixteen bytes settle up to three characters of four bytes and the lead after them;
        // a plain load, which is much quicker than a masked one.
        const __m512i bytes =
            _mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data())));
        found = LeadEnds(text, bytes, 13, count, tables);
    } else {
        const __m512i bytes = _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, n), text.data());
        found = LeadEnds(text, bytes, n, count, tables);
    }
    const auto [ends, whole] = found;
    if (std::popcount(ends) >= count) {
        return static_cast<std::size_t>(
            std::countr_zero(_pdep_u64(std::uint64_t{1} << (count - 1), ends)));
    }
    return whole ? text.size() : std::string_view::npos;
}
#endif

}  // namespace

namespace {

/// WalkClusters by Unicode's rules, for any text: `at` is where a character starts.
[[gnu::noinline]] std::size_t WalkClustersByRules(std::string_view text, std::size_t at,
                                                  std::uint64_t& count) {
    const std::size_t n = text.size();
    const TClusterTables& tables = ClusterTables();
    std::size_t i = at;
    const TConjuncts& conjuncts = tables.conjuncts;
    // Unicode's rules look back past the pair only for emoji joined by a zero-width joiner
    // and for pairs of regional indicators; the state carries that from pair to pair, and
    // may start afresh after a break. A consonant, then a virama and marks, link the next
    // consonant: `link` tells how far such a sequence has come (Start: not looked at yet,
    // the character has one code point so far).
    utf8proc_int32_t state = 0;
    enum class TLink : std::uint8_t { Start, None, Consonant, Virama };
    TLink link = TLink::Start;
    const TCodePoint first = Utf8CodePointAt(text, i);
    char32_t previous = first.value;
    i += first.length;
    while (i < n) {
        // Stretches of ASCII: the character of an ASCII byte ends where the next byte is
        // ASCII, and eight more such bytes are eight characters when the byte after them
        // starts one.
        if (previous < 0x80 && previous != '\r' && count > 8 && i + 8 < n &&
            EightAsciiChars(text, i)) {
            count -= 8;
            previous = Byte(text, i + 7);
            state = 0;
            link = TLink::Start;
            i += 8;
            continue;
        }
        const TCodePoint next = Utf8CodePointAt(text, i);
        // Two code points below U+0300 (the most common case, without a look-up) or of kinds
        // that always break; otherwise the rules decide.
        const bool sure =
            (previous < 0x300 && next.value < 0x300 && previous != '\r') ||
            (kSureBreaks >> (4 * tables.Kind(previous) + tables.Kind(next.value)) & 1) != 0;
        const bool breaks =
            sure || (utf8proc_grapheme_break_stateful(
                         static_cast<utf8proc_int32_t>(tables.ForBreakRules(previous)),
                         static_cast<utf8proc_int32_t>(tables.ForBreakRules(next.value)), &state) &&
                     !(link == TLink::Virama && conjuncts.IsConsonant(next.value)));
        if (breaks) {
            if (--count == 0) return i;
            state = 0;
            link = TLink::Start;
        } else {
            if (link == TLink::Start) {
                link = conjuncts.IsConsonant(previous) ? TLink::Consonant : TLink::None;
            }
            if (conjuncts.IsConsonant(next.value)) {
                link = TLink::Consonant;
            } else if (link != TLink::None && conjuncts.IsVirama(next.value)) {
                link = TLink::Virama;
            } else if (link != TLink::None && !conjuncts.IsMark(next.value)) {
                link = TLink::None;
            }
        }
        previous = next.value;
        i += next.length;
    }
    --count;  // the last character ends with the text
    return n;
}

/// Walks UTF-8 `text` from byte `at`, where a character starts, over up to `count`
/// characters; returns where it stopped and takes the characters passed off `count`.
[[gnu::always_inline]] inline std::size_t WalkClusters(std::string_view text, std::size_t at,
                                                       std::uint64_t& count) {
    const std::size_t n = text.size();
    if (count == 0 || at >= n) return at;
    // A short ASCII text (a field's, most often) needs no tables: an ASCII byte but CR is a
    // character by itself when the byte after it is below 0xCC.
    constexpr std::size_t kShort = 16;
    std::size_t i = at;
    if (n - at <= kShort) {
        for (; i < n && count > 0 && Byte(text, i) < 0x80 && Byte(text, i) != '\r' &&
               (i + 1 == n || Byte(text, i + 1) < 0xCC);
             ++i) {
            --count;
        }
        if (count == 0 || i == n) return i;
    }
    const TClusterTables& tables = ClusterTables();
    // A few characters (a position in a command's field): stepped over by their first bytes.
    constexpr std::uint64_t kFew = 16;
    if (count <= kFew) {
        std::int64_t passed = 0;
        i = tables.StepFree(text, i, static_cast<std::int64_t>(count), passed,
                            [](std::int64_t /*passed*/, std::size_t /*end*/) {});
        count -= static_cast<std::uint64_t>(passed);
        if (count == 0 || i == n) return i;
    }
    // First the common text: as long as the code points are free, each is a character of
    // its own; the rules decide from the first character that is not so plain.
    std::size_t length = tables.FreeLength(text, i);
    if (length == 0) return WalkClustersByRules(text, i, count);
    for (;;) {
        if (count > 8 && i + 8 < n && EightAsciiChars(text, i)) {
            count -= 8;
            i += 8;
            length = tables.FreeLength(text, i);
            if (length == 0) return WalkClustersByRules(text, i, count);
            continue;
        }
        const std::size_t end = i + length;
        if (end == n) {
            --count;
            return n;
        }
        length = tables.FreeLength(text, end);
        if (length == 0) return WalkClustersByRules(text, i, count);
        if (--count == 0) return end;
        i = end;
    }
}

}  // namespace

std::size_t Utf8ClusterEndByRules(std::string_view text, std::size_t at) {
    std::uint64_t count = 1;
    return WalkClusters(text, at, count);
}

std::size_t Utf8SkipClustersByRules(std::string_view text, std::size_t from, std::uint64_t count) {
#ifdef __SSE2__
    // A few characters: most often settled by one look at the next bytes.
    if (kHasByteLookUps && count - 1 < kLeadsReach && from < text.size()) {
        const std::size_t end =
            SkipByLeads(text.substr(from), static_cast<std::int64_t>(count), ClusterTables());
        if (end != std::string_view::npos) return from + end;
    }
#endif
    return WalkClusters(text, from, count);
}

std::size_t Utf8ClusterCount(std::string_view text) {
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    std::uint64_t count = kAll;
    WalkClusters(text, 0, count);
    return static_cast<std::size_t>(kAll - count);
}

std::vector<std::u32string> Utf8Clusters(std::string_view text) {
    std::vector<std::u32string> clusters;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = Utf8ClusterEnd(text, i);
        std::u32string& cluster = clusters.emplace_back();
        while (i < end) {
            const std::size_t length = Utf8CharLength(text.data() + i, end - i);
            cluster.push_back(Utf8CharAt(text.data() + i, length));
            i += length;
        }
    }
    return clusters;
}

std::vector<char32_t> Utf8CodePoints(std::string_view text) {
    std::vector<char32_t> chars;
    chars.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8CharLength(text.data() + i, text.size() - i);
        chars.push_back(Utf8CharAt(text.data() + i, length));
        i += length;
    }
    return chars;
}

bool IsAsciiUpToByRules(std::string_view text, std::int64_t chars) {
    const std::size_t n = chars <= 0 ? 0 : std::min(static_cast<std::size_t>(chars), text.size());
    // Every byte ASCII, no CR LF among them or reaching the byte after them, and no mark
    // after them that joins the last one.
    const auto crLfAt = [&text](std::size_t i) {
        return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t word = Word(text, i);
        if ((word & kHigh) != 0) return false;
        if (CrBytes(word) != 0) {
            for (std::size_t k = i; k < i + 8; ++k) {
                if (crLfAt(k)) return false;
            }
        }
    }
    for (; i < n; ++i) {
        if (Byte(text, i) >= 0x80 || crLfAt(i)) return false;
    }
    if (n == 0 || n == text.size() || Byte(text, n) < 0xCC) return true;
    return Utf8ClusterEndByRules(text, n - 1) == n;
}

std::size_t CharCount(std::string_view text, TTextEncoding encoding) {
    return encoding == TTextEncoding::Utf8 ? Utf8ClusterCount(text) : text.size();
}

std::array<std::size_t, 4> CharOffsets(std::string_view text,
                                       const std::array<std::int64_t, 4>& chars,
                                       TTextEncoding encoding) {
    std::array<std::size_t, 4> offsets{};
    if (encoding == TTextEncoding::Windows1252) {
        for (std::size_t k = 0; k < 4; ++k) {
            offsets[k] = static_cast<std::size_t>(
                std::clamp<std::int64_t>(chars[k], 0, static_cast<std::int64_t>(text.size())));
        }
        return offsets;
    }
    // All four found in one walk over the characters, up to the furthest: 0 for none or
    // less, the end beyond the last.
    const std::int64_t furthest = std::max({chars[0], chars[1], chars[2], chars[3]});
    if (furthest <= 0 || text.empty()) return offsets;
    const TClusterTables& tables = ClusterTables();
    const std::size_t n = text.size();
#ifdef __SSE2__
    if (kHasByteLookUps && furthest <= static_cast<std::int64_t>(kLeadsReach) &&
        CharOffsetsByLeads(text, chars, furthest, tables, offsets)) {
        return offsets;
    }
    if (!kHasByteLookUps && IsAsciiUpTo(text, furthest)) {
#else
    if (IsAsciiUpTo(text, furthest)) {
#endif
        // Up to the furthest position, characters are bytes.
        for (std::size_t k = 0; k < 4; ++k) {
            offsets[k] = static_cast<std::size_t>(
                std::clamp<std::int64_t>(chars[k], 0, static_cast<std::int64_t>(n)));
        }
        return offsets;
    }
    // Walks on from `i` (with `passed` characters before it) up to character `last`.
    const auto walk = [&](std::size_t i, std::int64_t passed, std::int64_t last, auto&& note) {
        // A free code point is a character by itself where a free one follows it.
        std::size_t length = i < n ? tables.FreeLength(text, i) : 0;
        while (i < n && passed < last) {
            std::size_t end = i + length;
            if (length == 0 || (end < n && (length = tables.FreeLength(text, end)) == 0)) {
                end = Utf8ClusterEndByRules(text, i);
                length = end < n ? tables.FreeLength(text, end) : 0;
            }
            note(++passed, end);
            i = end;
        }
        return passed;
    };
    // A few characters (as most often): where each ends noted, stepped over by their first
    // bytes first, and the positions looked up, in whatever order they come.
    constexpr std::int64_t kFew = 8;
    if (furthest <= kFew) {
        std::array<std::size_t, kFew + 1> ends{};
        const auto note = [&ends](std::int64_t c, std::size_t end) {
            ends[static_cast<std::size_t>(c)] = end;
        };
        std::int64_t passed = 0;
        const std::size_t i = tables.StepFree(text, 0, furthest, passed, note);
        if (passed < furthest) passed = walk(i, passed, furthest, note);
        for (std::size_t k = 0; k < 4; ++k) {
            offsets[k] = chars[k] <= 0       ? 0
                         : chars[k] > passed ? n
                                             : ends[static_cast<std::size_t>(chars[k])];
        }
        return offsets;
    }
    // Far positions: each noted as the walk passes it, those beyond the last the end.
    for (std::size_t k = 0; k < 4; ++k) offsets[k] = chars[k] <= 0 ? 0 : n;
    walk(0, 0, furthest, [&](std::int64_t c, std::size_t end) {
        for (std::size_t k = 0; k < 4; ++k) {
            if (chars[k] == c) offsets[k] = end;
        }
    });
    return offsets;
}

// ---- Letter case ----

namespace {

/// Flips bit 0x20 of every byte from `first` to `last`, eight bytes at a time: the letters
/// a-z and A-Z differ only in that bit. Returns whether a byte beyond ASCII was met.
bool AppendCaseFlipped(std::string_view s, char first, char last, TTextSink& out) {
    const std::uint64_t belowFirst = kOnes * static_cast<std::uint64_t>(0x80 - first);
    const std::uint64_t belowAfterLast = kOnes * static_cast<std::uint64_t>(0x80 - last - 1);
    // One word of eight bytes from `from` to `to`: the high bit of each byte marks a byte from
    // `first` to `last` (an ASCII byte), and bit 0x20 of those bytes is flipped.
    std::uint64_t high = 0;  // the high bits of every word
    auto flipWord = [&](const char* from, char* to) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        high |= word;
        const std::uint64_t low7 = word & ~kHigh;
        const std::uint64_t inRange =
            (low7 + belowFirst) & ~(low7 + belowAfterLast) & ~word & kHigh;
        word ^= inRange >> 2;
        std::memcpy(to, &word, 8);
    };
    char* const p = out.Extend(s.size());
    const char* const from = s.data();
    const std::size_t n = s.size();
    // The last, partial block is done as a whole block ending at the text's end: it overlaps
    // the block before it, but reads only the untouched source, so it writes the same bytes.
#ifdef __SSE2__
    if (n >= 16) {
        // Signed comparison leaves the bytes from 128 up out by itself.
        const __m128i afterFirst = _mm_set1_epi8(static_cast<char>(first - 1));
        const __m128i beforeLast = _mm_set1_epi8(static_cast<char>(last + 1));
        const __m128i flip = _mm_set1_epi8(0x20);
        __m128i highBytes = _mm_setzero_si128();
        auto flipBlock = [&](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            highBytes = _mm_or_si128(highBytes, bytes);
            const __m128i inRange =
                _mm_and_si128(_mm_cmpgt_epi8(bytes, afterFirst), _mm_cmplt_epi8(bytes, beforeLast));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + at),
                             _mm_xor_si128(bytes, _mm_and_si128(inRange, flip)));
        };
        for (std::size_t at = 0; at + 16 <= n; at += 16) flipBlock(at);
        if (n % 16 != 0) flipBlock(n - 16);
        return _mm_movemask_epi8(highBytes) != 0;
    }
#endif
    if (n >= 8) {
        for (std::size_t at = 0; at + 8 <= n; at += 8) flipWord(from + at, p + at);
        if (n % 8 != 0) flipWord(from + n - 8, p + n - 8);
        return (high & kHigh) != 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char c = from[i];
        high |= static_cast<unsigned char>(c);
        p[i] = (c >= first && c <= last) ? static_cast<char>(c ^ 0x20) : c;
    }
    return (high & 0x80) != 0;
}

enum class TMapping : std::uint8_t { Upper, Lower, Title };

/// ICU's case mappers of the root locale, opened once: one for upper and lower case, one
/// that puts a whole text in title case as one word, from its very first code point on.
class TCaseMaps {
  public:
    TCaseMaps() {
        UErrorCode error = U_ZERO_ERROR;
        plain_ = ucasemap_open("", 0, &error);
        error = U_ZERO_ERROR;
        title_ =
            ucasemap_open("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT, &error);
    }
    ~TCaseMaps() {
        ucasemap_close(plain_);
        ucasemap_close(title_);
    }
    TCaseMaps(const TCaseMaps&) = delete;
    TCaseMaps& operator=(const TCaseMaps&) = delete;

    /// The mapping of `s` into `out`, `room` bytes long; its length, or the room it needs.
    std::int32_t Map(TMapping mapping, std::string_view s, char* out, std::int32_t room,
                     UErrorCode& error) const {
        const auto length = static_cast<std::int32_t>(s.size());
        switch (mapping) {
            case TMapping::Upper:
                return ucasemap_utf8ToUpper(plain_, out, room, s.data(), length, &error);
            case TMapping::Lower:
                return ucasemap_utf8ToLower(plain_, out, room, s.data(), length, &error);
            case TMapping::Title:
                return ucasemap_utf8ToTitle(title_, out, room, s.data(), length, &error);
        }
        return 0;
    }

  private:
    UCaseMap* plain_ = nullptr;
    UCaseMap* title_ = nullptr;
};

const TCaseMaps& CaseMaps() {
    static const TCaseMaps maps;
    return maps;
}

// ICU counts in 32 bits: longer texts go in pieces, cut between code points. Only a capital
// sigma right at a cut may then take the wrong form.
constexpr std::size_t kMaxPiece = std::size_t{1} << 24;

/// `s` mapped by ICU into `out`; ICU keeps stray bytes as they are. Title case applies to
/// the first piece only, the rest goes in lower case.
void AppendMappedByIcu(std::string_view s, TMapping mapping, TTextSink& out) {
    while (!s.empty()) {
        std::size_t piece = s.size();
        if (piece > kMaxPiece) {
            piece = kMaxPiece;
            while (piece > kMaxPiece - 4 && (Byte(s, piece) & 0xC0) == 0x80) --piece;
        }
        const std::string_view part = s.substr(0, piece);
        const std::size_t start = out.Size();
        // Full mappings may make a text longer: three times covers nearly every text, and
        // ICU tells the room it needs otherwise.
        auto room = static_cast<std::int32_t>(part.size() * 3 + 16);
        for (;;) {
            UErrorCode error = U_ZERO_ERROR;
            char* p = out.Extend(static_cast<std::size_t>(room));
            const std::int32_t length = CaseMaps().Map(mapping, part, p, room, error);
            if (error == U_BUFFER_OVERFLOW_ERROR && length > room) {
                out.Truncate(start);
                room = length;
                continue;
            }
            if (U_FAILURE(error)) {
                out.Truncate(start);
                out.Append(part);  // nothing ICU could map changes
            } else {
                out.Truncate(start + static_cast<std::size_t>(length));
            }
            break;
        }
        s.remove_prefix(piece);
        if (mapping == TMapping::Title) mapping = TMapping::Lower;
    }
}

/// Where the first byte from 128 up stands, from byte `i` on; the size when none does.
std::size_t AsciiEnd(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i))));
        if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    while (i < n && Byte(s, i) < 0x80) ++i;
    return i;
}

/// Upper or lower case: stretches of ASCII sixteen bytes at a time, the others by ICU. The
/// root locale's upper case looks at no neighbour, nor does its lower case but for a
/// capital sigma, whose form depends on the letters around it: a text with one goes whole.
void AppendMapped(std::string_view s, TMapping mapping, TTextSink& out) {
    const char first = mapping == TMapping::Upper ? 'a' : 'A';
    const char last = mapping == TMapping::Upper ? 'z' : 'Z';
    // Most rows are ASCII: flipped in one pass, which also tells whether they are.
    const std::size_t start = out.Size();
    if (!AppendCaseFlipped(s, first, last, out)) return;
    out.Truncate(start);
    constexpr std::string_view kCapitalSigma = "\xCE\xA3";
    if (mapping == TMapping::Lower && s.find(kCapitalSigma) != std::string_view::npos) {
        AppendMappedByIcu(s, mapping, out);
        return;
    }
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const std::size_t ascii = AsciiEnd(s, i);
        if (ascii > i) AppendCaseFlipped(s.substr(i, ascii - i), first, last, out);
        std::size_t end = ascii;
        while (end < n && Byte(s, end) >= 0x80) ++end;
        if (end > ascii) AppendMappedByIcu(s.substr(ascii, end - ascii), mapping, out);
        i = end;
    }
}

}  // namespace

void AppendAsciiUpper(std::string_view s, TTextSink& out) { AppendCaseFlipped(s, 'a', 'z', out); }

void AppendAsciiLower(std::string_view s, TTextSink& out) { AppendCaseFlipped(s, 'A', 'Z', out); }

void AppendUtf8Upper(std::string_view s, TTextSink& out) { AppendMapped(s, TMapping::Upper, out); }

void AppendUtf8Lower(std::string_view s, TTextSink& out) { AppendMapped(s, TMapping::Lower, out); }

void AppendUtf8Title(std::string_view s, TTextSink& out) {
    if (s.empty()) return;
    constexpr std::string_view kCapitalSigma = "\xCE\xA3";
    if (Utf8ClusterEnd(s, 0) == 1 && Byte(s, 0) < 0x80 &&
        s.find(kCapitalSigma) == std::string_view::npos) {
        // An ASCII letter alone, and no neighbour that the rest's lower case looks at.
        AppendAsciiUpper(s.substr(0, 1), out);
        AppendMapped(s.substr(1), TMapping::Lower, out);
        return;
    }
    // The title case of a character is that of its first code point, the marks after it in
    // lower case: ICU does exactly that to a text taken as one word from its first code point.
    AppendMappedByIcu(s, TMapping::Title, out);
}

}  // namespace stravo
