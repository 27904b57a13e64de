/*
 * Keeps a flushed copy of a file's old bytes while that file is overwritten in place, and at a
 * later start settles what a crash interrupted. A save has two files in the aside folder that
 * share a random name: the copy, and a locked record whose first line holds a state. The state
 * moves from copying to writing to settled, and the flushes are ordered so that the state on disk
 * never promises more than the disk holds. TSaveRecord drives this for a running save; recovery
 * reads the records back and forgets them, restores the target or reports the copy. The kernel
 * drops a record's lock when its holder dies.
 */
#include "document/save_records.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string_view>
#include <utility>

#include "document/link_record.h"
#include "document/record_text.h"
#include "document/save_lock.h"

namespace stravo {
namespace {

// The record's first line, "stravo-save STATE": the state is overwritten in place, each
// the same length, so that one small write moves the record on.
constexpr char kMagic[] = "stravo-save ";
// Without the terminating zero the magic is 12 bytes, so the state fills bytes 12 to 18 and the
// newline at byte 19 is never rewritten.
constexpr std::size_t kStateAt = sizeof kMagic - 1;
constexpr std::size_t kStateSize = 7;
constexpr char kCopying[] = "copying";  // the file is untouched; the copy may be partial
constexpr char kWriting[] = "writing";  // the copy is whole; the file may be torn
constexpr char kSettled[] = "settled";  // the file is whole; record and copy may go
constexpr char kCopyPrefix[] = "aside-";
constexpr char kRecordSuffix[] = ".record";
constexpr char kUnnamedSuffix[] = ".record.new";
// Upper bound of what ReadRecord takes in: 65536 bytes. A longer record would be seen cut short.
constexpr std::size_t kMaxRecordSize = 1 << 16;

// Six characters of prefix and sixteen hex digits make 22, which fits the buffer with its zero.
// The name has no dot, which is how RecoverFolder tells a copy from a record.
std::string RandomName() {
    std::random_device random;
    char text[32];
    std::snprintf(text, sizeof text, "%s%08x%08x", kCopyPrefix, random(), random());
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Takes the reason from errno, so it must be called before anything else can change errno after
// the failed call.
[[noreturn]] void FailWith(const std::string& message) {
    throw TFileError(message, std::strerror(errno));
}

void WriteAll(int fd, const std::string& bytes) {
    for (std::size_t put = 0; put < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailWith("cannot write the record of a save");
        // A write may take fewer bytes than asked: after 60 of 100, the next call starts at byte
        // 60 with 40 left.
        put += static_cast<std::size_t>(n);
    }
}

/// Copies every byte of `from` to `to`, both from their start; `to` is cut to the copy.
void CopyAll(int from, int to) {
    const auto fail = [] { throw TFileError(std::strerror(errno), std::strerror(errno)); };
    // Both descriptors may stand anywhere, often at the end after an earlier copy, so each copy
    // rewinds them. This is what lets PutBack read the same descriptor the constructor wrote.
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) fail();
    for (;;) {
        // Null offsets make the kernel use and advance the descriptors' own positions, so the
        // buffered fallback carries on exactly where this call stopped.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 30, 0);
        if (n == 0) break;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) fail();
        // No copy in the kernel between these files: copy through a buffer.
        std::vector<char> buffer(std::size_t{1} << 20);
        for (;;) {
            const ssize_t got = ::read(from, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) fail();
            if (got == 0) break;
            for (ssize_t put = 0; put < got;) {
                const ssize_t w =
                    ::write(to, buffer.data() + put, static_cast<std::size_t>(got - put));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) fail();
                put += w;
            }
        }
        break;
    }
    // The position of `to` is now the length copied. Cutting there matters when putting back: 300
    // old bytes over 500 new ones would otherwise leave 200 new bytes at the end.
    const off_t end = ::lseek(to, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(to, end) != 0) fail();
}

