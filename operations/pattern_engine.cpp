#include "operations/pattern_engine.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "document/file_encoding.h"
#include "document/text_encoding.h"
#include "operations/text_primitives.h"

namespace stravo {

namespace {

// \C, one byte whatever the character, would split characters: refused.
constexpr std::uint32_t kCompileOptions =
    PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
constexpr std::uint32_t kSubstituteOptions = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_EXTENDED |
                                             PCRE2_SUBSTITUTE_UNSET_EMPTY |
                                             PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
// The work the engine may spend on a row (its match limit). A row is matched within the
// first limit; only when that is not enough within the next, and so on up to the last, which
// ends runaway backtracking (a nested quantifier on a row that almost matches) after a
// fraction of a second. The work beyond the first limit comes from a budget that grows with
// the bytes matched: work in step with the rows' length always fits, while a pattern that
// needs far more on every row (`(a|aa)+$` on rows of «a») soon fails instead of taking
// hours. Without JIT, whose units of work are smaller, a row starts from the second limit.
constexpr std::array<std::uint32_t, 5> kMatchLimits = {1'000, 10'000, 100'000, 1'000'000,
                                                       10'000'000};
constexpr std::int64_t kExtraWorkAtStart = 100'000'000;
constexpr std::int64_t kExtraWorkPerByte = 100;
constexpr std::uint32_t kDepthLimit = 10'000'000;
constexpr std::uint32_t kHeapLimitKiB = 256 * 1024;
constexpr std::size_t kJitStackFirst = std::size_t{32} << 10;
constexpr std::size_t kJitStackMost = std::size_t{64} << 20;

std::string EngineMessage(int code) {
    std::array<PCRE2_UCHAR, 256> text{};
    if (pcre2_get_error_message(code, text.data(), text.size()) < 0) return "unknown error";
    return reinterpret_cast<const char*>(text.data());
}

/// The characters of UTF-8 `text` before byte `offset`, where the engine places an error.
std::size_t CharsBefore(std::string_view text, std::size_t offset) {
    return Utf8CodePointCount(text.substr(0, std::min(offset, text.size())));
}

/// Windows-1252 text as UTF-8, into `out`.
void ToUtf8(std::string_view text, std::string& out) {
    out.resize(MaxConvertedSize(text.size(), TTextEncoding::Utf8));
    out.resize(Windows1252ToUtf8(text, out.data()));
}

/// The pattern's text as UTF-8, the form the engine takes.
std::string EngineText(std::string_view text, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) return std::string(text);
    std::string utf8;
    ToUtf8(text, utf8);
    return utf8;
}

/// `$&` (the whole match) in the form the engine knows, `$0`; of the same length, so that
/// the engine's offsets stay those of the text as typed.
std::string WithWholeMatchAsZero(std::string text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;  // an escaped character stands for itself
        } else if (text[i] == '$') {
            if (text[i + 1] == '&') text[i + 1] = '0';
            ++i;  // "$$" is one dollar sign
        }
    }
    return text;
}

struct TCodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using TCode = std::unique_ptr<pcre2_code, TCodeFree>;

/// Compiles UTF-8 `pattern`; TPatternError where it does not.
TCode Compile(const std::string& pattern, std::uint32_t options) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    TCode compiled(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                 options, &code, &offset, nullptr));
    if (!compiled) {
        if (code == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
        throw TPatternError(TPatternField::Pattern, EngineMessage(code),
                            CharsBefore(pattern, offset));
    }
    // Without JIT (a processor it lacks) the interpreter matches, more slowly.
    pcre2_jit_compile(compiled.get(), PCRE2_JIT_COMPLETE);
    return compiled;
}

bool IsJitCompiled(const pcre2_code* code) {
    std::size_t jitSize = 0;
    return pcre2_pattern_info(code, PCRE2_INFO_JITSIZE, &jitSize) == 0 && jitSize != 0;
}

