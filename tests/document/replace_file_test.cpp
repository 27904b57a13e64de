// Saving over what already stands at the target: links, attributes, hard links, limits and
// crashes. Whatever happens, only the named file (or its link target) changes, it keeps what
// it had, and nothing is left behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <sys/file.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "document/file_output.h"
#include "document/safe_replace.h"
#include "document/save_lock.h"
#include "document/save_records.h"
#include "document/text_file.h"
#include "tests/support/temp_folder_fixture.h"

namespace stravo {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr uid_t kNobody = 65534;

class ReplaceFileTest : public TTempFolderTest {
  protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        // Copies kept aside during in-place writes go here, where the test can see them.
        hidden_ = "cache";
        fs::create_directory(dir_ / hidden_);
        ::setenv("XDG_CACHE_HOME", (dir_ / hidden_).c_str(), 1);
    }
    /// Files kept aside by in-place writes and not removed.
    std::size_t FilesAside() const {
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir_ / hidden_)) {
            count += entry.is_regular_file() ? 1 : 0;
        }
        return count;
    }
    /// Runs `body` in a child process and gives its wait status.
    static int InChild(const std::function<void()>& body) {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                body();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        return status;
    }
};

const Lines kNew = {"new", "text"};
const std::string kNewBytes = "new\r\ntext\r\n";

// ---- links ----

TEST_F(ReplaceFileTest, ALinkLeadsToTheFileItNamesHoweverLong) {
    // A link text longer than any first guess at its size: five folders of 60 bytes.
    std::string deep;
    for (int i = 0; i < 5; ++i) deep += (i > 0 ? "/" : "") + std::string(60, char('a' + i));
    fs::create_directories(dir_ / deep);
    const std::string target = Write(deep + "/target.txt", "old");
    fs::create_symlink(deep + "/target.txt", PathOf("link.txt"));
    Save(PathOf("link.txt"), kNew);
    EXPECT_EQ(Read(target), kNewBytes);
    EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
}

// /proc/self/fd/N (what /dev/stdout leads to) reports a size of 64 whatever its text: a
// text cut there named another file, which the save replaced.
TEST_F(ReplaceFileTest, AnOpenDescriptorLeadsToItsOwnFile) {
    const std::string name = std::string(120, 'n') + ".txt";
    const std::string target = Write(name, "old");
    const std::string cut = target.substr(0, 65);
    ASSERT_LT(cut.size(), target.size());
    const std::string bystander = Write(cut.substr(dir_.string().size() + 1), "bystander");
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Save("/proc/self/fd/" + std::to_string(fd), kNew);
    ::close(fd);
    EXPECT_EQ(Read(target), kNewBytes);
    EXPECT_EQ(Read(bystander), "bystander");
}

// Links whose text names no file: the save fails and writes nothing anywhere.
TEST_F(ReplaceFileTest, ALinkToNoFileNameFails) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    const std::string deleted = Write("deleted.txt", "old");
    const int deletedFd = ::open(deleted.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(deletedFd, 0);
    ASSERT_EQ(::unlink(deleted.c_str()), 0);  // its link now reads "... (deleted)"
    for (const int fd : {pipeEnds[1], deletedFd}) {
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        EXPECT_THROW(Save(link, kNew), TFileError) << link;
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{});
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::close(deletedFd);
}

// ---- what a replaced file keeps ----

/// What a file has besides its bytes.
struct Attributes {
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::map<std::string, std::string> extended;
    bool operator==(const Attributes&) const = default;
};

Attributes AttributesOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    Attributes a{info.st_uid, info.st_gid, info.st_mode & 07777, {}};
    std::string names(4096, '\0');
    const ssize_t n = ::listxattr(path.c_str(), names.data(), names.size());
    for (std::size_t at = 0; n > 0 && at < static_cast<std::size_t>(n);) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        std::string value(4096, '\0');
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
        a.extended[name] = value;
    }
    return a;
}

void PrintTo(const Attributes& a, std::ostream* out) {
    *out << "owner " << a.owner << ", group " << a.group << ", mode 0" << std::oct << a.mode
         << std::dec;
    for (const auto& [name, value] : a.extended) {
        *out << ", " << name << " (" << value.size() << ")";
    }
}

