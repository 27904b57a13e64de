#include "document/text_file.h"
#include "tests/support/line_handles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/line_splitter.h"
#include "tests/support/temp_folder_fixture.h"

namespace stravo {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class TextFileTest : public TTempFolderTest {
  protected:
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
};

struct SplitCase {
    std::string bytes;
    Lines lines;
};

std::vector<SplitCase> SplitCases() {
    const std::string longLine(40, 'x');  // crosses the blocks of the fast search
    const std::string block(63, 'x');     // a line break on the last byte of a block
    return {
        {"", {}},
        {"\r\n", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {std::string("a\0b\r\nc", 6), {std::string("a\0b", 3), "c"}},  // a byte 0 is text
        {std::string("\0a", 2), {std::string("\0a", 2)}},
        {"\n", {""}},
        {"\r", {""}},
        {"\n\n", {"", ""}},
        {longLine + "\r" + longLine + longLine + "\n" + longLine,
         {longLine, longLine + longLine, longLine}},
        {longLine + std::string("\0", 1) + longLine, {longLine + std::string("\0", 1) + longLine}},
        {block + "\r\nb", {block, "b"}},
        {block + "\r" + block + "\r\n", {block, block}},
        {block + "x\r\n" + block + std::string("\0", 1),
         {block + "x", block + std::string("\0", 1)}},
    };
}

TEST_F(TextFileTest, SplitsLinesByCrLfCrAndLf) {
    for (const SplitCase& c : SplitCases()) {
        EXPECT_EQ(ToLines(ReadTextFile(Write("t.txt", c.bytes), TTextEncoding::Utf8)), c.lines)
            << testing::PrintToString(c.bytes);
    }
}

// The wide search that the processor may offer finds exactly the breaks of the plain one,
// also among bytes that differ from a break in one bit or only in the high bit.
TEST_F(TextFileTest, WideLineBreakSearchAgreesWithThePlainOne) {
    const char alphabet[] = {'\n', '\r', '\0', 'a', '\t', '\x0B', '\x8A', '\x8D', '\x80', '\x0E'};
    std::string bytes(std::size_t{64} * 64, 'x');
    unsigned seed = 12345;
    for (char& c : bytes) {
        seed = seed * 1103515245 + 12345;
        c = alphabet[(seed >> 16) % sizeof alphabet];
    }
    std::uint64_t masks[64];
    LineBreakMasks(bytes.data(), 64, masks);
    for (std::size_t block = 0; block < 64; ++block) {
        EXPECT_EQ(masks[block], LineBreakMask64(bytes.data() + 64 * block)) << "block " << block;
    }
}

// A large file is split while it is still being read: wherever the bytes so far end, the
// lines come out the same.
TEST_F(TextFileTest, SplittingInPiecesGivesTheSameLines) {
    for (const SplitCase& c : SplitCases()) {
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            Lines lines;
            const auto add = [&](std::size_t offset, std::size_t length) {
                lines.emplace_back(c.bytes, offset, length);
            };
            TLineSplitter splitter;
            splitter.Take(c.bytes.data(), cut, add);
            splitter.Take(c.bytes.data(), cut, add);  // nothing new: nothing more
            splitter.Finish(c.bytes.data(), c.bytes.size(), add);
            EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes) << " cut at " << cut;
        }
    }
}

