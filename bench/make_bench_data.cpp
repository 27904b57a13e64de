// make_bench_data LINES SEED OUTPUT [utf-8]
// Writes a deterministic benchmark text file: words of letters and digits joined by spaces,
// hyphens, low lines, full stops and parentheses, 0-120 bytes a line, about 3 % empty lines,
// 2 % lines of spaces and 10 % lines repeating an earlier line, each ended by CR LF. With
// "utf-8", a fifth of the words are of accented Latin, Greek, Cyrillic, Chinese and Japanese
// letters or emoji, in UTF-8, the lines a little longer, each ended by LF.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TRandom {
  public:
    explicit TRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

  private:
    std::uint64_t state_;
};

void AppendWord(TRandom& random, std::string& out) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (std::size_t n = 1 + random.Below(9); n > 0; --n) {
        out += kLetters[random.Below(sizeof kLetters - 1)];
    }
}

/// A word of one script beyond ASCII, 1 to 6 letters (accented Latin mixed with ASCII).
void AppendForeignWord(TRandom& random, std::string& out) {
    static const std::vector<std::vector<std::string>> kScripts = {
        {"\u00E9", "\u00E0", "\u00FC", "\u00F6", "\u00E7", "\u00F1", "\u00DF", "\u00C9", "e", "a",
         "r", "t"},
        {"\u03B1", "\u03B2", "\u03B3", "\u03B4", "\u03B5", "\u03BB", "\u03BC", "\u03C3", "\u03C2",
         "\u03A9"},
        {"\u0430", "\u0431", "\u0432", "\u0434", "\u0435", "\u043A", "\u043E", "\u0440", "\u0441",
         "\u042F"},
        {"\u65E5", "\u672C", "\u8A9E", "\u4E2D", "\u6587", "\u5B57", "\u3042", "\u30AB", "\u5C71",
         "\u6C34"},
        {"\U0001F600", "\U0001F389", "\U0001F680", "\u2764", "\U0001F44D"},
    };
    const auto& letters = kScripts[random.Below(kScripts.size())];
    for (std::size_t n = 1 + random.Below(6); n > 0; --n) {
        out += letters[random.Below(letters.size())];
    }
}

/// Writes a new line's text into `line`, whose memory is reused from line to line.
void MakeLine(TRandom& random, bool utf8, std::string& line) {
    static const char kJoiners[] = " -_.()";
    const std::size_t target = 1 + random.Below(utf8 ? 72 : 60);
    auto word = [&] {
        if (utf8 && random.Below(5) == 0) {
            AppendForeignWord(random, line);
        } else {
            AppendWord(random, line);
        }
    };
    line.clear();
    word();
    while (line.size() < target) {
        line += kJoiners[random.Below(sizeof kJoiners - 1)];
        word();
    }
    if (!utf8 && line.size() > 120) line.resize(120);  // UTF-8 is never cut inside a character
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "utf-8")) {
        std::fprintf(stderr, "usage: make_bench_data LINES SEED OUTPUT [utf-8]\n");
        return 2;
    }
    const bool utf8 = argc == 5;
    const std::size_t lines = std::strtoull(argv[1], nullptr, 10);
    TRandom random(std::strtoull(argv[2], nullptr, 10));
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    // Large writes: a gigabyte file is made in seconds.
    static char buffer[std::size_t{1} << 20];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    std::vector<std::string> earlier;  // a sample of lines to repeat
    std::string line;
    for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t kind = random.Below(100);
        if (kind < 3) {
            line.clear();
        } else if (kind < 5) {
            line.assign(1 + random.Below(8), ' ');
        } else if (kind < 15 && !earlier.empty()) {
            line = earlier[random.Below(earlier.size())];
        } else {
            MakeLine(random, utf8, line);
            if (earlier.size() < 100000) {
                earlier.push_back(line);
            } else {
                earlier[random.Below(earlier.size())] = line;
            }
        }
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputs(utf8 ? "\n" : "\r\n", out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