/// The folder's absolute path as the kernel knows it, for a record read from any folder.
std::string AbsoluteTarget(const std::string& target, int folder) {
    // Recovery may run with another working directory, so a relative target is resolved now. With
    // the folder open at /home/u/docs, "docs/a.txt" becomes "/home/u/docs/a.txt": only the last
    // component of the target is kept.
    if (!target.empty() && target[0] == '/') return target;
    std::string link(4096, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t n = ::readlink(self.c_str(), link.data(), link.size());
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // A result that fills the whole buffer may have been truncated, so it is not used and the
    // working directory serves instead.
    if (n > 0 && link[0] == '/' && static_cast<std::size_t>(n) < link.size()) {
        link.resize(static_cast<std::size_t>(n));
        // The root is replaced by nothing, so that the result is "/a.txt" and not "//a.txt".
        return (link == "/" ? "" : link) + '/' + name;
    }
    char* cwd = ::getcwd(nullptr, 0);
    std::string absolute = cwd != nullptr ? std::string(cwd) + '/' + target : target;
    std::free(cwd);
    return absolute;
}

/// A record as read back: its state and fields.
struct TRecord {
    std::string state;
    std::map<std::string, std::string> fields;
    // A missing field reads as empty, which matches no number or copy name, so an incomplete
    // record fails the caller's comparisons without a separate check.
    std::string Field(const std::string& key) const {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    }
};

// Succeeds only when the magic matches and every field line ends in a newline. The state is not
// checked against the known ones, and a record with no field lines passes too, so callers must
// still compare the fields they need.
bool ReadRecord(int fd, TRecord& record) {
    std::string text(kMaxRecordSize, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    if (n <= 0) return false;
    text.resize(static_cast<std::size_t>(n));
    if (text.compare(0, kStateAt, kMagic) != 0) return false;
    record.state = text.substr(kStateAt, kStateSize);
    for (std::size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();) {
        const std::size_t end = text.find('\n', at + 1);
        if (end == std::string::npos) return false;  // cut short
        const std::string line = text.substr(at + 1, end - at - 1);
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) {
            // Splits at the first space only, so a path with spaces stays whole: "target /a b"
            // gives the value "/a b". A repeated key keeps its last value.
            record.fields[line.substr(0, space)] = line.substr(space + 1);
        }
        at = end;
    }
    return true;
}

}  // namespace

