// floor_loop JOB INPUT [OUTPUT]
// The bare loop a rewrite of INPUT cannot beat: INPUT read into memory first, then JOB's
// result written byte by byte into fresh memory on one core, timed, as "step JOB SECONDS" on
// standard error. JOB is upper (ASCII letters), prefix (a "-" before each line), remove-first
// (a line's first 2 bytes), replace (ab to XY, case ignored) or save: the whole run of reading
// INPUT, upper case and writing OUTPUT beside it, synced and renamed over OUTPUT.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

/// `bytes` of fresh memory, on huge pages where the system gives them.
char* FreshMemory(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) Fail("mmap");
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(p);
}

std::string_view ReadWhole(const char* path) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) Fail(path);
    struct stat info {};
    if (fstat(fd, &info) != 0) Fail(path);
    const auto size = static_cast<std::size_t>(info.st_size);
    char* data = FreshMemory(size + 1);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = read(fd, data + done, size - done);
        if (n <= 0) Fail(path);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return {data, size};
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::size_t UpperCase(std::string_view in, char* out) {
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = Upper(in[i]);
    return in.size();
}

/// Calls `line(text, end)` for each line, its text without the line end.
template <class Line>
void ForEachLine(std::string_view in, Line&& line) {
    while (!in.empty()) {
        const std::size_t lf = in.find('\n');
        const std::size_t next = lf == std::string_view::npos ? in.size() : lf + 1;
        std::size_t textEnd = lf == std::string_view::npos ? in.size() : lf;
        if (textEnd > 0 && in[textEnd - 1] == '\r') --textEnd;
        line(in.substr(0, textEnd), in.substr(textEnd, next - textEnd));
        in.remove_prefix(next);
    }
}

std::size_t Prefix(std::string_view in, char* out) {
    char* to = out;
    ForEachLine(in, [&](std::string_view text, std::string_view end) {
        *to++ = '-';
        std::memcpy(to, text.data(), text.size());
        to += text.size();
        std::memcpy(to, end.data(), end.size());
        to += end.size();
    });
    return static_cast<std::size_t>(to - out);
}

std::size_t RemoveFirst(std::string_view in, char* out) {
    char* to = out;
    ForEachLine(in, [&](std::string_view text, std::string_view end) {
        text.remove_prefix(std::min<std::size_t>(2, text.size()));
        std::memcpy(to, text.data(), text.size());
        to += text.size();
        std::memcpy(to, end.data(), end.size());
        to += end.size();
    });
    return static_cast<std::size_t>(to - out);
}

std::size_t Replace(std::string_view in, char* out) {
    std::size_t i = 0;
    for (; i + 1 < in.size(); ++i) {
        if ((in[i] | 0x20) == 'a' && (in[i + 1] | 0x20) == 'b') {
            out[i] = 'X';
            out[i + 1] = 'Y';
            ++i;
        } else {
            out[i] = in[i];
        }
    }
    if (i < in.size()) out[i] = in[i];
    return in.size();
}

void Save(const char* inputPath, const std::string& outputPath) {
    const std::string_view in = ReadWhole(inputPath);
    char* out = FreshMemory(in.size() + 1);
    const std::size_t size = UpperCase(in, out);
    const std::string temporary = outputPath + ".floor-tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail(temporary.c_str());
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, out + done, size - done);
        if (n <= 0) Fail(temporary.c_str());
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) Fail(temporary.c_str());
    if (rename(temporary.c_str(), outputPath.c_str()) != 0) Fail(outputPath.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: floor_loop upper|prefix|remove-first|replace|save INPUT [OUTPUT]\n");
        return 2;
    }
    const std::string_view job = argv[1];
    const auto start = std::chrono::steady_clock::now();
    if (job == "save") {
        if (argc != 4) return 2;
        Save(argv[2], argv[3]);
    } else {
        const std::string_view in = ReadWhole(argv[2]);
        std::size_t (*write)(std::string_view, char*) = nullptr;
        std::size_t room = in.size();
        if (job == "upper") {
            write = UpperCase;
        } else if (job == "prefix") {
            write = Prefix;
            room += in.size();  // at most one "-" per byte
        } else if (job == "remove-first") {
            write = RemoveFirst;
        } else if (job == "replace") {
            write = Replace;
        } else {
            std::fprintf(stderr, "floor_loop: no job '%s'\n", argv[1]);
            return 2;
        }
        const auto written = std::chrono::steady_clock::now();
        char* out = FreshMemory(room + 1);
        const std::size_t size = write(in, out);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - written;
        std::fprintf(stderr, "step %s %.6f\n", argv[1], took.count());
        // The result must seem to be used, or the loop could be left out.
        std::fprintf(stderr, "bytes %zu %d\n", size, size > 0 ? out[size - 1] : 0);
        return 0;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "step %s %.6f\n", argv[1], took.count());
    return 0;
}
