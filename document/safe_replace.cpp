#include "document/safe_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "document/link_record.h"
#include "document/posix_file.h"
#include "document/save_lock.h"
#include "document/save_records.h"

namespace stravo {
namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kNameTries = 100;

[[noreturn]] void FailNotRegular(const std::string& path) {
    throw TFileError("cannot replace '" + path + "': not a regular file", "not a regular file");
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The text of a symbolic link, however long: the buffer grows until the text fits.
std::string ReadLink(const std::string& link) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
        if (n < 0) FailOnFile("cannot follow link", link, errno);
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        text.resize(text.size() * 2);  // perhaps cut short: read it again
    }
}

/// The file that writing to `path` means: symbolic links are followed to the name they
/// point at, which need not exist yet. The result must be the very file `path` leads to
/// (or, for a new file, name nothing yet either): a link whose text is no usable path
/// (a pipe behind /proc/self/fd, a deleted file) or that changed meanwhile fails.
std::string ResolveSaveTarget(const std::string& path) {
    std::string target = path;
    for (int hop = 0;; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        if (hop == kMaxLinkHops) FailOnFile("cannot follow link", path, ELOOP);
        std::string link = ReadLink(target);
        if (link.empty()) FailOnFile("cannot follow link", target, ENOENT);
        if (link[0] != '/') link.insert(0, DirectoryOf(target) + '/');
        target = std::move(link);
    }
    struct stat named {};
    struct stat resolved {};
    const bool namedExists = ::stat(path.c_str(), &named) == 0;
    if (!namedExists && errno != ENOENT) FailOnFile("cannot replace", path, errno);
    const bool resolvedExists = ::lstat(target.c_str(), &resolved) == 0;
    if (namedExists != resolvedExists ||
        (namedExists && (named.st_dev != resolved.st_dev || named.st_ino != resolved.st_ino))) {
        throw TFileError("cannot follow link '" + path + "': it leads to no file name",
                         "a link that leads to no file name");
    }
    return target;
}

std::string RandomHex() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    char text[24];
    std::snprintf(text, sizeof text, "%08x%04x", random(), (counter++ ^ random()) & 0xFFFFu);
    return text;
}

/// Opens the target's folder; where it may not be read, only as a place to work in.
TUniqueFd OpenFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) FailOnFile("cannot create", folder, errno);
    return TUniqueFd(fd);
}

/// True when a file made now would get `existing`'s owner and group.
bool CanKeepOwner(const struct stat& existing) {
    if (::geteuid() == 0) return true;
    if (existing.st_uid != ::geteuid()) return false;
    if (existing.st_gid == ::getegid()) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(count, 0), existing.st_gid) !=
           groups.begin() + std::max(count, 0);
}

/// Names in an extended attribute list ("a\0b\0").
std::vector<std::string> SplitNames(const std::vector<char>& list) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

/// Reads a value or list of varying size through `get(buffer, size)` into `into`; false,
/// with `error` set, when the call fails.
template <class Get>
bool ReadSized(Get&& get, std::vector<char>& into, int& error) {
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) {
            error = errno;
            return false;
        }
        into.resize(static_cast<std::size_t>(size));
        const ssize_t n = get(into.data(), into.size());
        if (n >= 0) {
            into.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) {
            error = errno;
            return false;
        }
    }
}

/// Attributes the system keeps for itself: a failure to copy them costs the user nothing
/// they set.
bool IsSystemKept(const std::string& name) {
    return name.starts_with("security.") || name.starts_with("trusted.");
}

