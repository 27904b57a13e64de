#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace stravo {
namespace {

constexpr std::size_t kTextFileReserve = std::size_t{1} << 40;
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
constexpr int kMaxLinkHops = 40;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw TFileError(what + " '" + path + "': " + std::strerror(error));
}

class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return fd_; }
    /// Closes now and reports whether the close succeeded.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

/// Opens a regular file for reading; -1 when the path names anything else. The open does
/// not block on a FIFO, and the type is checked on the opened file itself, so a path that
/// is swapped for something else after a check is still caught.
int OpenRegularForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENXIO) return -1;
        Fail("cannot open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

/// Appends every byte of the file to `into`; on failure `into` is as it was.
void ReadAll(int fd, const std::string& path, VirtualBuffer& into) {
    const std::size_t start = into.Size();
    struct stat info {};
    std::size_t expected = 0;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        expected = static_cast<std::size_t>(info.st_size);
    }
    try {
        // Room for the whole file and one byte more, so that one read reaches the end;
        // a file that grows meanwhile is read on to its new end.
        into.EnsureRoom(expected + 1);
        for (;;) {
            const std::size_t room = into.Committed() - into.Size();
            if (room == 0) {
                into.EnsureRoom(std::size_t{1} << 20);
                continue;
            }
            const ssize_t got = ::read(fd, into.Data() + into.Size(), room);
            if (got < 0) {
                if (errno == EINTR) continue;
                Fail("cannot read", path, errno);
            }
            if (got == 0) break;
            into.SetSize(into.Size() + static_cast<std::size_t>(got));
        }
    } catch (...) {
        into.SetSize(start);
        throw;
    }
}

bool StatIs(const std::string& path, mode_t type) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

/// The file that writing to `path` means: symbolic links are followed to the name they
/// point at, which need not exist yet.
std::string ResolveSaveTarget(const std::string& path) {
    std::string target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) Fail("cannot follow link", target, errno);
        link.resize(static_cast<std::size_t>(n));
        if (link.empty() || link[0] != '/') link.insert(0, DirectoryOf(target) + '/');
        target = std::move(link);
    }
    Fail("cannot follow link", path, ELOOP);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void WriteFully(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write", path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

/// Writes the lines into `fd` through one reused buffer.
void WriteLines(int fd, const std::string& path, std::size_t count,
                const std::function<std::string_view(std::size_t)>& line) {
    auto buffer = std::make_unique<char[]>(kWriteChunk);
    std::size_t used = 0;
    auto flush = [&] {
        WriteFully(fd, buffer.get(), used, path);
        used = 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = line(i);
        if (text.size() + 2 > kWriteChunk - used) {
            flush();
            if (text.size() + 2 > kWriteChunk) {
                WriteFully(fd, text.data(), text.size(), path);
                WriteFully(fd, "\r\n", 2, path);
                continue;
            }
        }
        std::memcpy(buffer.get() + used, text.data(), text.size());
        used += text.size();
        buffer[used++] = '\r';
        buffer[used++] = '\n';
    }
    flush();
}

}  // namespace

std::uint64_t LineBreakMask(const char* p, std::size_t n) {
    char padded[64];
    if (n < 64) {
        // A short last block: pad with a byte that ends nothing.
        std::memset(padded, 'x', sizeof padded);
        std::memcpy(padded, p, n);
        p = padded;
    }
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)),
                         _mm_cmpeq_epi8(chunk, nul));
        mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hit))} << (16 * i);
    }
#else
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        if (p[i] == '\n' || p[i] == '\r' || p[i] == '\0') mask |= std::uint64_t{1} << i;
    }
#endif
    return n < 64 ? mask & ((std::uint64_t{1} << n) - 1) : mask;
}

TTextLines::TTextLines() : bytes_(kTextFileReserve) {}

bool IsRegularFile(const std::string& path) { return StatIs(path, S_IFREG); }

bool IsDirectory(const std::string& path) { return StatIs(path, S_IFDIR); }

TTextLines ReadTextFile(const std::string& path) {
    const int fd = OpenRegularForReading(path);
    if (fd < 0) Fail("cannot open", path, IsDirectory(path) ? EISDIR : ENOENT);
    UniqueFd file(fd);
    TTextLines result;
    ReadAll(file.Get(), path, result.bytes_);
    file.Close();
    const char* data = result.bytes_.Data();
    SplitLines(data, result.bytes_.Size(), [&](std::size_t offset, std::size_t length) {
        result.lines_.emplace_back(data + offset, length);
    });
    return result;
}

void LoadFile(TLineList& list, const std::string& path) {
    if (!IsRegularFile(path)) return;
    const int fd = OpenRegularForReading(path);
    if (fd < 0) return;
    UniqueFd file(fd);
    TUpdateGuard guard(list);
    VirtualBuffer& store = list.OldTextStore();
    const std::size_t start = store.Size();
    ReadAll(file.Get(), path, store);
    file.Close();
    const std::uint32_t rowsBefore = list.LineCount();
    try {
        SplitLines(store.Data() + start, store.Size() - start,
                   [&](std::size_t offset, std::size_t length) {
                       list.AppendStoredLine(start + offset, length);
                   });
    } catch (...) {
        // Out of room for rows: take back the part of this file already added.
        list.RemoveLinesIf([rowsBefore](std::uint32_t index) { return index >= rowsBefore; });
        throw;
    }
}

void WriteTextFile(const std::string& path, std::size_t count,
                   const std::function<std::string_view(std::size_t)>& line) {
    const std::string target = ResolveSaveTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            Fail("cannot replace", target, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
        }
        // Leave alone a file the user may not write, even where the folder would allow
        // replacing it.
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0) Fail("cannot write", target, errno);
        ::close(probe);
    }
    const std::string folder = DirectoryOf(target);
    std::string temporary = folder + "/.stravo-save-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) Fail("cannot create", target, errno);
    UniqueFd file(fd);
    try {
        if (exists) {
            ::fchmod(file.Get(), existing.st_mode & 07777);
            if (::geteuid() == 0) (void)::fchown(file.Get(), existing.st_uid, existing.st_gid);
        } else {
            ::fchmod(file.Get(), NewFileMode());
        }
        WriteLines(file.Get(), target, count, line);
        if (::fsync(file.Get()) != 0) Fail("cannot write", target, errno);
        if (!file.Close()) Fail("cannot write", target, errno);
        if (::rename(temporary.c_str(), target.c_str()) != 0) Fail("cannot replace", target, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the new name itself durable; the file is complete either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void WriteNewLines(const std::string& path, const TLineList& list) {
    WriteTextFile(path, list.LineCount(),
                  [&list](std::size_t i) { return list.NewLineAt(static_cast<std::uint32_t>(i)); });
}

}  // namespace stravo
