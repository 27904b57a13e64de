/*
 * Converts recipes between text and a list of command calls, and runs those calls on a list of
 * lines. Reading goes from ReadRecipeFile through ParseRecipe to TRecipeReader, which splits each
 * line into words, looks the command up and checks its arguments, so a fault is reported with file
 * and line before anything runs. Writing goes through FormatRecipe and FormatRecipeArgument, whose
 * quoting has to stay the inverse of SplitWords and ReadQuoted. RunRecipe follows the command
 * pointers without testing them, so each call must hold one that is not null.
 */
#include "operations/recipe.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "document/posix_file.h"
#include "document/safe_replace.h"
#include "operations/command_words.h"

namespace stravo {
namespace {

// ReadVersion compares the whole first word with this and FormatRecipe writes it, so changing it
// makes recipes already saved unreadable.
constexpr std::string_view kMagic = "stravo-recipe";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// A line that cannot be split into words; the message says why.
struct TSyntaxError {
    // It carries no position: Words adds the file, line and command, and ReadFirstLine drops it
    // for a message of its own, so it never leaves the reader.
    std::string message;
};

/// The text of a quoted word from just after its opening quote; `at` ends past the closing
/// one.
std::string ReadQuoted(std::string_view line, std::size_t& at) {
    std::string word;
    while (at < line.size()) {
        const char c = line[at++];
        if (c == '"') return word;
        if (c != '\\') {
            word += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the line is reported as an
        // unclosed quote.
        if (at == line.size()) break;
        const char e = line[at++];
        if (e == '"' || e == '\\') {
            word += e;
        } else if (e == 't') {
            word += '\t';
        } else if (e == 'x') {
            // Each digit is tested against the end of the line before it is read, so a cut-off \x4
            // gives -1 and the error below, not a read past the end.
            const int high = at < line.size() ? HexValue(line[at]) : -1;
            const int low = at + 1 < line.size() ? HexValue(line[at + 1]) : -1;
            if (high < 0 || low < 0) {
                throw TSyntaxError{"\\x takes two hexadecimal digits"};
            }
            // \x4A gives 4 * 16 + 10 = 74. The byte is taken as it is, even a zero or part of a
            // character, which lets arguments hold text that is no valid UTF-8.
            word += static_cast<char>(high * 16 + low);
            at += 2;
        } else {
            throw TSyntaxError{std::string("unknown escape \\") + e +
                               " (a backslash is written \\\\)"};
        }
    }
    throw TSyntaxError{"a quote is not closed"};
}

/// The words of one line: bare runs of non-blanks, or quoted texts.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at == line.size()) return words;
        if (line[at] == '"') {
            ++at;
            // A quoted word is kept even when it is empty; writing "" is the one way to give an
            // empty argument.
            words.push_back(ReadQuoted(line, at));
            // Without this test "a"b would silently become two words, a and b.
            if (at < line.size() && !IsBlank(line[at])) {
                throw TSyntaxError{"a quoted argument must be followed by a space"};
            }
            continue;
        }
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) {
            if (line[at] == '"') {
                throw TSyntaxError{"a quote inside an argument (quote the whole argument)"};
            }
            ++at;
        }
        words.emplace_back(line.substr(start, at - start));
    }
}

/// The version a first line names, or none when it is no recipe's first line.
std::optional<int> ReadVersion(const std::vector<std::string>& words) {
    // The name and the number must be the only words; an empty list, as left by a line that could
    // not be split, is refused here too.
    if (words.size() != 2 || words[0] != kMagic) return std::nullopt;
    int version = 0;
    const std::string& digits = words[1];
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), version);
    // The number must fill the word and fit an int: 1x, 0 and a number too large for int all give
    // none, so they are reported as no recipe and not as a newer version.
    if (error != std::errc() || end != digits.data() + digits.size() || version < 1) {
        return std::nullopt;
    }
    return version;
}