/// Reads the extended attributes of the old file through its descriptor, never its name:
/// through /proc for a descriptor opened only as a place (which the kernel reads no
/// attributes of, and whose opening file watchers do not see), else through one opened to
/// read, checked to be the same file.
class TAttributeSource {
  public:
    TAttributeSource(int old, int folder, const std::string& name, const struct stat& existing)
        : proc_("/proc/self/fd/" + std::to_string(old)) {
        if (::access(proc_.c_str(), F_OK) == 0) return;
        proc_.clear();
        readable_ = TUniqueFd(::openat(folder, name.c_str(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (readable_.Get() < 0 || ::fstat(readable_.Get(), &opened) != 0 ||
            opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino) {
            FailOnFile("cannot read the attributes of", name, readable_.Get() < 0 ? errno : ESTALE);
        }
    }
    ssize_t List(char* buffer, std::size_t size) const {
        return proc_.empty() ? ::flistxattr(readable_.Get(), buffer, size)
                             : ::listxattr(proc_.c_str(), buffer, size);
    }
    ssize_t Get(const std::string& name, char* buffer, std::size_t size) const {
        return proc_.empty() ? ::fgetxattr(readable_.Get(), name.c_str(), buffer, size)
                             : ::getxattr(proc_.c_str(), name.c_str(), buffer, size);
    }

  private:
    std::string proc_;
    TUniqueFd readable_{-1};
};

/// Gives the file `to` the extended attributes of `from` (its ACL among them), and takes
/// away those `from` lacks (such as an ACL taken from the folder's default).
void CopyExtendedAttributes(const TAttributeSource& from, int to, const std::string& target) {
    std::vector<char> list;
    int error = 0;
    if (!ReadSized([&](char* b, std::size_t n) { return from.List(b, n); }, list, error)) {
        if (error == ENOTSUP) return;
        FailOnFile("cannot read the attributes of", target, error);
    }
    const std::vector<std::string> names = SplitNames(list);
    std::vector<char> value;
    for (const std::string& name : names) {
        const bool read =
            ReadSized([&](char* b, std::size_t n) { return from.Get(name, b, n); }, value, error);
        if (read && ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0) continue;
        if (read) error = errno;
        if (IsSystemKept(name) && (error == EPERM || error == EACCES || error == ENOTSUP)) continue;
        FailOnFile("cannot keep the attribute " + name + " of", target, error);
    }
    if (!ReadSized([&](char* b, std::size_t n) { return ::flistxattr(to, b, n); }, list, error)) {
        return;
    }
    for (const std::string& name : SplitNames(list)) {
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        if (::fremovexattr(to, name.c_str()) != 0 && !IsSystemKept(name)) {
            FailOnFile("cannot drop the attribute " + name + " from", target, errno);
        }
    }
}

/// Gives the new file `fd` what the old one had: owner and group first (a change of owner
/// clears setuid and setgid), then extended attributes and ACL, then the mode, which also
/// sets the ACL's mask to the old group bits.
void KeepAttributes(int fd, const TAttributeSource& old, const struct stat& existing,
                    const std::string& target) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        FailOnFile("cannot keep the owner of", target, errno);
    }
    CopyExtendedAttributes(old, fd, target);
    if (::fchmod(fd, existing.st_mode & 07777) != 0) {
        FailOnFile("cannot keep the mode of", target, errno);
    }
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void RunLinkedFault();

/// A file being written for the save: unnamed where the file system allows, so that a
/// crash leaves nothing behind; otherwise under a hidden temporary name, removed on failure.
class TNewFile {
  public:
    TNewFile(int folder, const std::string& target) : folder_(folder), target_(target) {
        fd_ = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            FailOnFile("cannot create", target, errno);
        }
        for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
            name_ = kSaveTemporaryPrefix + RandomHex();
            fd_ = ::openat(folder, name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd_ < 0 && errno != EEXIST) FailOnFile("cannot create", target, errno);
        }
        if (fd_ < 0) FailOnFile("cannot create", target, EEXIST);
        ::fchmod(fd_, NewFileMode());
    }
    ~TNewFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    }
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    int Get() const { return fd_; }

    /// True when putting this file over an existing target will link it under a temporary
    /// name first: an unnamed file cannot be linked over a name.
    bool NeedsTemporaryName(bool exists) const { return name_.empty() && exists; }

    /// Chooses the temporary name Replace links first, for a record made before any link.
    TPlannedLink PlanTemporaryName() {
        planned_ = kSaveTemporaryPrefix + RandomHex();
        return Planned(planned_);
    }

    /// Puts the complete, flushed file in place of the target; a temporary name not planned
    /// is added to `record`, where there is one, before it is linked.
    void Replace(const std::string& name, bool exists, TLinkRecord* record) {
        if (name_.empty()) {
            // An unnamed file gets a name only now. A new target takes it at once; an
            // existing one is replaced by rename from a temporary name, as a name cannot
            // be linked over.
            if (!exists && Link(name)) return;
            for (int i = 0; i < kNameTries && name_.empty(); ++i) {
                std::string temporary = std::exchange(planned_, {});
                if (temporary.empty()) {
                    temporary = kSaveTemporaryPrefix + RandomHex();
                    if (record != nullptr) record->Add({Planned(temporary)});
                }
                if (Link(temporary)) name_ = temporary;
            }
            if (name_.empty()) FailOnFile("cannot create", target_, EEXIST);
        }
        RunLinkedFault();
        if (::renameat(folder_, name_.c_str(), folder_, name.c_str()) != 0) {
            FailOnFile("cannot replace", target_, errno);
        }
        name_.clear();
    }

  private:
    TPlannedLink Planned(const std::string& temporary) const {
        struct stat info {};
        ::fstat(fd_, &info);
        return {folder_, temporary, info.st_dev, info.st_ino};
    }

    /// Links the unnamed file in as `name`; false when that name is taken.
    bool Link(const std::string& name) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno == ENOENT && ::linkat(fd_, "", folder_, name.c_str(), AT_EMPTY_PATH) == 0) {
            return true;  // no /proc, but the right to link by descriptor
        }
        if (errno == EEXIST) return false;
        FailOnFile("cannot create", target_, errno);
    }

    int folder_;
    const std::string& target_;
    int fd_ = -1;
    std::string name_;     // the temporary name, while there is one
    std::string planned_;  // the temporary name to link first, once recorded
};

