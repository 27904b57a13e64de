/*
 * Exercises the reading and saving of text files on real files and checks what lands on disk or in
 * a TLineList. Each test writes raw bytes into its own folder, calls ReadTextFile, LoadFile,
 * WriteTextFile or WriteNewLines, then compares lines, bytes, modes or folder entries. Failure
 * cases check two things: the outcome, and that neither rows nor files changed. The last two tests
 * alter process-wide state, one restoring it afterwards and the other confining it to a forked
 * child.
 */
#include "text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stravo {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stravo-test-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the pattern must be a writable string and
        // afterwards holds the folder's real name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Without write and search permission on the folder, remove_all could not delete its
        // entries.
        fs::permissions(dir_, fs::perms::all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before the caller gets the path.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    /// Names in the folder, so that a stray temporary file shows.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename());
        // directory_iterator promises no order, so the names are sorted to compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    static Lines ToLines(const TTextLines& lines) {
        Lines out;
        for (std::size_t i = 0; i < lines.Count(); ++i) out.emplace_back(lines[i]);
        return out;
    }
    static Lines OldLines(const TLineList& list) {
        Lines out;
        for (std::uint32_t i = 0; i < list.LineCount(); ++i) out.emplace_back(list.OldLineAt(i));
        return out;
    }
    static void Save(const std::string& path, const Lines& lines) {
        // The callback returns views into `lines`, which therefore has to outlive the call.
        WriteTextFile(path, lines.size(),
                      [&](std::size_t i) { return std::string_view(lines[i]); });
    }

    fs::path dir_;
};

TEST_F(TextFileTest, SplitsLinesByCrLfCrAndLf) {
    const std::string longLine(40, 'x');  // crosses the 16-byte blocks of the fast search
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // A line end closes a line, so a final one adds no empty line: "a\r\nb" and "a\r\nb\r\n" both
    // give two. CR LF counts once, but "\n\r" is two ends with an empty line between. A zero byte
    // ends the reading, dropping even later lines; those cases pass an explicit length, as the
    // literal would otherwise stop at the zero.
    const std::vector<Case> cases = {
        {"", {}},
        {"\r\n", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {std::string("a\0b\r\nc", 6), {"a"}},
        {std::string("\0a", 2), {}},
        {"\n", {""}},
        {"\r", {""}},
        {"\n\n", {"", ""}},
        {longLine + "\r" + longLine + longLine + "\n" + longLine,
         {longLine, longLine + longLine, longLine}},
        {longLine + std::string("\0", 1) + longLine, {longLine}},
        {"\xEF\xBB\xBFhead\r\n", {"\xEF\xBB\xBFhead"}},
        {std::string("\xFF\xFEh\0i\0", 6), {"\xFF\xFEh"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToLines(ReadTextFile(Write("t.txt", c.bytes))), c.lines)
            << testing::PrintToString(c.bytes);
    }
}

TEST_F(TextFileTest, ReadTextFileFailsOnWhatIsNoReadableFile) {
    EXPECT_THROW(ReadTextFile(PathOf("missing.txt")), TFileError);
    EXPECT_THROW(ReadTextFile(dir_.string()), TFileError);
    EXPECT_THROW(ReadTextFile("/proc/self/mem"), TFileError);  // a regular file whose read fails
}

TEST_F(TextFileTest, LoadFileAppendsUnchangedRowsInOneBracket) {
    TLineList list;
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    // "three" has no line end, yet the second load must start a new row rather than continue it.
    const std::string path = Write("a.txt", "one\r\ntwo\nthree");
    LoadFile(list, path);
    EXPECT_EQ(notified, 1);
    LoadFile(list, path);
    EXPECT_EQ(OldLines(list), (Lines{"one", "two", "three", "one", "two", "three"}));
    for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
        EXPECT_EQ(list.NewLineAt(i), list.OldLineAt(i));
        EXPECT_FALSE(list.IsChangedAt(i));
    }
    // Three steps from row 0 reach index 3, the first row of the second load, so numbering runs on
    // across loads.
    TLineData fourth = list.FirstLine();
    for (int i = 0; i < 3; ++i) fourth = list.NextLine(fourth);
    EXPECT_EQ(fourth.Index(), 3u);
}

TEST_F(TextFileTest, LoadFileSkipsWhatIsNoRegularFile) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TLineList list;
    // Opening a fifo without a writer can block, and /dev/zero never ends, so a load that tried to
    // read either would hang instead of failing.
    for (const std::string& path :
         {PathOf("missing.txt"), dir_.string(), fifo, std::string("/dev/zero")}) {
        EXPECT_NO_THROW(LoadFile(list, path)) << path;
    }
    EXPECT_EQ(list.LineCount(), 0u);
}