/// A pattern with the groups of `code`, numbered and named alike, that matches the empty
/// text with every group set: a replacement that works with it works with every match.
std::string SameGroupsPattern(const pcre2_code* code) {
    std::uint32_t groups = 0;
    std::uint32_t names = 0;
    std::uint32_t entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &names);
    pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
    std::vector<std::string> nameOf(std::size_t{groups} + 1);
    for (std::uint32_t i = 0; i < names; ++i) {
        const PCRE2_SPTR entry = table + std::size_t{i} * entrySize;
        const std::uint32_t group = std::uint32_t{entry[0]} << 8 | entry[1];
        if (group <= groups) nameOf[group] = reinterpret_cast<const char*>(entry + 2);
    }
    std::string pattern = "(?J)";  // a name may stand for several groups
    for (std::uint32_t g = 1; g <= groups; ++g) {
        pattern += nameOf[g].empty() ? "()" : "(?<" + nameOf[g] + ">)";
    }
    return pattern;
}

}  // namespace

TPatternError::TPatternError(TPatternField field, const std::string& reason, std::size_t at)
    : TPatternFailure(
          reason +
          (field == TPatternField::Replacement && reason.find("replacement") == std::string::npos
               ? " in the replacement"
               : "") +
          " at " + std::to_string(at)),
      field_(field) {}

TPatternRowError::TPatternRowError(std::uint32_t index, const std::string& reason)
    : TPatternFailure("row " + std::to_string(std::uint64_t{index} + 1) + ": " + reason),
      index_(index) {}

class TCompiledPattern {
  public:
    TCompiledPattern(std::string_view pattern, const std::string* replacement,
                     TLetterCase letterCase, TTextEncoding encoding)
        : code_(
              Compile(EngineText(pattern, encoding),
                      kCompileOptions | (letterCase == TLetterCase::Ignore ? PCRE2_CASELESS : 0))),
          windows1252_(encoding == TTextEncoding::Windows1252),
          required_(RequiredByteOf(code_.get())) {
        if (replacement != nullptr) {
            replacement_ = WithWholeMatchAsZero(EngineText(*replacement, encoding));
            CheckReplacement();
        }
    }

    const pcre2_code* Code() const { return code_.get(); }
    const std::string& Replacement() const { return replacement_; }
    bool Windows1252() const { return windows1252_; }
    int RequiredByte() const { return required_; }

  private:
    /// A byte every match holds, or -1. The engine does not say whether it stands for its
    /// other cases too, so only ASCII bytes without any (no letter has its case ignored as
    /// another character might) are taken; those are the same bytes in Windows-1252 rows.
    static int RequiredByteOf(const pcre2_code* code) {
        std::uint32_t hasRequired = 0;
        std::uint32_t required = 0;
        pcre2_pattern_info(code, PCRE2_INFO_LASTCODETYPE, &hasRequired);
        pcre2_pattern_info(code, PCRE2_INFO_LASTCODEUNIT, &required);
        const bool letter = (required | 0x20) >= 'a' && (required | 0x20) <= 'z';
        return hasRequired == 1 && required < 0x80 && !letter ? static_cast<int>(required) : -1;
    }

    /// Throws TPatternError for a replacement that names a group the pattern lacks or is
    /// otherwise wrong, whether or not any row matches.
    void CheckReplacement() const {
        const TCode groups = Compile(SameGroupsPattern(code_.get()), kCompileOptions);
        std::array<char, 64> out{};
        PCRE2_SIZE length = out.size();
        const int result =
            pcre2_substitute(groups.get(), reinterpret_cast<PCRE2_SPTR>(""), 0, 0,
                             kSubstituteOptions & ~PCRE2_SUBSTITUTE_GLOBAL, nullptr, nullptr,
                             reinterpret_cast<PCRE2_SPTR>(replacement_.data()), replacement_.size(),
                             reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (result >= 0 || result == PCRE2_ERROR_NOMEMORY) return;  // fine, only longer
        const std::size_t at = length == PCRE2_UNSET ? replacement_.size() : length;
        throw TPatternError(TPatternField::Replacement, EngineMessage(result),
                            CharsBefore(replacement_, at));
    }

    TCode code_;
    std::string replacement_;
    bool windows1252_;
    int required_;
};

TPattern::TPattern(std::string_view pattern, TLetterCase letterCase, TTextEncoding encoding)
    : compiled_(std::make_shared<TCompiledPattern>(pattern, nullptr, letterCase, encoding)) {}

int TPattern::RequiredByte() const { return compiled_->RequiredByte(); }

TPattern::TPattern(std::string_view pattern, std::string_view replacement, TLetterCase letterCase,
                   TTextEncoding encoding) {
    const std::string replacementText(replacement);
    compiled_ = std::make_shared<TCompiledPattern>(pattern, &replacementText, letterCase, encoding);
}

struct TPatternMatcher::TState {
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    // Windows-1252: the row and the result as UTF-8.
    std::string subject;
    TStringSink result;