TSaveRecord::TSaveRecord(TTrustedFolder folder, int file, const struct stat& old, int targetFolder,
                         const std::string& target)
    : folder_(std::move(folder)) {
    const int at = folder_.fd.Get();
    try {
        // The record is written under a name recovery leaves alone, locked, then named: a
        // record is never seen unlocked while its save runs.
        std::string unnamed;
        int fd = -1;
        // A name already taken leads to another try; any other error ends the save at once. After
        // 100 taken names the check below the loop reports the last error.
        for (int i = 0; i < 100 && fd < 0; ++i) {
            copyName_ = RandomName();
            unnamed = copyName_ + kUnnamedSuffix;
            fd = ::openat(at, unnamed.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                          0600);
            if (fd < 0 && errno != EEXIST) FailWith("cannot make the record of a save");
        }
        if (fd < 0) FailWith("cannot make the record of a save");
        record_ = TUniqueFd(fd);
        // From here RemoveAll can find the record. The name switches to the final one only after
        // the rename succeeds, so a cleanup unlinks whichever name exists.
        recordName_ = unnamed;
        if (!TryLockForSave(fd)) FailWith("cannot lock the record of a save");
        char numbers[160];
        // The longest values take 127 characters, within the 160. Device, inode and size are plain
        // decimal because recovery compares them as text with std::to_string.
        std::snprintf(numbers, sizeof numbers,
                      "device %" PRIuMAX "\ninode %" PRIuMAX "\nsize %" PRIdMAX "\ntime %" PRIdMAX
                      ".%09ld\nmode %04o\n",
                      static_cast<uintmax_t>(old.st_dev), static_cast<uintmax_t>(old.st_ino),
                      static_cast<intmax_t>(old.st_size), static_cast<intmax_t>(old.st_mtim.tv_sec),
                      old.st_mtim.tv_nsec, static_cast<unsigned>(old.st_mode & 07777));
        WriteAll(fd, std::string(kMagic) + kCopying + "\ntarget " +
                         EscapeRecordField(AbsoluteTarget(target, targetFolder)) + '\n' + numbers +
                         "copy " + copyName_ + '\n');
        // Flushed before the rename, so that the final name does not come to stand for a record
        // whose content is not yet on disk.
        if (::fsync(fd) != 0) FailWith("cannot write the record of a save");
        const std::string named = copyName_ + kRecordSuffix;
        if (::renameat(at, unnamed.c_str(), at, named.c_str()) != 0) {
            FailWith("cannot name the record of a save");
        }
        recordName_ = named;
        const int copy = ::openat(at, copyName_.c_str(),
                                  O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (copy < 0) FailWith("cannot make a copy");
        // Set only once the file was created here, so a cleanup never unlinks a copy that O_EXCL
        // refused to open.
        copy_ = TUniqueFd(copy);
        // This leaves the position of `file` at its end; whoever writes the new content must go
        // back to the start first.
        CopyAll(file, copy);
        // The copy's bytes and both names in the folder must be on disk before the state says
        // "writing", since recovery then relies on the copy to overwrite the target.
        if (::fsync(copy) != 0 || ::fsync(at) != 0) FailWith("cannot write a copy");
        SetState(kWriting);
    } catch (const std::exception& e) {
        // The destructor does not run for a constructor that throws, so the files are removed
        // here.
        RemoveAll();
        const auto* fileError = dynamic_cast<const TFileError*>(&e);
        // The short reason is carried on apart from the message, which grows by the file and
        // folder names.
        const std::string reason = fileError != nullptr ? fileError->Reason() : e.what();
        throw TFileError(
            "cannot keep a copy of '" + target + "' in '" + folder_.path + "': " + e.what(),
            reason);
    }
}

TSaveRecord::~TSaveRecord() {
    // After a crash-like exit during writing the copy may be the only whole old text, so both
    // files stay.
    if (!writing_) RemoveAll();
}

void TSaveRecord::SetState(const char* state) {
    // Overwrites the seven state bytes in place and flushes them. `writing_` changes only after
    // that, so a failed settling still counts as writing and the destructor keeps the copy.
    if (::pwrite(record_.Get(), state, kStateSize, kStateAt) != static_cast<ssize_t>(kStateSize) ||
        ::fsync(record_.Get()) != 0) {
        FailWith("cannot write the record of a save");
    }
    writing_ = std::string_view(state) == kWriting;
}

// Returns true only once the old bytes are flushed, which is what makes it right to call Settle
// afterwards.
bool TSaveRecord::PutBack(int file) noexcept {
    try {
        CopyAll(copy_.Get(), file);
        return ::fsync(file) == 0;
    } catch (...) {
        return false;
    }
}

// Deletes the copy, so the target must already be whole and flushed. The settled state goes to
// disk first: a crash between the two removals then finds a record that asks for no restore.
void TSaveRecord::Settle() noexcept {
    try {
        SetState(kSettled);
    } catch (...) {
        return;  // recovery finds it "writing" and puts back the old text
    }
    RemoveAll();
}

void TSaveRecord::RemoveAll() noexcept {
    // The copy goes first: a record alone says nothing is lost.
    if (copy_.Get() >= 0) ::unlinkat(folder_.fd.Get(), copyName_.c_str(), 0);
    // Closing the record releases its lock, so that happens after both names are gone. Calling
    // this again does nothing, as the descriptors are then -1.
    if (record_.Get() >= 0) ::unlinkat(folder_.fd.Get(), recordName_.c_str(), 0);
    copy_ = TUniqueFd(-1);
    record_ = TUniqueFd(-1);
    writing_ = false;
}

namespace {

using TOutcome = TRecoveredSave::TOutcome;

/// Record and copy go, the record last, once its state says nothing is lost.
void Forget(int folder, const std::string& record, const std::string& copy) {
    // An empty `copy` means there is none to remove, as when the user already deleted it.
    if (!copy.empty()) ::unlinkat(folder, copy.c_str(), 0);
    ::unlinkat(folder, record.c_str(), 0);
    ::fsync(folder);
}

/// Settles the save `name` records, unless it still runs; what the user must hear, if
/// anything, is added to `found`.
void RecoverRecord(const TTrustedFolder& folder, const std::string& name,
                   std::vector<TRecoveredSave>& found) {
    const int at = folder.fd.Get();
    struct stat opened {};
    TUniqueFd record = OpenRecordToSettle(folder, name, O_RDWR, opened);
    if (record.Get() < 0) return;  // gone, its save still runs, or settled meanwhile
    // Drops the seven characters of ".record"; the copy's name must also match the one written
    // inside the record.
    const std::string copyName = name.substr(0, name.size() - (sizeof kRecordSuffix - 1));
    const std::string copyPath = folder.path + '/' + copyName;
    TRecord fields;
    if (!ReadRecord(record.Get(), fields) || fields.Field("copy") != copyName) {
        found.push_back({TOutcome::CopyKept, {}, copyPath, "its record cannot be read"});
        return;
    }
    const std::string target = UnescapeRecordField(fields.Field("target"));
    if (fields.state != kWriting) {
        Forget(at, name, copyName);  // the file was never touched, or is whole
        return;
    }
    TUniqueFd copy(::openat(at, copyName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (copy.Get() < 0 && errno == ENOENT) {
        // Removed by the user: said once, then the record goes too.
        found.push_back({TOutcome::Failed, target, copyPath, "the copy of its old text is gone"});
        Forget(at, name, {});
        return;
    }
    struct stat copyInfo {};
    // A copy whose length differs from the recorded size is never written over the target. Record
    // and copy stay where they are.
    if (copy.Get() < 0 || ::fstat(copy.Get(), &copyInfo) != 0 ||
        std::to_string(copyInfo.st_size) != fields.Field("size")) {
        found.push_back(
            {TOutcome::Failed, target, copyPath, "the copy of its old text is incomplete"});
        return;
    }
    // O_NONBLOCK keeps a pipe now standing at this path from blocking the start, and O_NOFOLLOW
    // refuses a symbolic link in the last component.
    const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    TUniqueFd file(fd);
    if (fd < 0) {
        const int error = errno;
        found.push_back({TOutcome::CopyKept, target, copyPath,
                         error == ENOENT
                             ? std::string("the file is gone")
                             : "the file cannot be opened: " + std::string(std::strerror(error))});
        return;
    }
    struct stat now {};
    // The path alone is not enough: a file replaced by rename has another inode, and its newer
    // content must not be overwritten with the old text.
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) ||
        std::to_string(now.st_dev) != fields.Field("device") ||
        std::to_string(now.st_ino) != fields.Field("inode")) {
        found.push_back(
            {TOutcome::CopyKept, target, copyPath, "the file is no longer the one saved"});
        return;
    }
    if (!TryLockForSave(fd)) return;  // a new save of it runs: it writes the file whole
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    try {
        CopyAll(copy.Get(), fd);
        if (::fsync(fd) != 0) FailWith("cannot write");
    } catch (const std::exception& e) {
        // The record still says "writing", so the next start tries the restore again.
        found.push_back({TOutcome::Failed, target, copyPath, e.what()});
        return;
    }
    ::fchmod(fd, static_cast<mode_t>(std::stoul("0" + fields.Field("mode"), nullptr, 8)));
    // Crash-safe: until the record says so, the next start restores again.
    if (::pwrite(record.Get(), kSettled, kStateSize, kStateAt) ==
            static_cast<ssize_t>(kStateSize) &&
        ::fsync(record.Get()) == 0) {
        Forget(at, name, copyName);
    }
    found.push_back({TOutcome::Restored, target, copyPath, {}});
}

void RecoverFolder(const TTrustedFolder& folder, std::vector<TRecoveredSave>& found) {
    // The directory stream takes over its descriptor and closes it, so it gets a duplicate and the
    // folder's own stays usable.
    const int listFd = ::dup(folder.fd.Get());
    if (listFd < 0) return;
    DIR* list = ::fdopendir(listFd);
    if (list == nullptr) {
        ::close(listFd);
        return;
    }
    // All names are read before any is handled, because recovery removes entries from this same
    // folder. A name may therefore be gone by its turn.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(list)) names.emplace_back(entry->d_name);
    ::closedir(list);
    const auto has = [&](const std::string& name) {
        struct stat info {};
        return ::fstatat(folder.fd.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    };
    for (const std::string& name : names) {
        if (IsLinkRecordName(name)) RemoveRecordedLinks(folder, name);
        if (!name.starts_with(kCopyPrefix)) continue;
        if (EndsWith(name, kUnnamedSuffix)) {
            // A record never named: its save stopped before any copy was made.
            TUniqueFd fd(
                ::openat(folder.fd.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.Get() >= 0 && TryLockForSave(fd.Get())) {
                ::unlinkat(folder.fd.Get(), name.c_str(), 0);
            }
        } else if (EndsWith(name, kRecordSuffix)) {
            // The record is looked for before the copy, since a finishing save removes the copy
            // first: if its record is already gone, the second look finds no copy either, and
            // nothing is reported.
            RecoverRecord(folder, name, found);
        } else if (name.find('.') == std::string::npos && !has(name + kRecordSuffix) && has(name)) {
            found.push_back(
                {TOutcome::CopyKept, {}, folder.path + '/' + name, "no record says whose it is"});
        }
    }
}

}  // namespace

std::vector<TRecoveredSave> RecoverUnfinishedSaves() {
    std::vector<TRecoveredSave> found;
    std::vector<std::string> seen;
    for (const std::string& candidate : AsideFolderCandidates()) {
        try {
            TTrustedFolder folder = OpenTrustedFolder(candidate, false);
            struct stat info {};
            ::fstat(folder.fd.Get(), &info);
            // Two candidate paths may lead to one folder; device and inode identify it, so its
            // leftovers are not handled or reported twice.
            const std::string id = std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
            seen.push_back(id);
            RecoverFolder(folder, found);
        } catch (const TFileError&) {
            // A folder that cannot be trusted holds no copy of ours.
        }
    }
    return found;
}

std::string DescribeRecoveredSave(const TRecoveredSave& save) {
    // The quotes belong to a known path only; without a target the sentence speaks of an unknown
    // file.
    const std::string file = save.target.empty() ? "an unknown file" : "'" + save.target + "'";
    switch (save.outcome) {
        case TOutcome::Restored:
            return "A save of " + file + " did not finish: its old text was put back.";
        case TOutcome::CopyKept:
            return "A copy of the old text of " + file + " is kept in '" + save.copy + "' (" +
                   save.reason + ").";
        case TOutcome::Failed:
            break;
    }
    return "A save of " + file + " did not finish, and its old text could not be put back (" +
           save.reason + "); it is kept in '" + save.copy + "'.";
}

}  // namespace stravo
