// The command line: what each form means, and each form that cannot be used with its message.
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/output_paths.h"
#include "tests/support/temp_folder_fixture.h"

namespace stravo::batch {
namespace {

using Args = std::vector<std::string>;

// Options and plain words may be mixed. The first plain word is the recipe and the later ones are
// files, so "r.recipe" is missing from `files`. A value may be attached with "=" or follow as the
// next argument, as "-j", "3" does.
TEST(BatchOptionsTest, OptionsStandAnywhereAndTakeAttachedValues) {
    const TBatchOptions options =
        ParseBatchOptions({"r.recipe", "a.txt", "--suffix=.new", "-j", "3", "--encoding",
                           "windows-1252", "--line-end=keep", "--", "--odd-name"});
    EXPECT_EQ(options.recipe, "r.recipe");
    // After a bare "--" nothing is read as an option, so "--odd-name" ends up as a file despite
    // its dashes.
    EXPECT_EQ(options.files, (Args{"a.txt", "--odd-name"}));
    EXPECT_EQ(options.mode, TOutputMode::Suffix);
    EXPECT_EQ(options.suffix, ".new");
    EXPECT_EQ(options.jobs, 3U);
    ASSERT_TRUE(options.encoding.has_value());
    EXPECT_EQ(*options.encoding, TTextEncoding::Windows1252);
    // Two optionals are nested here: the outer one tells whether --line-end was given at all, the
    // inner one is empty for "keep". The ASSERT has to come first, since looking into an empty
    // outer optional is undefined.
    ASSERT_TRUE(options.lineEnd.has_value());
    EXPECT_FALSE(options.lineEnd->has_value());  // keep each file's own
    EXPECT_TRUE(options.Writes());
}

// An output mode is needed only where a named file would be written. Standard input alone and the
// two previews, --dry-run and --diff, do without one.
TEST(BatchOptionsTest, OnlyStandardInputOrAPreviewNeedsNoOutputMode) {
    EXPECT_NO_THROW(ParseBatchOptions({"r", "-"}));
    EXPECT_NO_THROW(ParseBatchOptions({"r", "--dry-run", "a", "b"}));
    EXPECT_NO_THROW(ParseBatchOptions({"r", "--diff", "a"}));
    EXPECT_FALSE(ParseBatchOptions({"r", "--diff", "a"}).Writes());
    // --help and --version are accepted with neither recipe nor file, although an empty command
    // line is refused with "no recipe named".
    EXPECT_TRUE(ParseBatchOptions({"--help"}).help);
    EXPECT_TRUE(ParseBatchOptions({"--version"}).version);
}

// Messages are compared whole, so rewording one in the parser means changing its row here. Some
// rows also settle which reading wins: in "--jobs", "-3" the word after the option is taken as its
// value, dash or not, so the complaint is about the number and not about an unknown option. A
// single named file beside "-" is enough to require an output mode again.
TEST(BatchOptionsTest, CommandLinesThatCannotBeUsed) {
    const struct {
        Args arguments;
        const char* message;
    } cases[] = {
        {{}, "no recipe named"},
        {{"r"}, "no file named"},
        {{"r", "a"}, "say where the results go: --in-place, --output-folder DIR or --suffix TEXT"},
        {{"r", "-", "a"},
         "say where the results go: --in-place, --output-folder DIR or --suffix TEXT"},
        {{"r", "-i", "--suffix", "x", "a"},
         "--in-place, --output-folder and --suffix exclude one another"},
        {{"r", "-i", "-i", "a"}, "an output option is given twice"},
        {{"r", "-i", "--jobs", "0", "a"}, "--jobs: '0' is no number of jobs from 1 to 1024"},
        {{"r", "-i", "--jobs", "2x", "a"}, "--jobs: '2x' is no number of jobs from 1 to 1024"},
        {{"r", "-i", "--jobs", "-3", "a"}, "--jobs: '-3' is no number of jobs from 1 to 1024"},
        {{"r", "-i", "a", "--jobs"}, "--jobs needs a value"},
        {{"r", "-i", "--encoding", "latin1", "a"},
         "--encoding: 'latin1' is none of utf-8, windows-1252, auto"},
        {{"r", "-i", "--line-end=unix", "a"}, "--line-end: 'unix' is none of crlf, lf, cr, keep"},
        {{"r", "--in-place=yes", "a"}, "--in-place takes no value"},
        {{"r", "--suffix", "", "a"}, "--suffix: the suffix is empty"},
        {{"r", "--suffix", "x/y", "a"}, "--suffix: a suffix holds no '/'"},
        {{"r", "--output-folder=", "a"}, "--output-folder: no folder named"},
        {{"r", "-i", "--frobnicate", "a"}, "unknown option --frobnicate"},
        {{"r", "-", "-"}, "'-' (standard input) is named more than once"},
        {{"-", "-"}, "the recipe and a file cannot both come from standard input"},
        {{"r", "-i", ""}, "an empty file name"},
    };
    // A command line that parses without throwing would leave the catch block unvisited, so
    // ADD_FAILURE is what makes wrong acceptance show up.
    for (const auto& c : cases) {
        try {
            ParseBatchOptions(c.arguments);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const TUsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

class OutputPathsTest : public TTempFolderTest {};

// Parsing looks at the words alone; CheckOutputPaths then compares the results with the inputs and
// with one another. With "-s .txt", the input "a" would yield "a.txt", which is itself an input,
// so the pair is refused. Naming one file twice is refused for "-i", even when spelled with "/./",
// but is fine for --dry-run, which writes nothing.
TEST_F(OutputPathsTest, ResultsNeverFallOnAnInputOrOnOneAnother) {
    const std::string a = Write("a.txt", "a\n");
    const std::string b = Write("b.txt", "b\n");
    std::filesystem::create_directory(dir_ / "out");
    std::filesystem::create_directory(dir_ / "sub");
    // This has the same last name as `a` but another folder, so with "-o" both results would land
    // on out/a.txt.
    const std::string subA = (dir_ / "sub" / "a.txt").string();
    Write("sub/a.txt", "other a\n");
    const std::string out = (dir_ / "out").string();
    const struct {
        Args arguments;
        std::string message;  // empty: fine
    } cases[] = {
        {{"r", "-o", out, a, b}, ""},
        {{"r", "-o", out + "/", a, "-"}, ""},
        {{"r", "-o", PathOf("missing"), a},
         "--output-folder: '" + PathOf("missing") + "' is no folder"},
        {{"r", "-o", a, b}, "--output-folder: '" + a + "' is no folder"},
        {{"r", "-o", dir_.string(), a},
         "the result of '" + a + "' would replace the input '" + a + "'"},
        {{"r", "-o", out, a, subA},
         "the results of '" + a + "' and '" + subA + "' would both go to '" + out + "/a.txt'"},
        {{"r", "-s", ".txt", PathOf("a"), a},
         "the result of '" + PathOf("a") + "' would replace the input '" + a + "'"},
        {{"r", "-i", a, dir_.string() + "/./a.txt"},
         "'" + dir_.string() + "/./a.txt' and '" + a + "' are the same file"},
        {{"r", "--dry-run", a, a}, ""},
    };
    for (const auto& c : cases) {
        // Parsing stays outside the try block, so a usage error from the parser cannot pass for a
        // refusal by CheckOutputPaths.
        const TBatchOptions options = ParseBatchOptions(c.arguments);
        try {
            CheckOutputPaths(options);
            EXPECT_EQ(c.message, "") << "accepted";
        } catch (const TUsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // The trailing slash must not be doubled in the result path, and "-" stays "-" instead of
    // becoming a file in the folder.
    const TBatchOptions folder = ParseBatchOptions({"r", "-o", out + "/", a, "-"});
    EXPECT_EQ(OutputPathFor(folder, a), out + "/a.txt");
    EXPECT_EQ(OutputPathFor(folder, "-"), "-");
    // The suffix goes after the whole name, giving a.txt.bak; the old extension is kept.
    EXPECT_EQ(OutputPathFor(ParseBatchOptions({"r", "-s", ".bak", a}), a), a + ".bak");
    EXPECT_EQ(OutputPathFor(ParseBatchOptions({"r", "-i", a}), a), a);
}

}  // namespace
}  // namespace stravo::batch
