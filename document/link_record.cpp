#include "document/link_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "document/record_text.h"
#include "document/save_lock.h"

namespace stravo {
namespace {

constexpr char kRecordPrefix[] = "links-";
constexpr char kRecordSuffix[] = ".record";
constexpr char kMagic[] = "stravo-links 1\n";
constexpr std::size_t kMaxRecordSize = std::size_t{1} << 24;

/// The absolute path of the open folder `fd`, as the kernel knows it; empty when unknown.
std::string FolderPath(int fd) {
    std::string link(4096, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), link.data(), link.size());
    if (n <= 0 || link[0] != '/' || static_cast<std::size_t>(n) >= link.size()) return {};
    link.resize(static_cast<std::size_t>(n));
    return link;
}

bool WriteAll(int fd, const std::string& bytes) {
    for (std::size_t put = 0; put < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        put += static_cast<std::size_t>(n);
    }
    return true;
}

/// Removes `path` where it still names the regular file `device`/`inode` under a temporary
/// name: only a file this program made can match.
void RemoveIfOurs(const std::string& path, uintmax_t device, uintmax_t inode) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return;
    const std::string name = path.substr(slash + 1);
    if (!name.starts_with(kSaveTemporaryPrefix) || name.size() == sizeof kSaveTemporaryPrefix - 1) {
        return;
    }
    const std::string folderPath = slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fd = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const TUniqueFd folder(fd);
    struct stat info {};
    if (fd < 0 || ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        static_cast<uintmax_t>(info.st_dev) != device ||
        static_cast<uintmax_t>(info.st_ino) != inode) {
        return;
    }
    if (::unlinkat(fd, name.c_str(), 0) == 0) ::fsync(fd);
}

}  // namespace

std::unique_ptr<TLinkRecord> TLinkRecord::Open() {
    try {
        TTrustedFolder folder = OpenAsideFolder();
        const int at = folder.fd.Get();
        std::random_device random;
        for (int i = 0; i < 100; ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "%s%08x%08x%s", kRecordPrefix, random(), random(),
                          kRecordSuffix);
            TUniqueFd fd(
                ::openat(at, name, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (fd.Get() < 0 && errno == EEXIST) continue;
            if (fd.Get() < 0 || !TryLockForSave(fd.Get())) return nullptr;
            // Recovery may have taken an empty record for a dead one before it was locked.
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd.Get(), &opened) != 0 ||
                ::fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
                opened.st_ino != named.st_ino) {
                continue;
            }
            if (!WriteAll(fd.Get(), kMagic)) {
                ::unlinkat(at, name, 0);
                return nullptr;
            }
            return std::unique_ptr<TLinkRecord>(
                new TLinkRecord(std::move(folder), name, std::move(fd)));
        }
    } catch (const TFileError&) {
        // No folder to keep a record in.
    }
    return nullptr;
}

TLinkRecord::TLinkRecord(TTrustedFolder folder, std::string name, TUniqueFd fd)
    : folder_(std::move(folder)), name_(std::move(name)), fd_(std::move(fd)) {}

TLinkRecord::~TLinkRecord() { ::unlinkat(folder_.fd.Get(), name_.c_str(), 0); }

bool TLinkRecord::Add(const std::vector<TPlannedLink>& links) noexcept {
    try {
        std::string lines;
        for (const TPlannedLink& link : links) {
            const std::string folder = FolderPath(link.folder);
            if (folder.empty()) continue;  // a folder of unknown path: not found again
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "link %" PRIuMAX " %" PRIuMAX " ",
                          static_cast<uintmax_t>(link.device), static_cast<uintmax_t>(link.inode));
            lines +=
                numbers + EscapeRecordField((folder == "/" ? "" : folder) + '/' + link.name) + '\n';
        }
        // The names must be on disk before any of them can be.
        return WriteAll(fd_.Get(), lines) && ::fsync(fd_.Get()) == 0 &&
               ::fsync(folder_.fd.Get()) == 0;
    } catch (...) {
        return false;
    }
}

bool IsLinkRecordName(const std::string& name) {
    return name.starts_with(kRecordPrefix) && name.ends_with(kRecordSuffix);
}

void RemoveRecordedLinks(const TTrustedFolder& folder, const std::string& name) {
    const int at = folder.fd.Get();
    struct stat opened {};
    const TUniqueFd record = OpenRecordToSettle(folder, name, O_RDONLY, opened);
    if (record.Get() < 0) return;  // gone, its save still runs, or ended meanwhile
    std::string text(
        std::min<std::size_t>(static_cast<std::size_t>(opened.st_size), kMaxRecordSize), '\0');
    const ssize_t n = ::pread(record.Get(), text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!text.empty() && !text.starts_with(kMagic)) return;  // not a record this program reads
    // A line cut short by the kill was never followed by its link.
    for (std::size_t from = sizeof kMagic - 1; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos) break;
        uintmax_t device = 0;
        uintmax_t inode = 0;
        int pathAt = 0;
        const std::string line = text.substr(from, end - from);
        if (std::sscanf(line.c_str(), "link %" SCNuMAX " %" SCNuMAX " %n", &device, &inode,
                        &pathAt) == 2 &&
            pathAt > 0) {
            try {
                RemoveIfOurs(UnescapeRecordField(line.substr(static_cast<std::size_t>(pathAt))),
                             device, inode);
            } catch (const std::exception&) {
                // A name that cannot be read names no file of ours.
            }
        }
        from = end + 1;
    }
    ::unlinkat(at, name.c_str(), 0);
}

}  // namespace stravo