// An empty result stands for auto, so a wrong word cannot be told by the result and is thrown;
// ReadSetting adds the file and line to that error.
std::optional<TTextEncoding> EncodingSetting(const std::string& word) {
    if (word == "auto") return std::nullopt;
    if (word == "utf-8") return TTextEncoding::Utf8;
    if (word == "windows-1252") return TTextEncoding::Windows1252;
    throw TCommandArgumentError("ENCODING is utf-8, windows-1252 or auto, not '" + word + "'");
}

std::optional<TLineEnd> LineEndSetting(const std::string& word) {
    if (word == "keep") return std::nullopt;
    if (word == "crlf") return TLineEnd::CrLf;
    if (word == "lf") return TLineEnd::Lf;
    if (word == "cr") return TLineEnd::Cr;
    throw TCommandArgumentError("LINE-END is crlf, lf, cr or keep, not '" + word + "'");
}

// These words must stay among those LineEndSetting accepts, or a written recipe would not read
// back.
std::string_view LineEndWord(TLineEnd lineEnd) {
    switch (lineEnd) {
        case TLineEnd::Lf:
            return "lf";
        case TLineEnd::Cr:
            return "cr";
        case TLineEnd::CrLf:
            break;
    }
    return "crlf";
}

std::string ArgumentNames(const TCommand& command) {
    std::string names;
    for (const std::string_view name : command.arguments) {
        names += names.empty() ? "" : " ";
        names += name;
    }
    return names;
}

/// Reads the recipe's lines into `recipe`; throws TRecipeError naming the line.
class TRecipeReader {
  public:
    explicit TRecipeReader(std::string_view fileName) : fileName_(fileName) {}

    TRecipe Read(std::string_view text) {
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // an editor's BOM
        bool first = true;
        // The test of first lets an empty text through once, so that it fails as a missing first
        // line and does not pass as a recipe without commands.
        while (!text.empty() || first) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // The line feed goes with its line, so one at the very end of the text starts no
            // further line; a last line without one is still read.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            // Files with CR LF line ends would otherwise carry the CR into the last word of each
            // line.
            if (line.ends_with('\r')) line.remove_suffix(1);
            ++lineNumber_;
            if (first) {
                ReadFirstLine(line);
                first = false;
            } else {
                ReadLine(line);
            }
        }
        // A member is not moved from on return unless told to, and the move leaves the reader
        // spent: one reader reads one text.
        return std::move(recipe_);
    }

  private:
    [[noreturn]] void Fail(std::string_view command, const std::string& problem) const {
        std::string message = std::string(fileName_) + ":" + std::to_string(lineNumber_) + ": ";
        if (!command.empty()) message += std::string(command) + ": ";
        throw TRecipeError(message + problem);
    }

    std::vector<std::string> Words(std::string_view line) const {
        try {
            return SplitWords(line);
        } catch (const TSyntaxError& e) {
            // The command's name, where the line has one, leads the message.
            std::size_t at = 0;
            while (at < line.size() && IsBlank(line[at])) ++at;
            // The name also ends at a quote, so sort"x is reported under sort.
            std::size_t end = at;
            while (end < line.size() && !IsBlank(line[end]) && line[end] != '"') ++end;
            Fail(line.substr(at, end - at), e.message);
        }
    }

    void ReadFirstLine(std::string_view line) const {
        std::vector<std::string> words;
        try {
            // When this throws, words stays empty and the check below gives the same message as
            // for any other wrong first line.
            words = SplitWords(line);
        } catch (const TSyntaxError&) {
        }
        const std::optional<int> version = ReadVersion(words);
        if (!version) {
            Fail({}, "not a recipe: the first line must be '" + std::string(kMagic) + " " +
                         std::to_string(kRecipeVersion) + "'");
        }
        if (*version > kRecipeVersion) {
            Fail({}, "the recipe is of format version " + std::to_string(*version) +
                         ", newer than this program reads (" + std::to_string(kRecipeVersion) +
                         ")");
        }
    }

    void ReadLine(std::string_view line) {
        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        // Only a # that starts the line makes a comment; further on it is part of an argument.
        if (start == line.size() || line[start] == '#') return;
        const std::vector<std::string> words = Words(line);
        // The line holds something other than blanks, so SplitWords has returned at least one
        // word.
        const std::string& name = words[0];
        const std::vector<std::string> arguments(words.begin() + 1, words.end());
        if (name == "encoding" || name == "line-end") {
            ReadSetting(name, arguments);
            return;
        }
        const TCommand* command = FindCommand(name);
        if (command == nullptr) Fail(name, "no such command");
        // The count is compared before the check runs, so a command's check gets as many arguments
        // as the command names.
        if (arguments.size() != command->arguments.size()) {
            const std::size_t count = command->arguments.size();
            std::string takes = count == 0   ? "takes no arguments"
                                : count == 1 ? "takes 1 argument (" + ArgumentNames(*command) + ")"
                                             : "takes " + std::to_string(count) + " arguments (" +
                                                   ArgumentNames(*command) + ")";
            Fail(name, takes + ", not " + std::to_string(arguments.size()));
        }
        // Arguments are checked while reading, so a faulty one in the last line is found before
        // the first command has changed any row.
        if (command->check) {
            try {
                command->check(arguments);
            } catch (const TCommandArgumentError& e) {
                Fail(name, e.what());
            }
        }
        recipe_.calls.push_back({command, arguments, lineNumber_});
    }

    void ReadSetting(const std::string& name, const std::vector<std::string>& arguments) {
        if (!recipe_.calls.empty()) Fail(name, "must come before the first command");
        // The flags are needed beside the optional values: after "encoding auto" the value is
        // still empty, and a second encoding line could not be noticed by it.
        bool& seen = name == "encoding" ? encodingSeen_ : lineEndSeen_;
        if (seen) Fail(name, "is given twice");
        seen = true;
        if (arguments.size() != 1) {
            Fail(name, "takes 1 argument, not " + std::to_string(arguments.size()));
        }
        try {
            if (name == "encoding") {
                recipe_.encoding = EncodingSetting(arguments[0]);
            } else {
                recipe_.lineEnd = LineEndSetting(arguments[0]);
            }
        } catch (const TCommandArgumentError& e) {
            Fail(name, e.what());
        }
    }

    std::string_view fileName_;
    std::size_t lineNumber_ = 0;
    TRecipe recipe_;
    bool encodingSeen_ = false;
    bool lineEndSeen_ = false;
};