void Flush(int fd, const std::string& target) {
    if (::fsync(fd) != 0) FailOnFile("cannot write", target, errno);
}

TInPlaceFault inPlaceFault = nullptr;
TLinkedFault linkedFault = nullptr;

void RunLinkedFault() {
    if (linkedFault != nullptr) linkedFault();
}

void RunFault(TInPlaceStep step, int fd) {
    if (inPlaceFault != nullptr) inPlaceFault(step, fd);
}

/// Writes the new content over the old file itself, which keeps its links, owner and
/// attributes. One save at a time: the file stays locked throughout. Its old bytes are kept
/// aside with a record first, so that a failure, or a crash, puts them back.
void WriteInPlace(int folder, const std::string& name, const struct stat& existing,
                  const std::string& target, const TContentWriter& write, TWorkMeter* meter) {
    const int fd =
        ::openat(folder, name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) FailOnFile("cannot write", target, errno);
    TUniqueFd file(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) FailOnFile("cannot write", target, errno);
    if (!S_ISREG(opened.st_mode)) FailNotRegular(target);
    if (opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino) {
        FailOnFile("cannot replace", target, ESTALE);  // swapped since it was looked at
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    LockForSave(fd, target, meter);
    // What another save left may have changed it while this one waited.
    if (::fstat(fd, &opened) != 0) FailOnFile("cannot write", target, errno);
    TSaveRecord record(OpenAsideFolder(), fd, opened, folder, target);
    try {
        if (::lseek(fd, 0, SEEK_SET) != 0) FailOnFile("cannot write", target, errno);
        write(fd, target);
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(fd, end) != 0) FailOnFile("cannot write", target, errno);
        Flush(fd, target);
        RunFault(TInPlaceStep::Written, fd);
    } catch (const std::exception& e) {
        bool putBack = false;
        try {
            RunFault(TInPlaceStep::PuttingBack, fd);
            putBack = record.PutBack(fd);
        } catch (...) {
        }
        if (!putBack) {
            // The record stays: the next start tries again to put the old text back.
            const auto* fileError = dynamic_cast<const TFileError*>(&e);
            const std::string reason = fileError != nullptr ? fileError->Reason() : e.what();
            throw TTornFileError(std::string(e.what()) + "; its old text could not be put back " +
                                     "and is kept in '" + record.CopyPath() + "'",
                                 reason, record.CopyPath());
        }
        ::fchmod(fd, opened.st_mode & 07777);
        record.Settle();
        throw;
    }
    // Writing clears setuid and setgid for a user without the right to keep them.
    struct stat written {};
    if (::fstat(fd, &written) == 0 && (written.st_mode & 07777) != (opened.st_mode & 07777)) {
        ::fchmod(fd, opened.st_mode & 07777);
    }
    record.Settle();
}

