// Replacements written first and put in place together later: until then the targets are as
// they were, a dropped one leaves nothing behind, and one that cannot be put in place fails
// alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "document/safe_replace.h"
#include "document/text_file.h"
#include "tests/support/temp_folder_fixture.h"

namespace stravo {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder whose own cache folder stands in for the user's, so listings
// of the test folder also show "cache".
class StagedReplaceTest : public TTempFolderTest {
  protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a folder that may not exist.
        if (HasFatalFailure()) return;
        fs::create_directory(dir_ / "cache");
        ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    }
    // The writer holds its own copy of the text, so it stays valid after the temporary string
    // passed in is gone. A short write fails the test but only leaves the lambda, not the test
    // body.
    static TContentWriter Bytes(const std::string& bytes) {
        return [bytes](int fd, const std::string&) {
            ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        };
    }
    /// Every name in `folder`, hidden ones too.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives names in no set order; sorting lets the tests compare with
        // fixed lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(StagedReplaceTest, TargetsChangeOnlyOnCommitAndKeepTheirMode) {
    const std::string old = Write("old.txt", "old\n");
    ::chmod(old.c_str(), 0640);
    fs::create_directory(dir_ / "sub");
    const std::string fresh = (dir_ / "sub" / "new.txt").string();
    std::vector<TStagedReplace> staged;
    staged.push_back(StageReplace(old, Bytes("first\n")));
    staged.push_back(StageReplace(fresh, Bytes("second\n")));
    EXPECT_EQ(Read(old), "old\n");
    EXPECT_FALSE(fs::exists(fresh));
    // The new text is already written by now, yet the folder lists no name for it, not even a
    // hidden one.
    EXPECT_EQ(Names(dir_ / "sub"), std::vector<std::string>{});

    const std::vector<std::exception_ptr> failures = CommitReplaces(staged);
    // One entry for each staged file, in the order staged; a null pointer means that file was put
    // in place.
    ASSERT_EQ(failures.size(), 2U);
    EXPECT_FALSE(failures[0]);
    EXPECT_FALSE(failures[1]);
    EXPECT_EQ(Read(old), "first\n");
    EXPECT_EQ(Read(fresh), "second\n");
    struct stat info {};
    ASSERT_EQ(::stat(old.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions, so 0640 set on the old file
    // must survive its replacement.
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"cache", "old.txt", "sub"}));
}

TEST_F(StagedReplaceTest, ADroppedReplaceLeavesTheTargetAndNothingElse) {
    const std::string old = Write("old.txt", "old\n");
    { const TStagedReplace staged = StageReplace(old, Bytes("never\n")); }
    // The staged object went out of scope uncommitted in the block above.
    EXPECT_EQ(Read(old), "old\n");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"cache", "old.txt"}));
}

TEST_F(StagedReplaceTest, OneThatCannotBePutInPlaceFailsAlone) {
    const std::string kept = Write("kept.txt", "old\n");
    fs::create_directory(dir_ / "gone");
    std::vector<TStagedReplace> staged;
    // The one that fails is staged first, so the second succeeding shows that the commit carries
    // on past a failure.
    staged.push_back(StageReplace((dir_ / "gone" / "x.txt").string(), Bytes("lost\n")));
    staged.push_back(StageReplace(kept, Bytes("new\n")));
    // This removes only an empty folder, so it also relies on staging leaving no name there.
    fs::remove(dir_ / "gone");  // its folder goes before the rename
    const std::vector<std::exception_ptr> failures = CommitReplaces(staged);
    EXPECT_TRUE(failures[0]);
    EXPECT_FALSE(failures[1]);
    EXPECT_EQ(Read(kept), "new\n");
}

TEST_F(StagedReplaceTest, AHardLinkedFileIsWrittenInPlaceAtOnce) {
    const std::string file = Write("linked.txt", "old\n");
    const std::string second = PathOf("second.txt");
    fs::create_hard_link(file, second);
    std::vector<TStagedReplace> staged;
    // A rename would move just one name to the new text and leave the other on the old, so the
    // text goes into the shared file while staging, before any commit.
    staged.push_back(StageReplace(file, Bytes("new\n")));
    EXPECT_EQ(Read(second), "new\n");  // both names see the one file
    EXPECT_FALSE(CommitReplaces(staged)[0]);
    EXPECT_EQ(Read(file), "new\n");
    EXPECT_EQ(Read(second), "new\n");
}

TEST_F(StagedReplaceTest, StagingAFolderFailsAsReplaceFileDoes) {
    fs::create_directory(dir_ / "folder");
    // The error is thrown while staging, not handed back later by CommitReplaces.
    EXPECT_THROW(StageReplace(PathOf("folder"), Bytes("x")), TFileError);
    EXPECT_THROW(StageReplace("", Bytes("x")), TFileError);
}

}  // namespace
}  // namespace stravo