/// An access ACL in the kernel's form: the owner rw, user `nobody` rw, the owning group r,
/// the mask rw, others nothing. Its mask is wider than the owning group's entry.
std::string AccessAcl() {
    std::string acl;
    const auto put32 = [&](std::uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        put32(id);
    };
    put32(2);                 // version
    entry(0x01, 6, ~0u);      // owner
    entry(0x02, 6, kNobody);  // a named user
    entry(0x04, 4, ~0u);      // owning group
    entry(0x10, 6, ~0u);      // mask
    entry(0x20, 0, ~0u);      // others
    return acl;
}

struct KeepCase {
    const char* name;
    /// Gives the old file what it should keep; false when this file system cannot.
    std::function<bool(const std::string& path)> prepare;
};

TEST_F(ReplaceFileTest, AReplacedFileKeepsWhatItHad) {
    const bool root = ::geteuid() == 0;
    const KeepCase cases[] = {
        {"owner, group, setuid and setgid",
         [&](const std::string& path) {
             if (root) {
                 EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
             }
             return ::chmod(path.c_str(), root ? 06754 : 02640) == 0;
         }},
        {"a user attribute",
         [](const std::string& path) {
             return ::setxattr(path.c_str(), "user.stravo.note", "kept", 4, 0) == 0;
         }},
        {"an ACL whose mask is wider than the group",
         [](const std::string& path) {
             const std::string acl = AccessAcl();
             return ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(),
                               0) == 0;
         }},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("out.txt", "old");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        if (!c.prepare(path)) {
            std::cout << "skipped, not supported here: " << c.name << '\n';
            continue;
        }
        const Attributes before = AttributesOf(path);
        Save(path, kNew);
        EXPECT_EQ(Read(path), kNewBytes);
        EXPECT_EQ(AttributesOf(path), before);
        EXPECT_EQ(Entries(), std::vector<std::string>{"out.txt"});
        fs::remove(path);
    }
}

// A file with a second name is written in place: both names show the new text.
TEST_F(ReplaceFileTest, AHardLinkedFileIsWrittenInPlace) {
    const std::string path = Write("out.txt", std::string(100000, 'o'));
    fs::create_hard_link(path, PathOf("other.txt"));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    Save(PathOf("other.txt"), kNew);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(Read(path), kNewBytes);
    EXPECT_EQ(FilesAside(), 0u);
}

// Bytes that go straight to the disk, past the page cache, land as the others do: in a new
// file, and over a longer hard-linked one, which ends where the new text does.
TEST_F(ReplaceFileTest, ASaveStraightToTheDiskKeepsEveryByte) {
    TFileOutput::SetDirectFrom(1);
    Lines lines;
    std::string bytes;
    for (int i = 0; i < 200000; ++i) {
        lines.push_back(
            std::string(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26)));
        bytes += lines.back() + "\r\n";
    }
    const std::string fresh = PathOf("fresh.txt");
    Save(fresh, lines);
    const std::string linked = Write("linked.txt", std::string(bytes.size() + 12345, 'o'));
    fs::create_hard_link(linked, PathOf("other.txt"));
    Save(linked, lines);
    TFileOutput::SetDirectFrom(0);
    EXPECT_TRUE(Read(fresh) == bytes);
    EXPECT_TRUE(Read(PathOf("other.txt")) == bytes);
    EXPECT_EQ(FilesAside(), 0u);
}

TEST_F(ReplaceFileTest, AFailedInPlaceWritePutsTheOldBytesBack) {
    const std::string old(5000, 'o');
    const std::string path = Write("out.txt", old);
    fs::create_hard_link(path, PathOf("other.txt"));
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 8192;  // room for the copy aside, not for the new text
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(Save(path, Lines(10000, "0123456789")), TFileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Read(PathOf("other.txt")), old);
    EXPECT_EQ(FilesAside(), 0u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"other.txt", "out.txt"}));
}

/// Writes `bytes` from the file's start and then throws, as a disk that fails part way.
TContentWriter FailingAfter(const std::string& bytes) {
    return [bytes](int fd, const std::string& target) {
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            FailOnFile("cannot write", target, errno);
        }
        FailOnFile("cannot write", target, EIO);
    };
}