/// The old file, opened only as a place: its state and attributes are read from this
/// descriptor, whatever its name comes to mean meanwhile. None where there is no file.
TUniqueFd OpenOldFile(int folder, const std::string& name, const std::string& target) {
    const int fd = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) FailOnFile("cannot replace", target, errno);
    return TUniqueFd(fd);
}

}  // namespace

/// What a replacement knows of its target once it has looked at it, and the new file while it
/// is written; it stays at one address, as the new file refers to its folder and name.
struct TStagedReplace::TState {
    std::string target;
    std::string name;
    TUniqueFd folder{-1};
    bool exists = false;
    struct stat existing {};
    bool inPlace = false;  // only a write over the old file itself can keep what it has
    std::unique_ptr<TNewFile> file;
};

namespace {

/// Looks at the target of a save: where it is, whether it exists, and how it may be replaced.
std::unique_ptr<TStagedReplace::TState> LookAtTarget(const std::string& path, TUniqueFd& old) {
    if (path.empty()) throw TFileError("no file name", "no file name");
    auto state = std::make_unique<TStagedReplace::TState>();
    state->target = ResolveSaveTarget(path);
    const std::string& target = state->target;
    state->name = NameOf(target);
    const std::string& name = state->name;
    if (name.empty() || name == "." || name == "..") FailOnFile("cannot replace", target, EISDIR);
    state->folder = OpenFolder(DirectoryOf(target));
    const int folder = state->folder.Get();
    const long nameMax = ::fpathconf(folder, _PC_NAME_MAX);
    if (nameMax > 0 && name.size() > static_cast<std::size_t>(nameMax)) {
        FailOnFile("cannot create", target, ENAMETOOLONG);
    }
    old = OpenOldFile(folder, name, target);
    struct stat& existing = state->existing;
    state->exists = old.Get() >= 0;
    if (state->exists && ::fstat(old.Get(), &existing) != 0) {
        FailOnFile("cannot replace", target, errno);
    }
    if (state->exists) {
        if (S_ISDIR(existing.st_mode)) FailOnFile("cannot replace", target, EISDIR);
        if (!S_ISREG(existing.st_mode)) FailNotRegular(target);
        // Leave alone a file the user may not write, even where the folder would allow
        // replacing it; asked without opening it, which file watchers would report.
        if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) {
            FailOnFile("cannot write", target, errno);
        }
        const bool folderWritable = ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
        state->inPlace = existing.st_nlink > 1 || !folderWritable || !CanKeepOwner(existing);
    }
    return state;
}

/// Writes the new file beside the target, with what the old one had, not yet flushed.
void WriteNewFile(TStagedReplace::TState& state, const TUniqueFd& old,
                  const TContentWriter& write) {
    state.file = std::make_unique<TNewFile>(state.folder.Get(), state.target);
    write(state.file->Get(), state.target);
    if (state.exists) {
        KeepAttributes(state.file->Get(),
                       TAttributeSource(old.Get(), state.folder.Get(), state.name, state.existing),
                       state.existing, state.target);
    }
}

/// Puts the complete, flushed new file in place of the target. One save at a time links and
/// renames in a folder (one opened only as a place cannot be locked; its saves go unlocked).
void PutInPlace(TStagedReplace::TState& state, TWorkMeter* meter, TLinkRecord* record) {
    const int folder = state.folder.Get();
    const bool lockable = (::fcntl(folder, F_GETFL) & O_PATH) == 0;
    if (lockable) LockForSave(folder, state.target, meter);
    try {
        state.file->Replace(state.name, state.exists, record);
    } catch (...) {
        if (lockable) ::flock(folder, LOCK_UN);
        state.file.reset();  // its temporary name goes while the record still holds it
        throw;
    }
    if (lockable) ::flock(folder, LOCK_UN);
    state.file.reset();
}

/// The folders' file systems and the folders themselves, each once.
struct TFolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const TFolderId&) const = default;
};

TFolderId IdOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {0, 0};
    return {info.st_dev, info.st_ino};
}

}  // namespace