    ~TState() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
    }
};

TPatternMatcher::TPatternMatcher(const TPattern& pattern)
    : compiled_(pattern.compiled_), state_(std::make_unique<TState>()) {
    state_->data = pcre2_match_data_create_from_pattern(compiled_->Code(), nullptr);
    state_->context = pcre2_match_context_create(nullptr);
    state_->stack = pcre2_jit_stack_create(kJitStackFirst, kJitStackMost, nullptr);
    if (state_->data == nullptr || state_->context == nullptr || state_->stack == nullptr) {
        throw std::bad_alloc();
    }
    firstLimit_ = IsJitCompiled(compiled_->Code()) ? 0 : 1;
    pcre2_set_match_limit(state_->context, kMatchLimits[firstLimit_]);
    pcre2_set_depth_limit(state_->context, kDepthLimit);
    pcre2_set_heap_limit(state_->context, kHeapLimitKiB);
    pcre2_jit_stack_assign(state_->context, nullptr, state_->stack);

    // A pattern anchored to the start that cannot match the empty text, with the bytes that
    // may start a match known: rows whose first byte is none of them cannot match.
    const pcre2_code* code = compiled_->Code();
    std::uint32_t options = 0;
    std::uint32_t matchesEmpty = 1;
    const std::uint8_t* bitmap = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &options);
    pcre2_pattern_info(code, PCRE2_INFO_MATCHEMPTY, &matchesEmpty);
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTBITMAP, &bitmap);
    if ((options & PCRE2_ANCHORED) != 0 && matchesEmpty == 0 && bitmap != nullptr) {
        anchoredFirst_ = true;
        for (unsigned byte = 0; byte < 256; ++byte) {
            // A Windows-1252 byte beyond ASCII is another byte in the UTF-8 that is matched.
            firstBytes_[byte] = (bitmap[byte / 8] >> (byte % 8) & 1) != 0 ||
                                (compiled_->Windows1252() && byte >= 0x80);
        }
    }
    required_ = compiled_->RequiredByte();
}

TPatternMatcher::~TPatternMatcher() = default;

namespace {

[[noreturn]] void FailOnRow(int code, std::uint32_t index) {
    switch (code) {
        case PCRE2_ERROR_NOMEMORY:
            throw std::bad_alloc();
        case PCRE2_ERROR_MATCHLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
        case PCRE2_ERROR_JIT_STACKLIMIT:
            throw TPatternRowError(index, "the pattern needs more than the engine allows (" +
                                              EngineMessage(code) + ")");
        default:
            throw TPatternRowError(index,
                                   "the pattern cannot be used here (" + EngineMessage(code) + ")");
    }
}

}  // namespace

template <class TAttempt>
int TPatternMatcher::WithinLimits(std::string_view row, std::uint32_t index, TAttempt&& attempt) {
    bytesMatched_ += static_cast<std::int64_t>(row.size());
    pcre2_match_context* context = state_->context;
    for (std::size_t limit = firstLimit_;; ++limit) {
        const int result = attempt();
        if (result != PCRE2_ERROR_MATCHLIMIT || limit + 1 == kMatchLimits.size()) {
            if (limit != firstLimit_) pcre2_set_match_limit(context, kMatchLimits[firstLimit_]);
            return result;
        }
        const std::uint32_t more = kMatchLimits[limit + 1];
        extraWork_ += more;
        if (extraWork_ > kExtraWorkAtStart + kExtraWorkPerByte * bytesMatched_) {
            pcre2_set_match_limit(context, kMatchLimits[firstLimit_]);
            throw TPatternRowError(index, "the pattern needs too much work on too many rows");
        }
        pcre2_set_match_limit(context, more);
    }
}