// Neither the write nor the putting back works: the error names the copy, the copy holds
// the old text, and the next start puts it back.
TEST_F(ReplaceFileTest, AnInPlaceWriteThatCannotPutBackNamesTheCopy) {
    const std::string old(200000, 'o');
    for (const std::size_t written : {std::size_t{1}, std::size_t{150000}, std::size_t{500000}}) {
        SCOPED_TRACE(written);
        const std::string path = Write("out.txt", old);
        fs::create_hard_link(path, PathOf("other.txt"));
        SetInPlaceFaultForTests([](TInPlaceStep step, int) {
            if (step == TInPlaceStep::PuttingBack) throw TFileError("put back failed");
        });
        std::string copy;
        try {
            ReplaceFile(path, FailingAfter(std::string(written, 'n')));
            ADD_FAILURE() << "the save succeeded";
        } catch (const TTornFileError& e) {
            copy = e.CopyPath();
            EXPECT_NE(std::string(e.what()).find(copy), std::string::npos) << e.what();
            EXPECT_EQ(e.Reason(), "Input/output error");
        }
        SetInPlaceFaultForTests(nullptr);
        EXPECT_EQ(Read(copy), old);
        EXPECT_NE(Read(path), old);

        const std::vector<TRecoveredSave> found = RecoverUnfinishedSaves();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].outcome, TRecoveredSave::TOutcome::Restored);
        EXPECT_EQ(Read(PathOf("other.txt")), old);
        EXPECT_EQ(FilesAside(), 0u);
        fs::remove(path);
        fs::remove(PathOf("other.txt"));
    }
}