void ReplaceFile(const std::string& path, const TContentWriter& write, TWorkMeter* meter) {
    TUniqueFd old(-1);
    const std::unique_ptr<TStagedReplace::TState> state = LookAtTarget(path, old);
    if (state->inPlace) {
        WriteInPlace(state->folder.Get(), state->name, state->existing, state->target, write,
                     meter);
        return;
    }
    WriteNewFile(*state, old, write);
    Flush(state->file->Get(), state->target);
    std::unique_ptr<TLinkRecord> record;
    if (state->file->NeedsTemporaryName(state->exists)) {
        record = TLinkRecord::Open();
        if (record) record->Add({state->file->PlanTemporaryName()});
    }
    PutInPlace(*state, meter, record.get());
    ::fsync(state->folder.Get());  // the new name made durable; the file is complete either way
}

TStagedReplace::TStagedReplace(std::unique_ptr<TState> state) : state_(std::move(state)) {}
TStagedReplace::TStagedReplace(TStagedReplace&&) noexcept = default;
TStagedReplace& TStagedReplace::operator=(TStagedReplace&&) noexcept = default;
TStagedReplace::~TStagedReplace() = default;

const std::string& TStagedReplace::Target() const { return state_->target; }

TStagedReplace StageReplace(const std::string& path, const TContentWriter& write) {
    TUniqueFd old(-1);
    std::unique_ptr<TStagedReplace::TState> state = LookAtTarget(path, old);
    if (state->inPlace) {
        // Written over the old file now, with its copy kept aside: nothing waits.
        WriteInPlace(state->folder.Get(), state->name, state->existing, state->target, write,
                     nullptr);
    } else {
        WriteNewFile(*state, old, write);
    }
    return TStagedReplace(std::move(state));
}

std::vector<std::exception_ptr> CommitReplaces(std::vector<TStagedReplace>& staged) {
    std::vector<std::exception_ptr> failures(staged.size());
    const auto waiting = [&](std::size_t i) {
        return !failures[i] && staged[i].state_ && staged[i].state_->file;
    };
    // One flush of each file system holds every new file's bytes and attributes; where that
    // fails, each file of it is flushed alone, so that a failure names its file.
    std::vector<dev_t> flushed;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (!waiting(i)) continue;
        const TStagedReplace::TState& state = *staged[i].state_;
        const dev_t device = IdOf(state.folder.Get()).device;
        if (std::find(flushed.begin(), flushed.end(), device) != flushed.end()) continue;
        if (::syncfs(state.file->Get()) == 0) {
            flushed.push_back(device);
            continue;
        }
        for (std::size_t k = i; k < staged.size(); ++k) {
            if (!waiting(k) || IdOf(staged[k].state_->folder.Get()).device != device) continue;
            try {
                Flush(staged[k].state_->file->Get(), staged[k].state_->target);
            } catch (...) {
                failures[k] = std::current_exception();
            }
        }
    }
    // Every temporary name is on record, in one flush, before the first is linked.
    std::vector<TPlannedLink> planned;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (!waiting(i)) continue;
        TStagedReplace::TState& state = *staged[i].state_;
        if (state.file->NeedsTemporaryName(state.exists)) {
            planned.push_back(state.file->PlanTemporaryName());
        }
    }
    std::unique_ptr<TLinkRecord> record;
    if (!planned.empty()) record = TLinkRecord::Open();
    if (record) record->Add(planned);
    std::vector<TFolderId> folders;
    std::vector<int> folderFds;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (!waiting(i)) continue;
        try {
            PutInPlace(*staged[i].state_, nullptr, record.get());
        } catch (...) {
            failures[i] = std::current_exception();
            continue;
        }
        const int fd = staged[i].state_->folder.Get();
        const TFolderId id = IdOf(fd);
        if (std::find(folders.begin(), folders.end(), id) == folders.end()) {
            folders.push_back(id);
            folderFds.push_back(fd);
        }
    }
    for (const int fd : folderFds) ::fsync(fd);  // the new names made durable
    return failures;
}

void SetInPlaceFaultForTests(TInPlaceFault fault) { inPlaceFault = fault; }

void SetLinkedFaultForTests(TLinkedFault fault) { linkedFault = fault; }

}  // namespace stravo
