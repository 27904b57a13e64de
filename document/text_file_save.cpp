// Saving: the lines go to a temporary file beside the target, which replaces the target
// only once it is complete and on the disk.
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "line_writer.h"
#include "posix_file.h"

namespace stravo {
namespace {

constexpr int kMaxLinkHops = 40;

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
        if (n < 0) FailOnFile("cannot follow link", target, errno);
        link.resize(static_cast<std::size_t>(n));
        if (link.empty() || link[0] != '/') link.insert(0, DirectoryOf(target) + '/');
        target = std::move(link);
    }
    FailOnFile("cannot follow link", path, ELOOP);
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// Replaces `path` with what `write` writes, safely: see WriteTextFile.
void SaveSafely(const std::string& path, std::string_view backing,
                const std::function<void(TLineWriter&)>& write) {
    const std::string target = ResolveSaveTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            FailOnFile("cannot replace", target, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
        }
        // Leave alone a file the user may not write, even where the folder would allow
        // replacing it.
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0) FailOnFile("cannot write", target, errno);
        ::close(probe);
    }
    const std::string folder = DirectoryOf(target);
    std::string temporary = folder + "/.stravo-save-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) FailOnFile("cannot create", target, errno);
    UniqueFd file(fd);
    try {
        if (exists) {
            ::fchmod(file.Get(), existing.st_mode & 07777);
            if (::geteuid() == 0) (void)::fchown(file.Get(), existing.st_uid, existing.st_gid);
        } else {
            ::fchmod(file.Get(), NewFileMode());
        }
        TLineWriter writer(file.Get(), target, backing);
        write(writer);
        writer.Finish();
        if (::fsync(file.Get()) != 0) FailOnFile("cannot write", target, errno);
        if (!file.Close()) FailOnFile("cannot write", target, errno);
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            FailOnFile("cannot replace", target, errno);
        }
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

}  // namespace

void WriteTextFile(const std::string& path, std::size_t count,
                   const std::function<std::string_view(std::size_t)>& line) {
    SaveSafely(path, {}, [&](TLineWriter& writer) {
        for (std::size_t i = 0; i < count; ++i) writer.Add(line(i));
    });
}

void WriteNewLines(const std::string& path, const TLineList& list, TLineEnd lineEnd) {
    const VirtualBuffer& loaded = list.OldTextStore();
    SaveSafely(path, {loaded.Data(), loaded.Size()}, [&](TLineWriter& writer) {
        writer.SetLineEnd(lineEnd);
        for (std::uint32_t i = 0; i < list.LineCount(); ++i) writer.Add(list.NewLineAt(i));
    });
}

}  // namespace stravo
