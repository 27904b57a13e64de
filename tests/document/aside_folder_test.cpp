// The folder for copies of old text: used only when it is the user's own, closed to others
// and reached through no symbolic link; made where missing, inside the user's own folders.

#include "document/aside_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/temp_folder_fixture.h"

namespace stravo {
namespace {

namespace fs = std::filesystem;

// Serves as owner and as group in the chown calls. It has to differ from the user running the
// test, which is root wherever those calls are reached.
constexpr uid_t kNobody = 65534;

/// Sets an environment variable for as long as this lives.
class TEnvironmentValue {
  public:
    // An empty `value` unsets the variable instead of setting it to "". Only the pointer to `name`
    // is kept, so the name must outlive this object, as a string literal does.
    TEnvironmentValue(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // what getenv returned.
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~TEnvironmentValue() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly after someone else had set it
    // anew.
    TEnvironmentValue(const TEnvironmentValue&) = delete;
    TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

  private:
    const char* name_;
    // Empty when the variable was not set before, which is different from having been set to "".
    std::optional<std::string> saved_;
};

class AsideFolderTest : public TTempFolderTest {
  protected:
    // lstat looks at the path itself, so a symbolic link would not be mistaken for the folder
    // behind it. The mask drops the file type and keeps the permission bits along with setuid,
    // setgid and sticky.
    static mode_t ModeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
};

struct FolderCase {
    const char* name;
    /// Prepares the folder tree under `dir`; false where this user cannot set it up.
    std::function<bool(const fs::path& dir)> prepare;
    /// The folder asked for, below the test's folder.
    const char* asked;
    /// Empty where the folder is to be used; else words of the refusal.
    const char* refusal;
};

// Each refused case is set up to have one reason for refusal, and the message must contain the
// words for it. The folder behind a link, for example, has mode 0700, so only the link can be what
// is refused.
TEST_F(AsideFolderTest, AFolderIsUsedOnlyWhenItIsTheUsersOwnAndClosed) {
    // Giving a folder to another user takes root, so the two cases that need it are skipped for
    // anyone else.
    const bool root = ::geteuid() == 0;
    const FolderCase cases[] = {
        {"missing, with missing folders above it", [](const fs::path&) { return true; },
         "a/b/stravo", ""},
        {"there already, 0700",
         [](const fs::path& dir) {
             fs::create_directory(dir / "stravo");
             // The mode is set explicitly because the one create_directory leaves depends on the
             // umask.
             return ::chmod((dir / "stravo").c_str(), 0700) == 0;
         },
         "stravo", ""},
        {"a symbolic link planted in its place",
         [](const fs::path& dir) {
             fs::create_directory(dir / "elsewhere");
             fs::create_symlink(dir / "elsewhere", dir / "stravo");
             return true;
         },
         "stravo", "symbolic link"},
        {"a symbolic link above it",
         [](const fs::path& dir) {
             fs::create_directories(dir / "elsewhere/stravo");
             fs::create_symlink(dir / "elsewhere", dir / "cache");
             return ::chmod((dir / "elsewhere/stravo").c_str(), 0700) == 0;
         },
         "cache/stravo", "symbolic link"},
        {"open to others",
         [](const fs::path& dir) {
             fs::create_directory(dir / "stravo");
             return ::chmod((dir / "stravo").c_str(), 0755) == 0;
         },
         "stravo", "open to other users"},
        {"a file in its place",
         [](const fs::path& dir) {
             std::ofstream(dir / "stravo") << "x";
             return true;
         },
         "stravo", "no folder"},
        {"another user's",
         [&](const fs::path& dir) {
             fs::create_directory(dir / "stravo");
             // Mode 0700 leaves the owner as the only thing wrong. For a user other than root,
             // `root &&` ends the expression before chmod or chown is tried.
             return root && ::chmod((dir / "stravo").c_str(), 0700) == 0 &&
                    ::chown((dir / "stravo").c_str(), kNobody, kNobody) == 0;
         },
         "stravo", "belongs to another user"},
        {"missing inside another user's folder",
         [&](const fs::path& dir) {
             fs::create_directory(dir / "theirs");
             return root && ::chown((dir / "theirs").c_str(), kNobody, kNobody) == 0;
         },
         "theirs/stravo", "another user"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's position in the table names its folder, "0", "1" and so on, so nothing left
        // by one case can affect the next.
        const fs::path dir = dir_ / std::to_string(&c - cases);
        fs::create_directory(dir);
        if (!c.prepare(dir)) {
            std::cout << "skipped, needs root to set up: " << c.name << '\n';
            continue;
        }
        const fs::path asked = dir / c.asked;
        if (*c.refusal == '\0') {
            const TTrustedFolder folder = OpenTrustedFolder(asked, true);
            EXPECT_EQ(folder.path, asked.string());
            EXPECT_GE(folder.fd.Get(), 0);
            // Holds both for the folder that was there already and for the one just made below
            // missing parents.
            EXPECT_EQ(ModeOf(asked), 0700u);
            continue;
        }
        try {
            OpenTrustedFolder(asked, true);
            ADD_FAILURE() << "used";
        } catch (const TFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        // Nothing was made in another user's folder.
        EXPECT_FALSE(fs::exists(dir / "theirs/stravo"));
    }
}

// The cache folder is refused in both halves because its "stravo" is a link. First HOME offers a
// usable place, and .cache/stravo is made there; then HOME is unset and the runtime folder is open
// to others, so no candidate remains.
TEST_F(AsideFolderTest, TheFirstTrustedCandidateIsUsedAndEveryRefusalIsNamed) {
    fs::create_directory(dir_ / "elsewhere");
    fs::create_directory(dir_ / "cache");
    fs::create_symlink(dir_ / "elsewhere", dir_ / "cache/stravo");
    const TEnvironmentValue cache("XDG_CACHE_HOME", (dir_ / "cache").string());
    {
        const TEnvironmentValue home("HOME", (dir_ / "home").string());
        fs::create_directory(dir_ / "home");
        // Unset so that a runtime folder of the real session cannot take part. The enclosing block
        // puts HOME and this variable back before the second half sets them anew.
        const TEnvironmentValue run("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(OpenAsideFolder().path, (dir_ / "home/.cache/stravo").string());
    }
    fs::create_directory(dir_ / "run");
    fs::create_directory(dir_ / "run/stravo");
    ASSERT_EQ(::chmod((dir_ / "run/stravo").c_str(), 0777), 0);
    const TEnvironmentValue home("HOME", std::nullopt);
    const TEnvironmentValue run("XDG_RUNTIME_DIR", (dir_ / "run").string());
    try {
        OpenAsideFolder();
        ADD_FAILURE() << "a folder was used";
    } catch (const TFileError& e) {
        // One exception has to carry the reasons for both refused folders, not just the last one
        // tried.
        const std::string text = e.what();
        EXPECT_NE(text.find("cache/stravo' is a symbolic link"), std::string::npos) << text;
        EXPECT_NE(text.find("run/stravo' is open to other users"), std::string::npos) << text;
    }
    // The link's target is still empty, so nothing was made through the link.
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

}  // namespace
}  // namespace stravo
