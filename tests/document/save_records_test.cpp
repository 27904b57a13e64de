// Saves in place cut short by a crash: the next start puts the old text back where the file
// is still the one saved, keeps and names a copy whose file is gone, and leaves a save that
// still runs alone.

#include "document/save_records.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/link_record.h"
#include "document/safe_replace.h"
#include "tests/support/temp_folder_fixture.h"

namespace stravo {
namespace {

namespace fs = std::filesystem;
using TOutcome = TRecoveredSave::TOutcome;

class SaveRecordsTest : public TTempFolderTest {
  protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        hidden_ = "cache";
        fs::create_directory(dir_ / hidden_);
        ::setenv("XDG_CACHE_HOME", (dir_ / hidden_).c_str(), 1);
    }
    /// The names in the folder for copies.
    std::vector<std::string> Aside() const {
        std::vector<std::string> names;
        if (!fs::exists(dir_ / "cache/stravo")) return names;
        for (const auto& entry : fs::directory_iterator(dir_ / "cache/stravo")) {
            names.push_back(entry.path().filename());
        }
        return names;
    }
    /// A file with a second name, so that saving it writes in place.
    std::string HardLinked(const std::string& bytes) {
        std::string path = Write("out.txt", bytes);
        fs::create_hard_link(path, PathOf("link.txt"));
        return path;
    }
    /// Saves `bytes` over `path` in a child that is killed by SIGKILL once `cut` of them
    /// are written.
    static void SaveKilledAt(const std::string& path, const std::string& bytes, std::size_t cut) {
        const pid_t child = ::fork();
        if (child == 0) {
            ReplaceFile(path, [&](int fd, const std::string&) {
                if (::write(fd, bytes.data(), cut) != static_cast<ssize_t>(cut)) ::_exit(3);
                ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
    }
};

/// Stages the files `paths` and commits them in a child killed by SIGKILL when the new file of
/// number `killAt` has its temporary name, before its rename.
void CommitKilledAtLink(const std::vector<std::string>& paths, int killAt) {
    const pid_t child = ::fork();
    if (child == 0) {
        static int links = 0;
        static int at = 0;
        at = killAt;
        SetLinkedFaultForTests([] {
            if (links++ == at) ::raise(SIGKILL);
        });
        std::vector<TStagedReplace> staged;
        staged.reserve(paths.size());
        for (const std::string& path : paths) {
            staged.push_back(StageReplace(path, [](int fd, const std::string&) {
                if (::write(fd, "new\n", 4) != 4) ::_exit(3);
            }));
        }
        CommitReplaces(staged);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
}

TEST_F(SaveRecordsTest, ATemporaryNameAKillLeftIsRemovedAndNothingElse) {
    for (const int killAt : {0, 1, 2}) {
        SCOPED_TRACE("killed at link " + std::to_string(killAt));
        std::vector<std::string> paths;
        for (const char* name : {"a", "b", "c"}) paths.push_back(Write(name, "old\n"));
        CommitKilledAtLink(paths, killAt);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(paths[i]), i < killAt ? "new\n" : "old\n");
        const std::vector<std::string> left = Entries();
        ASSERT_EQ(left.size(), 4U) << "the kill came before the temporary name";
        // The user's files of such names, one a hard link to a recorded file: never ours.
        const std::string stray = PathOf(left[0]);
        ASSERT_TRUE(left[0].starts_with(kSaveTemporaryPrefix));
        Write(".stravo-save-0123456789ab", "the user's");
        fs::create_hard_link(stray, PathOf("kept"));
        fs::rename(PathOf("kept"), PathOf(".stravo-save-user"));
        fs::remove(stray);
        Write(left[0], "made again by the user");
        EXPECT_TRUE(RecoverUnfinishedSaves().empty());
        std::vector<std::string> expected{
            left[0], ".stravo-save-0123456789ab", ".stravo-save-user", "a", "b", "c"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(), expected);
        EXPECT_TRUE(Aside().empty()) << Aside()[0];
        fs::remove(PathOf(left[0]));
        fs::remove(PathOf(".stravo-save-0123456789ab"));
        fs::remove(PathOf(".stravo-save-user"));

        // Killed again and left as it is: the name goes.
        for (const std::string& path : paths) Write(path, "old\n");
        CommitKilledAtLink(paths, killAt);
        EXPECT_TRUE(RecoverUnfinishedSaves().empty());
        EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_TRUE(Aside().empty());
    }
}

TEST_F(SaveRecordsTest, TheRecordOfASaveStillLinkingIsLeftAlone) {
    const std::string path = Write("a", "old\n");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    {
        const std::unique_ptr<TLinkRecord> record = TLinkRecord::Open();
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(record->Add({{folder, ".stravo-save-0123456789ab", info.st_dev, info.st_ino}}));
        ::link(path.c_str(), PathOf(".stravo-save-0123456789ab").c_str());
        RecoverUnfinishedSaves();
        EXPECT_EQ(Entries(), (std::vector<std::string>{".stravo-save-0123456789ab", "a"}));
        EXPECT_EQ(Aside().size(), 1U);
    }
    EXPECT_TRUE(Aside().empty()) << "the record outlived its save";
    ::close(folder);
    ::close(fd);
}

TEST_F(SaveRecordsTest, AFileTornByAKilledSaveGetsItsOldTextBack) {
    std::mt19937 random(7);
    const std::string old(300000, 'o');
    // Cut before, inside and past the old text's end, with new text shorter and longer.
    for (int round = 0; round < 6; ++round) {
        const std::string bytes(random() % 600000 + 1, 'n');
        const std::size_t cut = random() % bytes.size();
        SCOPED_TRACE("new " + std::to_string(bytes.size()) + ", cut at " + std::to_string(cut));
        const std::string path = HardLinked(old);
        SaveKilledAt(path, bytes, cut);
        if (cut > 0) {
            EXPECT_NE(Read(path), old) << "the kill came before the write";
        }
        EXPECT_EQ(Aside().size(), 2u) << "no copy and record left behind";

        const std::vector<TRecoveredSave> found = RecoverUnfinishedSaves();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].outcome, TOutcome::Restored);
        EXPECT_EQ(found[0].target, path);
        EXPECT_EQ(Read(PathOf("link.txt")), old);
        EXPECT_EQ(fs::hard_link_count(path), 2u);
        EXPECT_TRUE(Aside().empty());
        EXPECT_TRUE(RecoverUnfinishedSaves().empty()) << "recovered twice";
        fs::remove(path);
        fs::remove(PathOf("link.txt"));
    }
}

struct KeptCase {
    const char* name;
    /// What happens to the file between the crash and the next start.
    std::function<void(const std::string& path)> afterCrash;
    const char* reason;
};

TEST_F(SaveRecordsTest, ACopyWhoseFileIsGoneIsKeptAndNamedAtEveryStart) {
    const KeptCase cases[] = {
        {"both names removed",
         [this](const std::string& path) {
             fs::remove(path);
             fs::remove(PathOf("link.txt"));
         },
         "gone"},
        {"another file put under its name",
         [this](const std::string& path) {
             fs::remove(path);
             Write("out.txt", "someone else's");
         },
         "no longer the one saved"},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "cache/stravo");
        const std::string path = HardLinked("old text");
        SaveKilledAt(path, std::string(5000, 'n'), 100);
        c.afterCrash(path);
        for (int start = 0; start < 2; ++start) {
            const std::vector<TRecoveredSave> found = RecoverUnfinishedSaves();
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].outcome, TOutcome::CopyKept);
            EXPECT_EQ(found[0].target, path);
            EXPECT_NE(found[0].reason.find(c.reason), std::string::npos) << found[0].reason;
            EXPECT_EQ(Read(found[0].copy), "old text");
            EXPECT_NE(DescribeRecoveredSave(found[0]).find(found[0].copy), std::string::npos);
        }
        if (fs::exists(path)) {
            EXPECT_EQ(Read(path), "someone else's");
        }
        // The user removes the copy: the next start says so once, then nothing more.
        fs::remove(RecoverUnfinishedSaves().at(0).copy);
        EXPECT_EQ(RecoverUnfinishedSaves().size(), 1u);
        EXPECT_TRUE(RecoverUnfinishedSaves().empty());
        EXPECT_TRUE(Aside().empty());
        fs::remove(path);
        fs::remove(PathOf("link.txt"));
    }
}

