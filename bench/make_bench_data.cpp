// make_bench_data LINES SEED OUTPUT
// Writes a deterministic benchmark text file: words of letters and digits joined by spaces,
// hyphens, low lines, full stops and parentheses, 0-120 bytes a line, about 3 % empty lines,
// 2 % lines of spaces and 10 % lines repeating an earlier line, each ended by CR LF.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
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

std::string Word(Random& random) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string word(1 + random.Below(9), ' ');
    for (char& c : word) c = kLetters[random.Below(sizeof kLetters - 1)];
    return word;
}

std::string Line(Random& random) {
    static const char kJoiners[] = " -_.()";
    const std::size_t target = 1 + random.Below(60);
    std::string line = Word(random);
    while (line.size() < target) {
        line += kJoiners[random.Below(sizeof kJoiners - 1)];
        line += Word(random);
    }
    if (line.size() > 120) line.resize(120);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_bench_data LINES SEED OUTPUT\n");
        return 2;
    }
    const std::size_t lines = std::strtoull(argv[1], nullptr, 10);
    Random random(std::strtoull(argv[2], nullptr, 10));
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    std::vector<std::string> earlier;  // a sample of lines to repeat
    for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t kind = random.Below(100);
        std::string line;
        if (kind < 3) {
            line.clear();
        } else if (kind < 5) {
            line.assign(1 + random.Below(8), ' ');
        } else if (kind < 15 && !earlier.empty()) {
            line = earlier[random.Below(earlier.size())];
        } else {
            line = Line(random);
            if (earlier.size() < 100000) {
                earlier.push_back(line);
            } else {
                earlier[random.Below(earlier.size())] = line;
            }
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