/// Whether the UTF-8 sequence at `at` is a whole printable character beyond ASCII; its
/// length then.
std::size_t PrintableUtf8Length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // A lead byte of 0x80 to 0xC1 begins no valid sequence and gives 0. Those from 0xF5 up still
    // get 4 and are left to the well-formedness test.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // For example, C2 85 is well formed but a control, so it gives 0, while C3 A9 gives 2.
    if (!IsWellFormedUtf8(text.substr(at, length))) return 0;
    // C1 controls (U+0080..U+009F) are written as bytes too.
    if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) return 0;
    return length;
}

bool NeedsQuotes(std::string_view argument) {
    // An empty argument would vanish between the blanks. The reader takes a # as a comment only at
    // a line's start, but one leading an argument is quoted as well.
    if (argument.empty() || argument.front() == '#') return true;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const auto c = static_cast<unsigned char>(argument[i]);
        if (c <= 0x20 || c == '"' || c == '\\' || c == 0x7F) return true;
        if (c >= 0x80) {
            const std::size_t length = PrintableUtf8Length(argument, i);
            if (length == 0) return true;
            // The loop adds the last 1 itself, so the next turn starts at the following character.
            i += length - 1;
        }
    }
    return false;
}

void AppendHexByte(unsigned char c, std::string& out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    // The high four bits come first, as ReadQuoted expects: 0x9F is written \x9F.
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
}

}  // namespace

TRecipe ParseRecipe(std::string_view text, std::string_view fileName) {
    return TRecipeReader(fileName).Read(text);
}