// Two saves at once of one hard-linked file: the first stops half way and waits a while for
// the second to begin writing. The file ends as one of them whole, and both succeed.
TEST_F(ReplaceFileTest, TwoSavesOfAHardLinkedFileEndAsOneWhole) {
    const std::string path = Write("out.txt", std::string(50000, 'o'));
    fs::create_hard_link(path, PathOf("other.txt"));
    const std::string half(20000, 'a');
    std::atomic<bool> firstHalfWay{false};
    std::atomic<bool> secondWriting{false};
    std::atomic<int> saved{0};
    std::thread first([&] {
        ReplaceFile(path, [&](int fd, const std::string&) {
            ASSERT_EQ(::write(fd, half.data(), half.size()), 20000);
            firstHalfWay = true;
            for (int i = 0; i < 300 && !secondWriting; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(::write(fd, half.data(), half.size()), 20000);
        });
        ++saved;
    });
    while (!firstHalfWay) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread second([&] {
        ReplaceFile(PathOf("other.txt"), [&](int fd, const std::string&) {
            secondWriting = true;
            const std::string all(40000, 'b');
            ASSERT_EQ(::write(fd, all.data(), all.size()), 40000);
        });
        ++saved;
    });
    first.join();
    second.join();
    EXPECT_EQ(saved, 2);
    const std::string result = Read(path);
    EXPECT_TRUE(result == std::string(40000, 'a') || result == std::string(40000, 'b'))
        << "mixed: starts " << result.substr(0, 10) << ", ends " << result.substr(39990);
    EXPECT_EQ(FilesAside(), 0u);
}

// A save that finds another holding the file waits a bounded time, then says why it failed.
TEST_F(ReplaceFileTest, ASaveThatCannotGetTheFileFailsClearly) {
    const std::string path = Write("out.txt", "old");
    fs::create_hard_link(path, PathOf("other.txt"));
    const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    SetSaveLockWait(std::chrono::milliseconds(100));
    try {
        Save(path, kNew);
        ADD_FAILURE() << "saved while another save held the file";
    } catch (const TFileError& e) {
        EXPECT_EQ(e.Reason(), "another save of this file is running");
    }
    SetSaveLockWait(std::chrono::milliseconds(5000));
    ::close(held);
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(FilesAside(), 0u);
}

// With no folder for copies that can be trusted, a save in place is refused and nothing is
// written: not the file, not the planted link's target.
TEST_F(ReplaceFileTest, ASaveInPlaceWithoutATrustedFolderIsRefused) {
    const std::string path = Write("out.txt", "old");
    fs::create_hard_link(path, PathOf("other.txt"));
    fs::create_directory(dir_ / "cache/planted");
    fs::create_symlink(dir_ / "cache/planted", dir_ / "cache/stravo");
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    const char* runValue = std::getenv("XDG_RUNTIME_DIR");
    const std::string run = runValue != nullptr ? runValue : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_RUNTIME_DIR");
    try {
        Save(path, kNew);
        ADD_FAILURE() << "written in place without a copy";
    } catch (const TFileError& e) {
        EXPECT_NE(e.Reason().find("symbolic link"), std::string::npos) << e.Reason();
    }
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
    if (!run.empty()) ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    EXPECT_EQ(Read(path), "old");
    EXPECT_TRUE(fs::is_empty(dir_ / "cache/planted"));
}

// The old file's attributes come from the file opened at the start: its folder swapped for
// a link to another folder part way gives the new file nothing of the other folder's file.
TEST_F(ReplaceFileTest, AttributesComeFromTheFileOpenedNotItsName) {
    fs::create_directory(dir_ / "mine");
    fs::create_directory(dir_ / "theirs");
    const std::string path = Write("mine/out.txt", "old");
    const std::string theirs = Write("theirs/out.txt", "theirs");
    if (::setxattr(path.c_str(), "user.stravo.note", "mine", 4, 0) != 0 ||
        ::setxattr(theirs.c_str(), "user.stravo.note", "theirs", 6, 0) != 0) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    ReplaceFile(path, [&](int fd, const std::string&) {
        ASSERT_EQ(::write(fd, "new", 3), 3);
        fs::rename(dir_ / "mine", dir_ / "mine.real");
        fs::create_directory_symlink(dir_ / "theirs", dir_ / "mine");
    });
    const std::string saved = PathOf("mine.real/out.txt");
    EXPECT_EQ(Read(saved), "new");
    EXPECT_EQ(AttributesOf(saved).extended["user.stravo.note"], "mine");
    EXPECT_EQ(Read(theirs), "theirs");
}

// A user who may write the file but not its folder: the file is written in place. Only an
// unprivileged user meets such a folder, so the save runs in a child that has become one.
TEST_F(ReplaceFileTest, AFileInAFolderTheUserMayNotWriteIsWrittenInPlace) {
    const std::string path = Write("out.txt", "old");
    fs::permissions(dir_ / "cache", fs::perms::all);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        // Copies go only to a folder of the user's own.
        ASSERT_EQ(::chown((dir_ / "cache").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    } else {
        ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    }
    const int status = InChild([&] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        try {
            Save(path, kNew);
        } catch (const TFileError&) {
            ::_exit(1);
        }
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(path), kNewBytes);
    EXPECT_EQ(FilesAside(), 0u);
}

// ---- nothing left behind ----

// A save killed part way (here by going past the file-size limit with the signal left at
// its default) leaves the folder as it was: no temporary file.
TEST_F(ReplaceFileTest, AKilledSaveLeavesNoNewFile) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        if (existing) Write("out.txt", "old");
        const std::vector<std::string> before = Entries();
        const int status = InChild([&] {
            const rlimit small{65536, 65536};
            ::setrlimit(RLIMIT_FSIZE, &small);
            std::signal(SIGXFSZ, SIG_DFL);
            Save(PathOf("out.txt"), Lines(100000, "0123456789"));
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        EXPECT_EQ(Entries(), before);
        if (existing) {
            EXPECT_EQ(Read(PathOf("out.txt")), "old");
        }
    }
}

TEST_F(ReplaceFileTest, ANameTooLongFailsBeforeAnythingIsWritten) {
    const std::string path = PathOf(std::string(252, 'n') + ".txt");
    std::size_t asked = 0;
    EXPECT_THROW(WriteTextFile(path, 3,
                               [&](std::size_t) {
                                   ++asked;
                                   return std::string_view("line");
                               }),
                 TFileError);
    EXPECT_EQ(asked, 0u);
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

// ---- what others see ----

// File watchers report every open for writing; the save may only replace the old file.
TEST_F(ReplaceFileTest, TheOldFileIsNeverOpened) {
    const std::string path = Write("out.txt", "old");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE), 0);
    Save(path, kNew);
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    std::uint32_t seen = 0;
    for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        seen |= event->mask & (IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    ::close(watch);
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(Read(path), kNewBytes);
}

TEST_F(ReplaceFileTest, ATargetThatIsNoRegularFileIsNamedSo) {
    const std::string fifo = PathOf("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        Save(fifo, kNew);
        ADD_FAILURE() << "saved to a FIFO";
    } catch (const TFileError& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"fifo.txt"});
}

}  // namespace
}  // namespace stravo