// A merge needs only as many lines as there are rows: the rest are read but not kept, also
// where the text is converted and split again.
TEST_F(TextFileTest, ReadTextFileKeepsTheFirstLinesAsked) {
    const struct {
        const char* bytes;
        TTextEncoding into;
        Lines expected;
    } cases[] = {
        {"one\r\ntwo\n\nfour\n", TTextEncoding::Utf8, {"one", "two"}},
        {"caf\xC3\xA9\nb\nc\n", TTextEncoding::Windows1252, {"caf\xE9", "b"}},
        {"x\n", TTextEncoding::Utf8, {"x"}},
        // Only the lines kept are converted: the last one ends where its line end does.
        {"caf\xE9\n\nrest\n", TTextEncoding::Utf8, {"caf\xC3\xA9", ""}},
        {"caf\xE9\r\n\r\nrest", TTextEncoding::Utf8, {"caf\xC3\xA9", ""}},
        {"\xE9\r\rx", TTextEncoding::Utf8, {"\xC3\xA9", ""}},
        {"a\xE9\nb", TTextEncoding::Utf8, {"a\xC3\xA9", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(ToLines(ReadTextFile(Write("t.txt", c.bytes), c.into, 2)), c.expected);
    }
    EXPECT_EQ(ReadTextFile(Write("t.txt", "a\nb\n"), TTextEncoding::Utf8, 0).Count(), 0u);
}

TEST_F(TextFileTest, ReadTextFileFailsOnWhatIsNoReadableFile) {
    EXPECT_THROW(ReadTextFile(PathOf("missing.txt"), TTextEncoding::Utf8), TFileError);
    EXPECT_THROW(ReadTextFile(dir_.string(), TTextEncoding::Utf8), TFileError);
    EXPECT_THROW(ReadTextFile("/proc/self/mem", TTextEncoding::Utf8),
                 TFileError);  // a regular file whose read fails
}

TEST_F(TextFileTest, LoadFileAppendsUnchangedRowsInOneBracket) {
    TLineList list;
    int notified = 0;
    list.SetUpdateListener([&] { ++notified; });
    const std::string path = Write("a.txt", "one\r\ntwo\nthree");
    LoadFile(list, path);
    EXPECT_EQ(notified, 1);
    LoadFile(list, path);
    EXPECT_EQ(OldLines(list), (Lines{"one", "two", "three", "one", "two", "three"}));
    for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
        EXPECT_EQ(list.NewLineAt(i), list.OldLineAt(i));
        EXPECT_FALSE(list.IsChangedAt(i));
    }
    TLineData fourth = FirstLine(list);
    for (int i = 0; i < 3; ++i) fourth = NextLine(list, fourth);
    EXPECT_EQ(fourth.Index(), 3u);
}

TEST_F(TextFileTest, LoadFileSkipsWhatIsNoRegularFile) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        TLoadResult result;
    } cases[] = {
        {PathOf("missing.txt"), TLoadResult::NoSuchFile},
        {PathOf("missing/in.txt"), TLoadResult::NoSuchFile},
        {dir_.string(), TLoadResult::NotRegularFile},
        {fifo, TLoadResult::NotRegularFile},
        {"/dev/zero", TLoadResult::NotRegularFile},
    };
    TLineList list;
    for (const auto& c : cases) {
        TLoadResult result = TLoadResult::Loaded;
        EXPECT_NO_THROW(result = LoadFile(list, c.path)) << c.path;
        EXPECT_EQ(result, c.result) << c.path;
    }
    EXPECT_EQ(list.LineCount(), 0u);
    EXPECT_EQ(LoadFile(list, Write("a.txt", "")), TLoadResult::Loaded);
}

TEST_F(TextFileTest, LoadFileThatCannotBeReadAddsNoRow) {
    TLineList list;
    LoadFile(list, Write("a.txt", "kept\n"));
    int notified = 0;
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
    LastLine(list).SetNewLine("GAMMA");
    WriteNewLines(PathOf("out.txt"), list);
    TLineList again;
    LoadFile(again, PathOf("out.txt"));
    EXPECT_EQ(OldLines(again), (Lines{"alpha", "beta", "", "GAMMA"}));
}

// Rows stand in the loaded bytes with the file's own line breaks after them; a save writes
// those bytes straight out where they are a row and the chosen line end, and must add the
// line end elsewhere.
TEST_F(TextFileTest, WriteNewLinesEndsEveryRowWithTheChosenLineEnd) {
    const std::vector<std::vector<std::string>> cases = {
        {"a\r\nb\r\n"},
        {"a\nb\n"},
        {"a\rb"},
        {"a\n\r\nb"},
        {"a\r\n", "b\r\n"},
        {"abc", "\r\ndef"},  // the next file's break follows a last line
        {"abc", "\ndef"},
        {std::string("abc\0\r\n", 6), "def\r\n"},  // a byte 0 is a row's own
        {std::string("abc\0\n", 5), "def\n"},
    };
    for (const TLineEnd lineEnd : {TLineEnd::CrLf, TLineEnd::Lf, TLineEnd::Cr}) {
        const std::string_view ending = LineEndBytes(lineEnd);
        for (const auto& files : cases) {
            // Once as is, once repeated into long runs that are written without copying.
            for (const int repeat : {1, 40000}) {
                TLineList list;
                for (std::size_t f = 0; f < files.size(); ++f) {
                    std::string bytes;
                    for (int r = 0; r < repeat; ++r) bytes += files[f];
                    LoadFile(list, Write("in" + std::to_string(f) + ".txt", bytes));
                }
                ASSERT_GT(list.LineCount(), 0u);
                std::string expected;
                for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
                    if (i % 7 == 3 && i < 50) list.SetNewLineAt(i, "changed");  // then a long run
                    expected.append(list.NewLineAt(i)).append(ending);
                }
                list.SetLineEnd(lineEnd);
                WriteNewLines(PathOf("out.txt"), list);
                // Not EXPECT_EQ: a diff of two long texts would take more memory than the test.
                EXPECT_TRUE(Read(PathOf("out.txt")) == expected)
                    << testing::PrintToString(files[0]) << " repeated " << repeat << " ending "
                    << ending.size();
            }
        }
    }
}

