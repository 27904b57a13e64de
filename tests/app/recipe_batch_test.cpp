// Commands run in the window, saved as a recipe and replayed by stravo-batch on the same
// file, give the bytes the window saves: in UTF-8 with LF and in Windows-1252 with CR LF,
// with rows removed and reordered on the way.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "document/text_file.h"
#include "operations/recipe.h"
#include "tests/support/fake_shell.h"
#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

// Binary mode keeps CR LF as two bytes on any platform. A file that cannot be opened reads as an
// empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller goes on.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct TCall {
    std::string name;
    std::vector<std::string> arguments;
};

class RecipeBatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::TestApplication();
        ASSERT_TRUE(dir_.isValid());
        ::setenv("XDG_CACHE_HOME", dir_.filePath("cache").toLocal8Bit().constData(), 1);
        form_ = std::make_unique<TForm1>(std::make_unique<testing::FakeShell>());
    }
    std::string PathOf(const char* name) const { return dir_.filePath(name).toStdString(); }

    /// The window's save and stravo-batch's result of the same commands on `bytes`.
    void ExpectSameBytes(const std::string& bytes, const std::vector<TCall>& calls) {
        const std::string input = PathOf("input.txt");
        WriteBytes(input, bytes);
        form_->LoadFiles({QString::fromStdString(input)});
        for (const TCall& call : calls) form_->RunCommand(call.name, call.arguments);
        WriteNewLines(PathOf("window.txt"), form_->Lines());
        TRecipe recipe;
        recipe.calls = form_->RecordedCalls();
        // A command that the window did not record would make the replay a different run, so the
        // comparison stops here.
        ASSERT_EQ(recipe.calls.size(), calls.size());
        WriteBytes(PathOf("saved.recipe"), FormatRecipe(recipe));
        // The suffix sends the result to "input.txt.batch", which leaves the input as it was. The
        // single quotes keep each path one word for the shell.
        const std::string command = std::string(STRAVO_BATCH_PROGRAM) + " '" +
                                    PathOf("saved.recipe") + "' --suffix .batch '" + input +
                                    "' 2> /dev/null";
        const int status = std::system(command.c_str());
        // The exit code has a meaning only if the process ended normally, hence the order of the
        // two checks.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        EXPECT_NE(ReadBytes(PathOf("window.txt")), bytes);  // the commands did something
        EXPECT_EQ(ReadBytes(input + ".batch"), ReadBytes(PathOf("window.txt")));
    }

    // Declared before form_, so it is destroyed after it: the directory outlives the window.
    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(RecipeBatchTest, Utf8WithLfRowsRewrittenAndRemoved) {
    // The replace call has a double quote as an argument, so the recipe must escape it and read it
    // back unchanged.
    ExpectSameBytes("caf\xC3\xA9 \"quoted\"\n\nb\\c\n  tail  \n", {{"add", {"- ", "prefix", "1"}},
                                                                   {"upper", {}},
                                                                   {"replace", {"\"", "'"}},
                                                                   {"remove-blank", {}},
                                                                   {"trim", {"both"}}});
}

TEST_F(RecipeBatchTest, Windows1252WithCrLfSortedAndNumbered) {
    // The byte E9 followed by "r" is not valid UTF-8. Numbering comes after sorting, so a
    // different order in the replay would show in the numbers too.
    ExpectSameBytes("z\xE9ro\r\nalpha\r\n\r\nbeta\r\n",
                    {{"sort", {"text", "ascending"}}, {"serial", {"1", "00", "prefix", "1"}}});
}

}  // namespace
}  // namespace stravo
