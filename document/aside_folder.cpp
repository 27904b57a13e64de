/*
 * Finds or makes the private folder that takes copies of old text, and opens records in it.
 * Candidate paths come from the environment, and the first that passes OpenTrustedFolder wins.
 * That function walks from "/" one step at a time, opening each folder relative to the descriptor
 * of the one above, so the checks concern the very folder that is handed back and not whatever the
 * path names later. Failures are thrown as TFileError, whose text OpenAsideFolder gathers for its
 * own message.
 */
#include "document/aside_folder.h"
#include "document/save_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace stravo {
namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw TFileError("'" + path + "' " + why, "'" + path + "' " + why);
}

// Works on the opened descriptor, not on a path, and compares with the effective user. A failed
// fstat counts as not owned.
bool OwnedByUser(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
}

// Empty and "." steps drop out, so "/home//u/./x/" gives home, u, x, and "/" gives no steps at
// all.
std::vector<std::string> StepsOf(const std::string& path) {
    std::vector<std::string> steps;
    for (std::size_t at = 0; at < path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string step = path.substr(at, end - at);
        if (!step.empty() && step != ".") steps.push_back(std::move(step));
        at = end + 1;
    }
    return steps;
}

/// Opens one step of a path below `parent`, a folder and never a symbolic link: the last
/// step readable (to list and to flush), the others only as places.
int OpenStep(int parent, const std::string& step, bool last) {
    // O_PATH needs no read permission on the folder itself, so the walk can pass through folders
    // the user may enter but not list.
    const int flags = (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    return ::openat(parent, step.c_str(), flags);
}

/// Why `step` in `parent` could not be opened as a folder, in the user's words.
[[noreturn]] void FailStep(int parent, const std::string& step, const std::string& walked,
                           int error) {
    // `error` is the errno of the failed open, passed by value because this second look may
    // overwrite errno. It examines the link itself, not its target, to give a plainer reason than
    // the error number would.
    struct stat info {};
    if (::fstatat(parent, step.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode)) Refuse(walked, "is a symbolic link");
        if (!S_ISDIR(info.st_mode)) Refuse(walked, "is no folder");
    }
    FailOnFile("cannot open", walked, error);
}

}  // namespace

std::vector<std::string> AsideFolderCandidates() {
    std::vector<std::string> candidates;
    const auto add = [&](const char* variable, const char* below) {
        const char* value = std::getenv(variable);
        // An unset, empty or relative value adds no candidate; HOME=/home/u adds
        // /home/u/.cache/stravo. The list can therefore be empty.
        if (value != nullptr && value[0] == '/') candidates.push_back(value + std::string(below));
    };
    add("XDG_CACHE_HOME", "/stravo");
    add("HOME", "/.cache/stravo");
    add("XDG_RUNTIME_DIR", "/stravo");
    return candidates;
}

TTrustedFolder OpenTrustedFolder(const std::string& path, bool create) {
    if (path.empty() || path[0] != '/') Refuse(path, "is no absolute path");
    TUniqueFd at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.Get() < 0) FailOnFile("cannot open", "/", errno);
    const std::vector<std::string> steps = StepsOf(path);
    if (steps.empty()) Refuse(path, "is the root folder");
    std::string walked;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        const bool last = i + 1 == steps.size();
        walked += '/' + step;
        int fd = OpenStep(at.Get(), step, last);
        if (fd < 0 && errno == ENOENT && create) {
            // A folder made inside another user's folder would be theirs to swap.
            if (!OwnedByUser(at.Get())) {
                Refuse(walked, "is missing, and the folder above it belongs to another user");
            }
            // EEXIST is no failure: another process may have made the folder since the first
            // attempt. The second open and the checks after the loop apply to it all the same.
            if (::mkdirat(at.Get(), step.c_str(), 0700) != 0 && errno != EEXIST) {
                FailOnFile("cannot create", walked, errno);
            }
            fd = OpenStep(at.Get(), step, last);
        }
        if (fd < 0) FailStep(at.Get(), step, walked, errno);
        at = TUniqueFd(fd);
    }
    struct stat info {};
    if (::fstat(at.Get(), &info) != 0) FailOnFile("cannot open", path, errno);
    if (info.st_uid != ::geteuid()) Refuse(path, "belongs to another user");
    // The mask takes in the set-user-ID, set-group-ID and sticky bits as well, so 02700 is refused
    // just as 0755 is. A folder that already exists is never changed to fit.
    if ((info.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        Refuse(path, std::string("is open to other users (mode ") + mode + ", not 0700)");
    }
    return {path, std::move(at)};
}

TTrustedFolder OpenAsideFolder() {
    std::string reasons;
    for (const std::string& candidate : AsideFolderCandidates()) {
        try {
            return OpenTrustedFolder(candidate, true);
        } catch (const TFileError& e) {
            // A refused candidate only adds its reason, and the next one is tried; the reasons are
            // joined with "; ".
            reasons += (reasons.empty() ? "" : "; ") + std::string(e.what());
        }
    }
    if (reasons.empty()) reasons = "none of XDG_CACHE_HOME, HOME and XDG_RUNTIME_DIR is set";
    const std::string why = "no safe folder to keep a copy of the old text in (" + reasons + ")";
    throw TFileError(why, why);
}

TUniqueFd OpenRecordToSettle(const TTrustedFolder& folder, const std::string& name, int flags,
                             struct stat& opened) {
    const int at = folder.fd.Get();
    // Without O_NONBLOCK, opening a FIFO of this name for reading would wait for a writer before
    // the file type could be checked below.
    TUniqueFd record(::openat(at, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (record.Get() < 0 || !TryLockForSave(record.Get())) return TUniqueFd(-1);
    struct stat named {};
    // The lock must be held before this comparison. If the record was replaced between the open
    // and the lock, the descriptor might hold inode 42 while the name now leads to 57, and
    // settling 42 would act on a record that is no longer current.
    if (::fstat(record.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_ino != opened.st_ino) {
        return TUniqueFd(-1);
    }
    return record;
}

}  // namespace stravo