bool TPatternMatcher::MatchesAnywhere(std::string_view row, std::uint32_t index) {
    if (compiled_->Windows1252() && !IsAscii(row)) {
        ToUtf8(row, state_->subject);
        row = state_->subject;
    }
    const int result = WithinLimits(row, index, [&] {
        return pcre2_match(compiled_->Code(), reinterpret_cast<PCRE2_SPTR>(row.data()), row.size(),
                           0, 0, state_->data, state_->context);
    });
    if (result >= 0) return true;
    if (result == PCRE2_ERROR_NOMATCH) return false;
    FailOnRow(result, index);
}

namespace {

/// Runs the substitution into `out` after what it holds, each try through `within` (the
/// matcher's limits); gives the bytes written.
template <class TWithin>
std::size_t Substitute(const pcre2_code* code, std::string_view row, const std::string& replacement,
                       pcre2_match_data* data, pcre2_match_context* context, TTextSink& out,
                       std::uint32_t index, TWithin&& within) {
    const std::size_t start = out.Size();
    PCRE2_SIZE room = row.size() + row.size() / 2 + 64;
    for (;;) {
        char* at = out.Extend(room);
        PCRE2_SIZE length = room;
        const int result = within([&] {
            length = room;
            return pcre2_substitute(
                code, reinterpret_cast<PCRE2_SPTR>(row.data()), row.size(), 0, kSubstituteOptions,
                data, context, reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
                reinterpret_cast<PCRE2_UCHAR*>(at), &length);
        });
        out.Truncate(start);
        if (result >= 0) {
            if (length > kMaxTextBytes) {
                throw TTextTooLarge("the result is larger than a line may be");
            }
            out.Extend(length);
            return length;
        }
        if (result != PCRE2_ERROR_NOMEMORY || length == PCRE2_UNSET) FailOnRow(result, index);
        // Too small: `length` is what it takes, the closing zero included.
        if (length > kMaxTextBytes) throw TTextTooLarge("the result is larger than a line may be");
        room = length;
    }
}

/// A result in UTF-8 from Windows-1252 rows, back in Windows-1252. Upper case may have given
/// a letter that has no capital in the code page one it lacks; there the letter stays.
void AppendAsWindows1252(std::string_view utf8, std::uint32_t index, TTextSink& out) {
    std::string mended;
    if (!FitsWindows1252(utf8)) {
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t length = Utf8CharLength(utf8.data() + i, utf8.size() - i);
            AppendUtf8(Windows1252LetterOfCapital(Utf8CharAt(utf8.data() + i, length)), mended);
            i += length;
        }
        if (!FitsWindows1252(mended)) {
            throw TPatternRowError(index, "the result holds a character that Windows-1252 lacks");
        }
        utf8 = mended;
    }
    const std::size_t start = out.Size();
    char* at = out.Extend(utf8.size());
    out.Truncate(start + Utf8ToWindows1252(utf8, at));
}

}  // namespace

void TPatternMatcher::Replace(std::string_view row, std::uint32_t index, TTextSink& out) {
    const std::string& replacement = compiled_->Replacement();
    const auto within = [&](auto&& attempt) { return WithinLimits(row, index, attempt); };
    if (!compiled_->Windows1252()) {
        Substitute(compiled_->Code(), row, replacement, state_->data, state_->context, out, index,
                   within);
        return;
    }
    // ASCII reads the same in both encodings; anything else is matched on its characters.
    const bool ascii = IsAscii(row);
    if (!ascii) {
        ToUtf8(row, state_->subject);
        row = state_->subject;
    }
    TTextSink& result = state_->result;
    result.Truncate(0);
    Substitute(compiled_->Code(), row, replacement, state_->data, state_->context, result, index,
               within);
    const std::string_view text = result.Text();
    if (ascii && IsAscii(text)) {
        out.Append(text);
        return;
    }
    AppendAsWindows1252(text, index, out);
}

}  // namespace stravo
