// A batch on several jobs at once: every good file saved as one list alone would make it,
// each failing one counted and named while the others go on, reports in the order named.
#include "batch/batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "operations/recipe.h"
#include "tests/support/temp_folder_fixture.h"

namespace stravo::batch {
namespace {

class BatchRunTest : public TTempFolderTest {
  protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directory(dir_ / "cache");
        ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    }
    /// Runs `recipe` with the command line `arguments` (the recipe's name first is left
    /// out), with what it prints on standard output and standard error.
    TBatchOutcome Run(const std::string& recipe, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "recipe");
        const TBatchOptions options = ParseBatchOptions(arguments);
        std::FILE* out = std::tmpfile();
        std::FILE* errors = std::tmpfile();
        const TBatchOutcome outcome = RunBatch(options, ParseRecipe(recipe, "recipe"), out, errors);
        out_ = Contents(out);
        errors_ = Contents(errors);
        return outcome;
    }
    static std::string Contents(std::FILE* file) {
        std::rewind(file);
        std::string text;
        char piece[4096];
        for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, file)) > 0;) {
            text.append(piece, n);
        }
        std::fclose(file);
        return text;
    }
    std::string out_;
    std::string errors_;
};

constexpr const char* kShout = "stravo-recipe 1\nadd - prefix 1\nupper\n";

TEST_F(BatchRunTest, ManyFilesOnFourJobsEachAsAloneAndFailuresCounted) {
    std::vector<std::string> arguments = {"--in-place", "--jobs", "4"};
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        std::string text;
        std::string want;
        for (int row = 0; row <= i; ++row) {
            text += "row " + std::to_string(row) + "\r\n";
            want += "-ROW " + std::to_string(row) + "\r\n";
        }
        arguments.push_back(Write(name, text));
        expected.push_back(want);
        if (i % 20 == 7) arguments.push_back(PathOf("missing" + std::to_string(i)));
    }
    const TBatchOutcome outcome = Run(kShout, arguments);
    EXPECT_EQ(outcome.files, 63U);
    EXPECT_EQ(outcome.failed, 3U);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Read(PathOf("f" + std::to_string(i) + ".txt")), expected[i]) << i;
    }
    for (const char* missing : {"missing7", "missing27", "missing47"}) {
        EXPECT_NE(errors_.find(PathOf(missing) + ": cannot open"), std::string::npos) << missing;
    }
    EXPECT_EQ(out_, "");
}

TEST_F(BatchRunTest, ReportsComeInTheOrderNamedAndWriteNothing) {
    std::vector<std::string> arguments = {"--dry-run", "--jobs", "3"};
    std::string expected;
    for (std::size_t i = 0; i < 12; ++i) {
        const std::string path =
            Write("r" + std::to_string(i), std::string((i + 1) * 100, 'x') + "\n");
        arguments.push_back(path);
        expected += path + ": 1 rows in, 1 rows out, 1 rows changed\n";
    }
    const TBatchOutcome outcome = Run("stravo-recipe 1\nremove-first 1\n", arguments);
    EXPECT_EQ(outcome.failed, 0U);
    EXPECT_EQ(out_, expected);
    EXPECT_EQ(Read(PathOf("r3")), std::string(400, 'x') + "\n");
}

TEST_F(BatchRunTest, AFileTheRecipeFailsOnIsNamedAndKeptAsItWas) {
    // A merge that cannot find its file fails on every file it is run on; before it, a
    // rewrite may have written over the texts the one before it made.
    for (const char* before : {"upper\n", "add - prefix 1\nupper\nremove-first 1\n"}) {
        SCOPED_TRACE(before);
        const std::string a = Write("a.txt", "a\nbb\n");
        errors_.clear();
        const TBatchOutcome outcome =
            Run(std::string("stravo-recipe 1\n") + before + "merge " + PathOf("gone.txt") + "\n",
                {"-i", a});
        EXPECT_EQ(outcome.failed, 1U);
        EXPECT_EQ(Read(a), "a\nbb\n");
        EXPECT_NE(errors_.find(a + ": "), std::string::npos) << errors_;
    }
}

}  // namespace
}  // namespace stravo::batch