TEST_F(TextFileTest, LoadIntoAnEmptyListChoosesTheEncoding) {
    constexpr auto kUtf8 = TTextEncoding::Utf8;
    constexpr auto kWestern = TTextEncoding::Windows1252;
    const struct {
        const char* name;
        std::string bytes;
        TTextEncoding expected;
    } cases[] = {
        {"empty", "", kUtf8},
        {"ASCII", "plain\r\ntext\n", kUtf8},
        {"valid UTF-8", "caf\xC3\xA9\n\xE6\x97\xA5\xE6\x9C\xAC\n\xF0\x9F\x98\x80", kUtf8},
        {"a byte order mark", "\xEF\xBB\xBFtext", kUtf8},
        {"one invalid byte", "caf\xC3\xA9\ncaf\xE9\n", kWestern},
        {"truncated final character", "ok\n\xE6\x97", kWestern},
        {"character cut by a line break", "\xC3\n\xA9", kWestern},
        {"overlong form", "\xC0\xAF", kWestern},
        {"overlong three-byte form", "\xE0\x80\xAF", kWestern},
        {"encoded surrogate", "\xED\xA0\x80", kWestern},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kWestern},
        {"invalid bytes after a 0 byte", std::string("ok\xC3\xA9") + '\0' + "\xFF\xFE", kWestern},
        {"invalid bytes before a 0 byte", std::string("ok\xFF", 3) + '\0' + "more", kWestern},
        {"one stray byte among ten characters",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5"
         "\xE6\x97\xA5 \xE9",
         kUtf8},
        {"one stray byte among nine characters",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5"
         "\xE6\x97\xA5 \xE9",
         kWestern},
    };
    for (const auto& c : cases) {
        for (const TTextEncoding before : {kUtf8, kWestern}) {
            TLineList list;
            list.SetEncoding(before);
            LoadFile(list, Write("a.txt", c.bytes));
            EXPECT_EQ(list.Encoding(), c.expected) << c.name;
        }
    }
}

TEST_F(TextFileTest, OnlyTheLoadIntoAnEmptyListChooses) {
    const std::string utf8 = Write("utf8.txt", "caf\xC3\xA9\n");
    const std::string western = Write("western.txt", "caf\xE9\n");
    TLineList list;
    LoadFile(list, western);
    EXPECT_EQ(list.Encoding(), TTextEncoding::Windows1252);
    LoadFile(list, utf8);  // into rows: kept
    EXPECT_EQ(list.Encoding(), TTextEncoding::Windows1252);
    list.RemoveLinesIf([](std::uint32_t) { return true; });
    LoadFile(list, utf8);
    EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8);
    LoadFile(list, western);
    EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8);

    // Several files in one bracket, as a drop loads them: the first file loaded decides, and
    // the others are converted into its encoding.
    TLineList dropped;
    {
        TUpdateGuard drop(dropped);
        LoadFile(dropped, PathOf("missing.txt"));
        LoadFile(dropped, utf8);
        LoadFile(dropped, western);
    }
    EXPECT_EQ(dropped.Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(OldLines(dropped), (Lines{"caf\xC3\xA9", "caf\xC3\xA9"}));

    // A caller that fixes the encoding keeps it.
    TLineList fixed;
    fixed.SetDetectsEncoding(false);
    fixed.SetEncoding(TTextEncoding::Utf8);
    LoadFile(fixed, western);
    EXPECT_EQ(fixed.Encoding(), TTextEncoding::Utf8);
}

