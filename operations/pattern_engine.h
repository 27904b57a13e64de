#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "document/text_encoding.h"
#include "document/text_sink.h"

namespace stravo {

// Regular expressions, PCRE2's syntax: a pattern is compiled once per command, and each
// thread that matches rows has a matcher of its own. In UTF-8 the pattern and the rows are
// UTF-8 with Unicode's properties, and a stray byte never stops a match and stays as it is;
// in Windows-1252 a row is matched on its characters and the result is Windows-1252 again.

/// Whether matching heeds letter case.
enum class TLetterCase : std::uint8_t { Ignore, Match };

/// The text of a command that a pattern error lies in.
enum class TPatternField : std::uint8_t { Pattern, Replacement };

/// Any failure of a pattern command; the command has changed nothing.
class TPatternFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A pattern or replacement that cannot be used, with the engine's reason and the character
/// (counting from 0) where it was found: "missing closing parenthesis at 5".
class TPatternError : public TPatternFailure {
  public:
    TPatternError(TPatternField field, const std::string& reason, std::size_t at);
    TPatternField Field() const { return field_; }

  private:
    TPatternField field_;
};

/// A row on which the pattern needed more than the engine's limits allow, or whose result
/// Windows-1252 cannot hold.
class TPatternRowError : public TPatternFailure {
  public:
    TPatternRowError(std::uint32_t index, const std::string& reason);
    /// The row, counting from 0.
    std::uint32_t Index() const { return index_; }

  private:
    std::uint32_t index_;
};

class TCompiledPattern;

/// A pattern (and, for a replacement, its replacement text) compiled once for many rows;
/// shared by the matchers of all threads. The texts are bytes of `encoding`.
class TPattern {
  public:
    /// Throws TPatternError for a pattern that does not compile.
    TPattern(std::string_view pattern, TLetterCase letterCase, TTextEncoding encoding);
    /// As above, with a replacement: `$1`...`$99`, `${name}`, `$0` or `$&`, `$$`, and `\U`,
    /// `\L`, `\E` for the case of what follows. Throws TPatternError for either text.
    TPattern(std::string_view pattern, std::string_view replacement, TLetterCase letterCase,
             TTextEncoding encoding);
    /// An ASCII byte that every match holds, the same in either encoding, or -1.
    int RequiredByte() const;

  private:
    friend class TPatternMatcher;
    std::shared_ptr<const TCompiledPattern> compiled_;
};

/// One thread's matching of a TPattern: its own match data, limits and JIT stack.
class TPatternMatcher {
  public:
    explicit TPatternMatcher(const TPattern& pattern);
    ~TPatternMatcher();
    TPatternMatcher(const TPatternMatcher&) = delete;
    TPatternMatcher& operator=(const TPatternMatcher&) = delete;

    /// Whether the pattern matches anywhere in `row`, the text of row `index`. Throws
    /// TPatternRowError where a limit is reached.
    bool Matches(std::string_view row, std::uint32_t index) {
        return MayMatch(row) && MatchesAnywhere(row, index);
    }
    /// An ASCII byte that every match holds, the same in either encoding, or -1.
    int RequiredByte() const { return required_; }
    /// False where the row's first byte cannot start a pattern that is anchored to the start:
    /// a test of one byte, with no call, for sifting many rows before Matches.
    bool MayStart(std::string_view row) const {
        return !anchoredFirst_ || (!row.empty() && firstBytes_[static_cast<unsigned char>(row[0])]);
    }
    /// Writes `row` with every match replaced into `out`. Throws TPatternRowError where a
    /// limit is reached or the result does not fit the encoding, TTextTooLarge for a result
    /// larger than any line may be.
    void Replace(std::string_view row, std::uint32_t index, TTextSink& out);

  private:
    struct TState;
    /// False where the row's first byte cannot start a pattern that is anchored to the start
    /// (most rows, for «^[0-9]+,»), or where the row lacks a byte that every match holds (the
    /// comma of «^[0-9]+,»): many rows are told apart without the engine.
    bool MayMatch(std::string_view row) const {
        return MayStart(row) &&
               (required_ < 0 || std::memchr(row.data(), required_, row.size()) != nullptr);
    }
    bool MatchesAnywhere(std::string_view row, std::uint32_t index);
    /// The result of `attempt` on `row`, tried again with a larger match limit while the work
    /// budget allows; throws TPatternRowError when it does not.
    template <class TAttempt>
    int WithinLimits(std::string_view row, std::uint32_t index, TAttempt&& attempt);

    std::shared_ptr<const TCompiledPattern> compiled_;
    std::unique_ptr<TState> state_;
    std::size_t firstLimit_ = 0;
    // The work beyond the first limit so far, and the bytes of the rows matched.
    std::int64_t extraWork_ = 0;
    std::int64_t bytesMatched_ = 0;
    bool anchoredFirst_ = false;
    std::array<bool, 256> firstBytes_{};
    int required_ = -1;  // an ASCII byte every match holds, or -1
};

}  // namespace stravo