TEST_F(TextFileTest, LoadFileThatCannotBeReadAddsNoRow) {
    TLineList list;
    LoadFile(list, Write("a.txt", "kept\n"));
    int notified = 0;
    // Set after the first load, so only the failing load is counted. Its update bracket must still
    // close when the exception passes: depth back to 0, one notification.
    list.SetUpdateListener([&] { ++notified; });
    EXPECT_THROW(LoadFile(list, "/proc/self/mem"), TFileError);
    EXPECT_EQ(OldLines(list), (Lines{"kept"}));
    EXPECT_EQ(list.UpdateDepth(), 0);
    EXPECT_EQ(notified, 1);
}

TEST_F(TextFileTest, WritesEveryLineWithCrLf) {
    const struct {
        Lines lines;
        std::string bytes;
    } cases[] = {
        {{}, ""},
        {{""}, "\r\n"},
        {{"a", "b"}, "a\r\nb\r\n"},
        {{"", "x", ""}, "\r\nx\r\n\r\n"},
        {{std::string(3 << 20, 'z')}, std::string(3 << 20, 'z') + "\r\n"},  // larger than one write
    };
    for (const auto& c : cases) {
        Save(PathOf("out.txt"), c.lines);
        EXPECT_EQ(Read(PathOf("out.txt")), c.bytes);
    }
}

TEST_F(TextFileTest, SavedLinesLoadBackUnchanged) {
    TLineList list;
    LoadFile(list, Write("in.txt", "alpha\rbeta\n\ngamma \xE9\r\n"));
    // Only NewLine changes here. The saved file holds the NewLine texts, so "GAMMA" comes back as
    // the OldLine of the reloaded row.
    list.LastLine().SetNewLine("GAMMA");
    WriteNewLines(PathOf("out.txt"), list);
    TLineList again;
    LoadFile(again, PathOf("out.txt"));
    EXPECT_EQ(OldLines(again), (Lines{"alpha", "beta", "", "GAMMA"}));
}

TEST_F(TextFileTest, SaveReplacesAnExistingFileAndKeepsItsMode) {
    const std::string path = Write("out.txt", "old contents");
    ::chmod(path.c_str(), 0640);
    Save(path, {"new"});
    EXPECT_EQ(Read(path), "new\r\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.txt"}));
}

TEST_F(TextFileTest, SaveThroughASymbolicLinkReplacesTheFileItNames) {
    const std::string target = Write("target.txt", "old");
    // The link's target is relative and resolves against the link's own folder, not the working
    // directory.
    fs::create_symlink("target.txt", PathOf("link.txt"));
    Save(PathOf("link.txt"), {"via link"});
    EXPECT_TRUE(fs::is_symlink(PathOf("link.txt")));
    EXPECT_EQ(Read(target), "via link\r\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.txt", "target.txt"}));
}

TEST_F(TextFileTest, FailingSavesLeaveEverythingAsItWas) {
    fs::create_directory(PathOf("folder.txt"));
    EXPECT_THROW(Save(PathOf("no/such/folder.txt"), {"x"}), TFileError);
    EXPECT_THROW(Save(PathOf("folder.txt"), {"x"}), TFileError);
    EXPECT_TRUE(fs::is_directory(PathOf("folder.txt")));
    EXPECT_TRUE(fs::is_empty(PathOf("folder.txt")));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder.txt"}));
}

// The disk filling up part way: the file-size limit makes the write fail after some bytes.
TEST_F(TextFileTest, SaveCutShortKeepsTheOldFile) {
    const std::string old(100000, 'o');
    const std::string path = Write("out.txt", old);
    // SIGXFSZ would by default kill the process. Ignored, it lets the write return an error, so
    // this must precede lowering the limit.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit drops; the hard limit stays, so the old value can be restored without
    // privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 10000 lines of 10 characters plus CR LF make 120000 bytes, far above the 4096 allowed.
    EXPECT_THROW(Save(path, Lines(10000, "0123456789")), TFileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.txt"}));
}

// Only an unprivileged user meets a file it may not write, so the save runs in a child that
// has become one.
TEST_F(TextFileTest, ExistingFileTheUserMayNotWriteIsLeftAlone) {
    // The folder is opened to everyone so that the child can create files in it; the refusal must
    // then come from the file's own read-only mode.
    const std::string path = Write("locked.txt", "keep me");
    ::chmod(path.c_str(), 0444);
    ::chmod(dir_.c_str(), 0777);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group changes first, because after setuid the process may no longer change it. Exit
        // codes: 3 for a failed switch, 0 for the expected TFileError, 1 for a save that went
        // through. _exit keeps the child from running TearDown and deleting the parent's folder.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        try {
            Save(path, {"overwritten"});
        } catch (const TFileError&) {
            ::_exit(0);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child exited by itself rather than by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(path), "keep me");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"locked.txt"}));
}

}  // namespace
}  // namespace stravo