// Large files are checked piece by piece as the second thread reads them: a stray byte in
// any piece is found, and among so many characters it leaves the text UTF-8.
TEST_F(TextFileTest, LargeFilesChooseTheirEncodingFromEveryByte) {
    std::string bytes;
    while (bytes.size() < (std::size_t{20} << 20)) {
        bytes += "ab\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 line\n";
    }
    for (const std::size_t at :
         {std::string::npos, std::size_t{5}, (std::size_t{4} << 20) + 1, bytes.size() - 2}) {
        std::string file = bytes;
        if (at != std::string::npos) file[file.find_last_of(' ', at)] = '\xFF';  // one stray byte
        TLineList list;
        TLoadNotes notes;
        LoadFile(list, Write("big.txt", file), &notes);
        EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8) << at;
        EXPECT_EQ(notes.strayBytes, at == std::string::npos ? 0u : 1u) << at;
    }
}

// Past a few MiB a file is read by a second thread while its lines are split, and a save
// of unchanged rows goes out straight from the loaded bytes: every byte must survive both.
TEST_F(TextFileTest, LargeFilesLoadAndSaveByteForByte) {
    std::string bytes;
    const std::string breaks[] = {"\r\n", "\n", "\r", "\r\n", "\r\n"};
    for (std::size_t i = 0; bytes.size() < (std::size_t{21} << 20); ++i) {
        bytes.append(i % 9973 == 0 ? std::size_t{1} << 20 : i % 97,
                     static_cast<char>('a' + i % 26));
        // CR LF only at first, so that the untouched rows there make one long run.
        bytes += bytes.size() < (std::size_t{10} << 20) ? "\r\n" : breaks[i % 5];
    }
    bytes += "last line without a break";
    const std::string path = Write("big.txt", bytes);
    Lines expected;
    SplitLines(bytes.data(), bytes.size(), [&](std::size_t offset, std::size_t length) {
        expected.emplace_back(bytes, offset, length);
    });
    EXPECT_EQ(ToLines(ReadTextFile(path, TTextEncoding::Utf8)), expected);

    TLineList list;
    LoadFile(list, path);
    ASSERT_EQ(OldLines(list), expected);
    std::string saved;
    for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
        // Untouched rows through the first half: one run longer than is written at once.
        if (i > list.LineCount() / 2 && i % 1000 == 500) list.SetNewLineAt(i, "edited");
        saved.append(list.NewLineAt(i)).append("\r\n");
    }
    WriteNewLines(PathOf("out.txt"), list);
    EXPECT_TRUE(Read(PathOf("out.txt")) == saved);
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
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(Save(path, Lines(10000, "0123456789")), TFileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.txt"}));
}

// Only an unprivileged user meets a file it may not write, so the save runs in a child that
// has become one.
TEST_F(TextFileTest, ExistingFileTheUserMayNotWriteIsLeftAlone) {
    const std::string path = Write("locked.txt", "keep me");
    ::chmod(path.c_str(), 0444);
    ::chmod(dir_.c_str(), 0777);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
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
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(path), "keep me");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"locked.txt"}));
}

// ---- Files as they are: every form, line end and byte loaded and saved unchanged gives the
// same bytes. ----

/// `utf8` in the form a file of `form` holds it, its byte order mark first.
std::string InForm(std::string_view utf8, TFileEncoding form) {
    std::string bytes(ByteOrderMark(form));
    if (form == TFileEncoding::Utf16Le || form == TFileEncoding::Utf16Be) {
        std::string units(utf8.size() * 2, '\0');
        units.resize(Utf8ToUtf16(utf8, form == TFileEncoding::Utf16Be, units.data()));
        return bytes + units;
    }
    return bytes.append(utf8);
}

