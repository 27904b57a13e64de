// The diff of a result against `diff -u` itself, on a table of texts: changes near and far,
// at the ends, lines without a last LF, empty sides, CR bytes, and rewrites of every line.
#include "batch/unified_diff.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_folder_fixture.h"

namespace stravo::batch {
namespace {

// The installed `diff` serves as the reference: SystemDiff writes both texts to files and runs it
// on them, and Label rebuilds the header labels from those same files.
class UnifiedDiffTest : public TTempFolderTest {
  protected:
    /// What `diff -u` prints for the two texts.
    std::string SystemDiff(const std::string& from, const std::string& to) const {
        const std::string a = Write("a", from);
        const std::string b = Write("b", to);
        // An exit status of 1 is how `diff` says that the texts differ, so for nearly every case
        // here it is the normal outcome. The quotes keep a path with spaces in one piece for the
        // shell.
        std::FILE* pipe = ::popen(("diff -u '" + a + "' '" + b + "'").c_str(), "r");
        std::string out;
        char piece[4096];
        for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, pipe)) > 0;) {
            out.append(piece, n);
        }
        ::pclose(pipe);
        return out;
    }
    /// The labels as `diff -u` wrote them for the files it was given.
    std::string Label(const std::string& name) const {
        // `diff -u` prints each file's modification time with fractions of a second, so the
        // nanoseconds are needed as well for the labels to match.
        struct stat info {};
        ::stat(PathOf(name).c_str(), &info);
        return DiffLabel(PathOf(name), info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    }
};

struct TCase {
    const char* name;
    std::string from;
    std::string to;
};

std::string Numbered(int from, int to, const char* end = "\n") {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + end;
    return text;
}

TEST_F(UnifiedDiffTest, HunksAsDiffPrintsThem) {
    const TCase cases[] = {
        {"one line changed", "a\nb\nc\n", "a\nB\nc\n"},
        {"first and last", Numbered(1, 20), "first\n" + Numbered(2, 19) + "last\n"},
        {"changes 6 apart share a hunk", Numbered(1, 20),
         Numbered(1, 4) + "x\n" + Numbered(6, 11) + "y\n" + Numbered(13, 20)},
        {"changes 7 apart do not", Numbered(1, 20),
         Numbered(1, 4) + "x\n" + Numbered(6, 12) + "y\n" + Numbered(14, 20)},
        {"rows removed", Numbered(1, 30), Numbered(1, 9) + Numbered(15, 30)},
        {"rows added at the start", Numbered(1, 5), "new\nnew 2\n" + Numbered(1, 5)},
        {"rows added at the end", Numbered(1, 5), Numbered(1, 5) + "tail\n"},
        {"every row rewritten", Numbered(1, 12), Numbered(1, 12, "!\n")},
        {"to nothing", Numbered(1, 3), ""},
        {"from nothing", "", Numbered(1, 3)},
        {"last line gains its LF", "a\nb", "a\nb\n"},
        {"last line loses its LF", "a\nb\n", "a\nb"},
        {"no LF on either side", "a\nb", "a\nc"},
        {"line ends change to CR LF", "a\nb\n", "a\r\nb\r\n"},
        {"one line, one changed", "x", "y"},
        {"a block moved down", Numbered(1, 10), Numbered(1, 2) + Numbered(6, 10) + Numbered(3, 5)},
    };
    for (const TCase& c : cases) {
        // This has to run before the labels are made: it writes the files "a" and "b", whose times
        // Label then reads.
        const std::string expected = SystemDiff(c.from, c.to);
        const std::string got = UnifiedDiff({Label("a"), c.from}, {Label("b"), c.to});
        EXPECT_EQ(got, expected) << c.name;
    }
}

// Equal texts give an empty string, without even the two header lines.
TEST_F(UnifiedDiffTest, TheSameTextsGiveNothing) {
    EXPECT_EQ(UnifiedDiff({"a", "x\ny\n"}, {"b", "x\ny\n"}), "");
    EXPECT_EQ(UnifiedDiff({"a", ""}, {"b", ""}), "");
}

TEST_F(UnifiedDiffTest, EveryOneOfManyRowsRewrittenIsOneHunk) {
    const std::string from = Numbered(1, 100000);
    const std::string to = Numbered(1, 100000, "?\n");
    const std::string diff = UnifiedDiff({"a", from}, {"b", to});
    EXPECT_TRUE(diff.starts_with("--- a\n+++ b\n@@ -1,100000 +1,100000 @@\n-line 1\n"));
    // The first "\n@@" stands at offset 11, right after "--- a\n+++ b", so a search from 20 finds
    // only a second hunk.
    EXPECT_EQ(diff.find("\n@@", 20), std::string::npos);
}

}  // namespace
}  // namespace stravo::batch