// A copy left with no record (by an older version, say) is named, never removed.
TEST_F(SaveRecordsTest, ACopyWithoutARecordIsKept) {
    fs::create_directories(dir_ / "cache/stravo");
    fs::permissions(dir_ / "cache/stravo", fs::perms::owner_all);
    Write("cache/stravo/aside-0123456789ab", "old text");
    const std::vector<TRecoveredSave> found = RecoverUnfinishedSaves();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].outcome, TOutcome::CopyKept);
    EXPECT_TRUE(found[0].target.empty());
    EXPECT_EQ(Read(PathOf("cache/stravo/aside-0123456789ab")), "old text");
}

// Recovery running while a save in place is part way leaves it alone: the save ends whole.
TEST_F(SaveRecordsTest, ASaveStillRunningIsLeftAlone) {
    const std::string path = HardLinked(std::string(10000, 'o'));
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ReplaceFile(path, [&](int fd, const std::string&) {
            if (::write(fd, "half", 4) != 4 || ::write(toParent[1], "w", 1) != 1) ::_exit(3);
            char go = 0;
            if (::read(toChild[0], &go, 1) != 1 || ::write(fd, " and whole", 10) != 10) ::_exit(3);
        });
        ::_exit(0);
    }
    char written = 0;
    ASSERT_EQ(::read(toParent[0], &written, 1), 1);
    EXPECT_TRUE(RecoverUnfinishedSaves().empty());
    EXPECT_EQ(Read(path).substr(0, 4), "half");
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Read(path), "half and whole");
    EXPECT_TRUE(Aside().empty());
    for (const int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
}

}  // namespace
}  // namespace stravo