TEST_F(TextFileTest, EveryFormAndLineEndLoadsAndSavesAsItWas) {
    const std::string nul(1, '\0');
    const struct {
        const char* name;
        std::vector<std::string> lines;  // UTF-8, or Windows-1252 bytes for that form
        std::vector<TFileEncoding> forms;
    } cases[] = {
        {"ASCII",
         {"name,value", "alpha,1", "", "gamma,3"},
         {TFileEncoding::Utf8, TFileEncoding::Utf8Bom, TFileEncoding::Utf16Le,
          TFileEncoding::Utf16Be}},
        {"characters of every length",
         {"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok"},
         {TFileEncoding::Utf8, TFileEncoding::Utf8Bom, TFileEncoding::Utf16Le,
          TFileEncoding::Utf16Be}},
        {"byte 0 in a row",
         {"name,value", "beta" + nul + ",2", nul, nul + "x" + nul},
         {TFileEncoding::Utf8, TFileEncoding::Utf8Bom, TFileEncoding::Utf16Le,
          TFileEncoding::Utf16Be}},
        {"a BOM character inside",
         {"a\xEF\xBB\xBF"
          "b"},
         {TFileEncoding::Utf8, TFileEncoding::Utf8Bom}},
        {"a stray byte among many characters",
         {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
          "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5", "stray \xFF here"},
         {TFileEncoding::Utf8, TFileEncoding::Utf8Bom}},
        {"Windows-1252", {"caf\xE9", "\x80 \x81 \x9D \xFF", "plain"}, {TFileEncoding::Windows1252}},
    };
    for (const auto& c : cases) {
        for (const TFileEncoding form : c.forms) {
            for (const TLineEnd lineEnd : {TLineEnd::CrLf, TLineEnd::Lf, TLineEnd::Cr}) {
                std::string text;
                for (const std::string& line : c.lines) {
                    text += line + std::string(LineEndBytes(lineEnd));
                }
                const std::string bytes = InForm(text, form);
                SCOPED_TRACE(std::string(c.name) + ", " + std::string(FileEncodingName(form)) +
                             ", line end " +
                             testing::PrintToString(std::string(LineEndBytes(lineEnd))));
                TLineList list;
                LoadFile(list, Write("in.txt", bytes));
                EXPECT_EQ(OldLines(list), c.lines);
                EXPECT_EQ(list.Format().encoding, form);
                EXPECT_EQ(list.Format().lineEnd, lineEnd);
                EXPECT_FALSE(list.Format().mixedLineEnds);
                WriteNewLines(PathOf("out.txt"), list);
                EXPECT_EQ(Read(PathOf("out.txt")), bytes);
            }
        }
    }
}

TEST_F(TextFileTest, LoadNotesWhatItFound) {
    const struct {
        const char* name;
        std::string bytes;
        bool looksBinary;
        std::size_t strayBytes;
        std::size_t replacedUnits;
    } cases[] = {
        {"text", "plain\n", false, 0, 0},
        {"a byte 0 near the start", std::string("name\r\nbeta\0,2\r\n", 15), true, 0, 0},
        {"a stray byte among characters",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xFF\n",
         false, 1, 0},
        {"Windows-1252 has no stray bytes", "caf\xE9\n", false, 0, 0},
        {"UTF-16 with a lone surrogate",
         std::string("\xFF\xFE"
                     "a\0\x3D\xD8\n\0",
                     8),
         false, 0, 1},
    };
    for (const auto& c : cases) {
        TLineList list;
        TLoadNotes notes;
        LoadFile(list, Write("in.txt", c.bytes), &notes);
        EXPECT_EQ(notes.looksBinary, c.looksBinary) << c.name;
        EXPECT_EQ(notes.strayBytes, c.strayBytes) << c.name;
        EXPECT_EQ(notes.replacedUnits, c.replacedUnits) << c.name;
    }
}

TEST_F(TextFileTest, UnmarkedUtf16GainsItsMarkWhenSaved) {
    TLineList list;
    LoadFile(list,
             Write("in.txt", InForm("line one\nline two\n", TFileEncoding::Utf16Le).substr(2)));
    EXPECT_EQ(OldLines(list), (Lines{"line one", "line two"}));
    EXPECT_EQ(list.Format().encoding, TFileEncoding::Utf16Le);
    WriteNewLines(PathOf("out.txt"), list);
    EXPECT_EQ(Read(PathOf("out.txt")), InForm("line one\nline two\n", TFileEncoding::Utf16Le));
}

TEST_F(TextFileTest, LineEndsOfTheFirstFileAndMixedOnes) {
    const struct {
        std::vector<std::string> files;
        TLineEnd lineEnd;
        bool mixed;
    } cases[] = {
        {{"a\nb\r\nc\r"}, TLineEnd::Lf, true},
        {{"a\r\nb\r\n"}, TLineEnd::CrLf, false},
        {{"no end"}, TLineEnd::CrLf, false},
        {{"", "a\nb\n"}, TLineEnd::CrLf, false},  // the first file decides, even without ends
        {{"a\rb", "c\nd\n"}, TLineEnd::Cr, false},
    };
    for (const auto& c : cases) {
        TLineList list;
        {
            TUpdateGuard drop(list);
            for (std::size_t f = 0; f < c.files.size(); ++f) {
                LoadFile(list, Write("in" + std::to_string(f) + ".txt", c.files[f]));
            }
        }
        EXPECT_EQ(list.Format().lineEnd, c.lineEnd) << c.files[0];
        EXPECT_EQ(list.Format().mixedLineEnds, c.mixed) << c.files[0];
        // A later load into the rows keeps the line end.
        LoadFile(list, Write("later.txt", "x\r"));
        EXPECT_EQ(list.Format().lineEnd, c.lineEnd) << c.files[0];
    }
}