TRecipe ReadRecipeFile(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) throw TRecipeError(path + ": cannot read: " + std::strerror(errno));
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, got);
        // fread returns less than it was asked for only at the end of the file or on an error; the
        // test after the loop tells the two apart.
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get()) != 0) {
        throw TRecipeError(path + ": cannot read: " + std::strerror(errno));
    }
    return ParseRecipe(text, path);
}

std::string FormatRecipeArgument(std::string_view argument) {
    if (!NeedsQuotes(argument)) return std::string(argument);
    std::string out = "\"";
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const auto c = static_cast<unsigned char>(argument[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            // A line feed becomes \x0A here; written raw, it would end the recipe line in the
            // middle of the argument.
            AppendHexByte(c, out);
        } else if (c >= 0x80) {
            const std::size_t length = PrintableUtf8Length(argument, i);
            if (length == 0) {
                AppendHexByte(c, out);
            } else {
                out.append(argument.substr(i, length));
                i += length - 1;
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string FormatRecipe(const TRecipe& recipe) {
    std::string out = std::string(kMagic) + " " + std::to_string(kRecipeVersion) + "\n";
    // Settings come before the calls because the reader refuses them after a command. An empty one
    // is left out, which reads back as empty.
    if (recipe.encoding) out += "encoding " + std::string(EncodingWord(*recipe.encoding)) + "\n";
    if (recipe.lineEnd) out += "line-end " + std::string(LineEndWord(*recipe.lineEnd)) + "\n";
    for (const TRecipeCall& call : recipe.calls) {
        out += call.command->name;
        for (const std::string& argument : call.arguments) {
            out += ' ';
            out += FormatRecipeArgument(argument);
        }
        out += '\n';
    }
    return out;
}

bool HoldsEncodedText(const TRecipe& recipe) {
    for (const TRecipeCall& call : recipe.calls) {
        for (const std::string& argument : call.arguments) {
            for (const char c : argument) {
                // Where char is signed, the byte 0xE9 would compare as -23 without the cast and be
                // missed.
                if (static_cast<unsigned char>(c) >= 0x80) return true;
            }
        }
    }
    return false;
}

void WriteRecipeFile(const std::string& path, const TRecipe& recipe) {
    const std::string text = FormatRecipe(recipe);
    ReplaceFile(path, [&text](int fd, const std::string& target) {
        for (std::size_t put = 0; put < text.size();) {
            // write may take only part of the text or be interrupted by a signal, so the loop goes
            // on from the bytes already put.
            const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) FailOnFile("cannot write", target, errno);
            put += static_cast<std::size_t>(n);
        }
    });
}

void RunRecipe(TLineList& list, const TRecipe& recipe, std::size_t* failedCall) {
    std::shared_ptr<const TReplay> replay;
    // One command that is not repeatable leaves the replay null for the whole recipe. A recipe
    // without calls passes the test and gets a replay that does nothing.
    if (std::all_of(recipe.calls.begin(), recipe.calls.end(),
                    [](const TRecipeCall& call) { return call.command->repeatable; })) {
        // The calls are copied into the replay, so it does not depend on the recipe living on
        // after this function.
        replay = std::make_shared<const TReplay>([calls = recipe.calls](TLineList& rows) {
            for (const TRecipeCall& call : calls) call.command->run(rows, call.arguments);
        });
    }
    // The order of these two objects matters: the guard is destroyed first, so the step closes
    // while the action still exists.
    const TActionReplay action(list, std::move(replay));
    // The commands' own brackets nest in this one: together they are one step.
    const TUpdateGuard step(list);
    // Declared outside the try block so that the handler can still tell which call threw.
    std::size_t index = 0;
    try {
        for (; index < recipe.calls.size(); ++index) {
            const TRecipeCall& call = recipe.calls[index];
            call.command->run(list, call.arguments);
        }
    } catch (...) {
        // Both objects above are still alive here, so the action is abandoned before its step
        // closes.
        list.AbandonAction();
        if (failedCall != nullptr) *failedCall = index;
        throw;
    }
}

}  // namespace stravo