// A large file is read in pieces on a second thread: byte 0 on either side of a piece's
// boundary, and a UTF-16 file of that size, come back the same.
TEST_F(TextFileTest, LargeFilesWithBytes0AndUtf16ComeBackTheSame) {
    std::string text;
    for (std::size_t i = 0; text.size() < (std::size_t{18} << 20); ++i) {
        text += "row " + std::to_string(i) + " caf\xC3\xA9 \xE6\x97\xA5\n";
    }
    std::string withNuls = text;
    for (std::size_t piece = 1; piece <= 4; ++piece) {
        for (const std::size_t at : {(piece << 22) - 1, piece << 22, (piece << 22) + 1}) {
            if (withNuls[at] != '\n') withNuls[at] = '\0';
        }
    }
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"bytes 0", withNuls},
                                      {"UTF-16 LE", InForm(text, TFileEncoding::Utf16Le)},
                                      {"UTF-16 BE", InForm(text, TFileEncoding::Utf16Be)}}) {
        TLineList list;
        LoadFile(list, Write("big.txt", bytes));
        WriteNewLines(PathOf("out.txt"), list);
        EXPECT_TRUE(Read(PathOf("out.txt")) == bytes) << name;
    }
}

// ---- A large UTF-16 file is decoded in two parts on two threads: whatever falls at the cut
// and however the room guessed for it runs short, the rows are those of one thread. ----

class TwoPartUtf16Test : public TextFileTest {
  protected:
    void TearDown() override {
        SetUtf16Halves({});
        TextFileTest::TearDown();
    }

    /// What a load of `bytes` gives: the rows, the form and line end, the units replaced.
    struct Loaded {
        Lines rows;
        TTextFormat format;
        std::size_t replacedUnits = 0;
        bool operator==(const Loaded&) const = default;
    };
    Loaded Load(const std::string& bytes, const TUtf16Halves& halves) {
        SetUtf16Halves(halves);
        TLineList list;
        TLoadNotes notes;
        LoadFile(list, Write("in.txt", bytes), &notes);
        return {OldLines(list), list.Format(), notes.replacedUnits};
    }
    /// Loads `bytes` cut after `firstUnits` units on two threads and on one alone, expecting
    /// the same; returns the units replaced.
    std::size_t ExpectAsOneThread(const std::string& bytes, std::size_t firstUnits) {
        const Loaded one = Load(bytes, {.from = SIZE_MAX});
        const Loaded two = Load(bytes, {.from = 0, .firstUnits = firstUnits});
        EXPECT_EQ(two.rows.size(), one.rows.size());
        EXPECT_TRUE(two == one);
        return one.replacedUnits;
    }
};

std::u16string Units(std::string_view utf8) {
    std::u16string units(utf8.size(), u'\0');
    std::string bytes(2 * utf8.size(), '\0');
    bytes.resize(Utf8ToUtf16(utf8, false, bytes.data()));
    units.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return units;
}

/// UTF-16 bytes of `units`, a byte order mark first when `mark`.
std::string Utf16File(std::u16string_view units, bool bigEndian, bool mark) {
    std::string bytes;
    if (mark) bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_F(TwoPartUtf16Test, WhatFallsAtTheCutLoadsAsOnOneThread) {
    // Before and after the cut: long enough that both parts take the decoder's wide steps.
    std::u16string before;
    for (int i = 0; before.size() < 3000; ++i) {
        before +=
            Units("row " + std::to_string(i) + " caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\r\n");
    }
    const std::u16string after = before.substr(0, 2000);
    const char16_t high = 0xD83D;
    const char16_t low = 0xDE00;
    const struct {
        const char* name;
        std::u16string first;  // the cut is asked for right after these units
        std::u16string second;
        std::size_t replaced;
    } cases[] = {
        {"a pair cut in two", before + high, low + after, 0},
        {"a pair just before", before + high + low, after, 0},
        {"a CR LF cut in two", before + u"x\r", u"\n" + after, 0},
        {"a CR, an LF after the cut", before + u"x\r", u"\n\n" + after, 0},
        {"a lone high surrogate last", before + high, u"x" + after, 1},
        {"two high surrogates, a low one after the cut", before + high + high, low + after, 1},
        {"a lone low surrogate first", before, low + after, 1},
        {"a line with no end", before + u"no end", u" still" + after + u"last", 0},
        {"the first unit alone", std::u16string(u"x"), before + after, 0},
        {"every unit in the first part", before + after, u"", 0},
    };
    for (const auto& c : cases) {
        for (const bool bigEndian : {false, true}) {
            for (const bool mark : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", BE" : ", LE") +
                             (mark ? ", marked" : ""));
                EXPECT_EQ(ExpectAsOneThread(Utf16File(c.first + c.second, bigEndian, mark),
                                            c.first.size()),
                          c.replaced);
            }
        }
    }
    // An odd last byte becomes U+FFFD on either path.
    EXPECT_EQ(ExpectAsOneThread(Utf16File(before + after, false, true) + "x", before.size()), 1u);
}

// The room is committed before the threads start, as the first 8 KiB foretell: a file that
// is ASCII there and CJK later outgrows it, in either part or in both.
TEST_F(TwoPartUtf16Test, PartsThatOutgrowTheRoomGuessedLoadAsOnOneThread) {
    std::u16string units(4096, u'a');
    for (std::size_t i = 0; i < 4096; i += 64) units[i] = u'\n';
    const std::u16string cjk = Units("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80\n");
    while (units.size() < (std::size_t{6} << 20)) units += cjk;  // 12 MB, 17 MB of UTF-8
    const std::string bytes = Utf16File(units, false, true);
    // The second part outgrows the room, the first does, and the share of the program.
    for (const std::size_t firstUnits : {std::size_t{4096}, units.size() / 2, std::size_t{0}}) {
        SCOPED_TRACE(firstUnits);
        ExpectAsOneThread(bytes, firstUnits);
    }
}

// A UTF-16 save converts runs of unchanged rows whole, in pieces that never cut a character:
// the bytes are those of each row converted alone, stray bytes and edited rows among them.
TEST_F(TextFileTest, Utf16SaveConvertsRunsAsItWouldEachRow) {
    std::string text;
    for (std::size_t i = 0; text.size() < (std::size_t{3} << 20); ++i) {
        text += "r" + std::to_string(i) + (i % 7 == 0 ? " \xF0\x9F\x98\x80" : " \xE6\x97\xA5");
        if (i % 1000 == 0) text += "\xE6\x97";  // a character cut short
        if (i % 1001 == 0) text += "\xA5\xA5";  // continuation bytes alone
        text += '\n';
    }
    TLineList list;
    ASSERT_EQ(LoadFile(list, Write("mixed.txt", text)), TLoadResult::Loaded);
    ASSERT_EQ(list.Encoding(), TTextEncoding::Utf8);
    {
        TUpdateGuard guard(list);
        for (std::uint32_t i = 0; i < list.LineCount(); i += 997) {
            list.SetNewLineAt(i, "\u00E9dit");
        }
    }
    for (const TFileEncoding form : {TFileEncoding::Utf16Le, TFileEncoding::Utf16Be}) {
        list.SetFileEncoding(form);
        const bool bigEndian = form == TFileEncoding::Utf16Be;
        std::string expected(ByteOrderMark(form));
        for (std::uint32_t i = 0; i < list.LineCount(); ++i) {
            const std::string row = std::string(list.NewLineAt(i)) + "\n";
            std::string units(2 * row.size(), '\0');
            units.resize(Utf8ToUtf16(row, bigEndian, units.data()));
            expected += units;
        }
        WriteNewLines(PathOf("out.txt"), list);
        EXPECT_TRUE(Read(PathOf("out.txt")) == expected) << FileEncodingName(form);
    }
}

// A file of the other encoding is converted into the list's as it is appended; text that
// Windows-1252 cannot hold turns the list to UTF-8 first, in the same step.
TEST_F(TextFileTest, AppendedFilesAreConvertedIntoTheListsEncoding) {
    const std::string western = Write("western.txt", "caf\xE9\n");
    const std::string fits = Write("fits.txt", "na\xC3\xAFve\n");
    const std::string wide = Write("wide.txt", "\xE6\x97\xA5\n");
    const std::string utf16 = Write("utf16.txt", InForm("\xC3\xBC\n", TFileEncoding::Utf16Le));

    TLineList list;
    LoadFile(list, western);
    TLoadNotes notes;
    LoadFile(list, fits, &notes);
    EXPECT_TRUE(notes.convertedFile);
    LoadFile(list, utf16, &notes);
    EXPECT_TRUE(notes.convertedFile);
    EXPECT_EQ(list.Encoding(), TTextEncoding::Windows1252);
    EXPECT_EQ(OldLines(list), (Lines{"caf\xE9", "na\xEFve", "\xFC"}));
    list.SetNewLineAt(0, "CAF\xC9");
    const std::size_t steps = list.UndoCount();

    LoadFile(list, wide, &notes);
    EXPECT_TRUE(notes.convertedList);
    EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(list.Format().encoding, TFileEncoding::Utf8);
    EXPECT_EQ(OldLines(list), (Lines{"caf\xC3\xA9", "na\xC3\xAFve", "\xC3\xBC", "\xE6\x97\xA5"}));
    EXPECT_EQ(list.NewLineAt(0), "CAF\xC3\x89");
    EXPECT_EQ(list.ChangedCount(), 1u);
    EXPECT_EQ(list.UndoCount(), steps + 1);

    ASSERT_TRUE(list.Undo());  // the load and the conversion are one step
    EXPECT_EQ(list.Encoding(), TTextEncoding::Windows1252);
    EXPECT_EQ(OldLines(list), (Lines{"caf\xE9", "na\xEFve", "\xFC"}));
    EXPECT_EQ(list.NewLineAt(0), "CAF\xC9");
    ASSERT_TRUE(list.Redo());
    EXPECT_EQ(list.Encoding(), TTextEncoding::Utf8);
    EXPECT_EQ(list.NewLineAt(0), "CAF\xC3\x89");

    LoadFile(list, western, &notes);
    EXPECT_TRUE(notes.convertedFile);
    EXPECT_EQ(list.OldLineAt(4), "caf\xC3\xA9");
}

// A large file of the other encoding is converted in pieces, in the store itself: its rows
// are the whole file converted, and the store holds the converted bytes alone, in the place
// of the bytes as read.
TEST_F(TextFileTest, ALargeAppendedFileIsConvertedInPlaceOfItsBytes) {
    std::string western;
    std::mt19937 random(5);
    while (western.size() < (std::size_t{5} << 19)) {
        const std::size_t length = random() % 300;
        for (std::size_t i = 0; i < length; ++i) {
            western += static_cast<char>(0x20 + random() % 0xE0);
        }
        western += '\n';
    }
    std::string converted(MaxConvertedSize(western.size(), TTextEncoding::Utf8), '\0');
    converted.resize(ConvertText(western, TTextEncoding::Utf8, converted.data()));
    Lines expected = {"caf\xC3\xA9"};
    SplitLines(converted.data(), converted.size(), [&](std::size_t offset, std::size_t length) {
        expected.emplace_back(converted.substr(offset, length));
    });

    TLineList list;
    LoadFile(list, Write("utf8.txt", "caf\xC3\xA9\n"));
    const std::size_t storeBefore = list.OldTextStore().Size();
    TLoadNotes notes;
    LoadFile(list, Write("western.txt", western), &notes);
    EXPECT_TRUE(notes.convertedFile);
    EXPECT_TRUE(OldLines(list) == expected);
    EXPECT_EQ(list.OldTextStore().Size(), storeBefore + converted.size());
}

// Whatever a file holds, what a save writes opens again as the same rows in the same form:
// random files of line ends, bytes 0, ASCII, UTF-8 characters, stray bytes and marks.
TEST_F(TextFileTest, ASavedFileOpensAgainAsTheSameRows) {
    const std::vector<std::string> pieces = {"a",
                                             "Z",
                                             " ",
                                             "\r",
                                             "\n",
                                             "\r\n",
                                             std::string(1, '\0'),
                                             "\xC3\xA9",
                                             "\xE6\x97\xA5",
                                             "\xF0\x9F\x98\x80",
                                             "\xE9",
                                             "\x80",
                                             "\xFF",
                                             "\xEF\xBB\xBF"};
    const std::vector<std::string> starts = {"", "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = starts[random() % starts.size()];
        const std::size_t count = random() % 40;
        for (std::size_t i = 0; i < count; ++i) bytes += pieces[random() % pieces.size()];
        SCOPED_TRACE(testing::PrintToString(bytes));
        TLineList list;
        LoadFile(list, Write("in.txt", bytes));
        WriteNewLines(PathOf("out.txt"), list);
        TLineList again;
        LoadFile(again, PathOf("out.txt"));
        ASSERT_EQ(OldLines(again), OldLines(list));
        ASSERT_EQ(again.Format().encoding, list.Format().encoding);
        ASSERT_EQ(again.Format().lineEnd, list.Format().lineEnd);
    }
}

}  // namespace
}  // namespace stravo
