// Files a user can pick or drop that are anything but a tidy text file: huge, binary, all
// NUL, ten million empty lines, oddly named, no file at all, or gone by the time the drop is
// read. Each goes through the window's own paths, and the window must work on afterwards.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/line_grid_view.h"
#include "document/virtual_buffer.h"
#include "operations/add_page_ui.h"
#include "operations/apply_button_ui.h"
#include "operations/case_page_ui.h"
#include "operations/other_page_ui.h"
#include "tests/support/drop_urls.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kHugeLineBytes = 200 * kMiB;
constexpr std::uint64_t kLoneCrs = 10'000'000;

/// The lines of `bytes` by the reading rules, done the plain way: CR LF, CR and LF end a
/// line, and a 0 byte is text like any other.
std::vector<std::string> SplitPlainly(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::string line;
        while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') {
            line += bytes[at++];
        }
        lines.push_back(line);
        if (at < bytes.size() && bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return lines;
}

bool IsAsciiUpperOf(std::string_view loaded, std::string_view upper) {
    if (loaded.size() != upper.size()) return false;
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const char c = loaded[i];
        const char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper[i] != expected) return false;
    }
    return true;
}

/// The file holds every row's NewLine followed by the list's line end, in row order, and
/// nothing else.
/// The file is mapped rather than read, so a huge one costs no copy.
::testing::AssertionResult HoldsTheNewLines(const QString& path, const TLineList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ::testing::AssertionFailure() << "cannot open " << path.toStdString();
    }
    const auto size = static_cast<std::size_t>(file.size());
    const char* bytes = "";
    if (size > 0) {
        const uchar* mapped = file.map(0, file.size());
        if (mapped == nullptr) return ::testing::AssertionFailure() << "cannot map the file";
        bytes = reinterpret_cast<const char*>(mapped);
    }
    const std::string_view saved(bytes, size);
    const std::string_view end = LineEndBytes(lines.Format().lineEnd);
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < lines.LineCount(); ++i) {
        const std::string_view line = lines.NewLineAt(i);
        if (saved.size() - at < line.size() + end.size() || saved.substr(at, line.size()) != line ||
            saved.substr(at + line.size(), end.size()) != end) {
            return ::testing::AssertionFailure()
                   << "row " << i << " is not at byte " << at << " of the saved file";
        }
        at += line.size() + end.size();
    }
    if (at != saved.size()) {
        return ::testing::AssertionFailure() << saved.size() - at << " bytes follow the rows";
    }
    return ::testing::AssertionSuccess();
}

class HostileFilesTest : public testing::PageWindowTest {
  protected:
    void Load(const QString& path) {
        shell_->openAnswer = path;
        form_->BitBtn1->click();
    }
    void Merge(const QString& path) {
        SelectPage(form_->TabSheet6());
        shell_->openAnswer = path;
        form_->TabSheet6()->btnMerge->click();
    }
    void DropOnGrid(const QList<QUrl>& urls, const std::function<void()>& beforeDrop = {}) {
        ShowPage(form_->TabSheet2());
        testing::DropUrls(form_->VT->viewport(), urls, beforeDrop);
    }

    /// Writes a file of `size` bytes, each chunk made by `fill(chunk, offsetInFile)`, so that
    /// no buffer of the file's size is needed.
    QString WriteLarge(const QString& name, std::uint64_t size,
                       const std::function<void(QByteArray&, std::uint64_t)>& fill) const {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray chunk;
        for (std::uint64_t at = 0; at < size; at += static_cast<std::uint64_t>(chunk.size())) {
            chunk.resize(static_cast<qsizetype>(std::min(size - at, kMiB)));
            fill(chunk, at);
            EXPECT_EQ(file.write(chunk), chunk.size());
        }
        return file.fileName();
    }

    /// Rows that stand before the hostile file, to show that it leaves them alone.
    void LoadRowsBefore() {
        Load(Write("before.txt", "keep\r\nme"));
        ASSERT_EQ(Snapshot(), (Rows{{"keep", "keep"}, {"me", "me"}}));
    }

    /// The window works on: "Upper Case" turns every row's loaded text to upper case, and
    /// "&Save as" confirms and writes exactly the rows' NewLines.
    void ExpectNextCommandAndSaveWork() {
        SelectPage(form_->TabSheet5());
        form_->TabSheet5()->SpeedButton2->click();
        const TLineList& lines = form_->Lines();
        EXPECT_EQ(lines.UpdateDepth(), 0);
        EXPECT_EQ(static_cast<std::uint32_t>(GridRows()), lines.LineCount());
        for (std::uint32_t i = 0; i < lines.LineCount(); ++i) {
            if (!IsAsciiUpperOf(lines.OldLineAt(i), lines.NewLineAt(i))) {
                ADD_FAILURE() << "row " << i << " is not its loaded text in upper case";
                break;
            }
        }

        const std::size_t messagesBefore = shell_->messages.size();
        const QString chosen = dir_.filePath(QStringLiteral("saved-%1").arg(++saves_));
        shell_->saveAnswer = chosen;
        form_->BitBtn2->click();
        ASSERT_EQ(shell_->messages.size(), messagesBefore + 1) << "no confirmation";
        EXPECT_EQ(shell_->messages.back(), "Rename Completed!");
        EXPECT_TRUE(HoldsTheNewLines(chosen + ".txt", lines));
    }

    /// Paints the grid once, at the current scroll place.
    void PaintGrid() const {
        const QPixmap painted = form_->VT->viewport()->grab();
        EXPECT_FALSE(painted.isNull());
    }

    int saves_ = 0;
};

TEST_F(HostileFilesTest, AHugeSingleLineShowsCutAndTheWindowGoesOn) {
    const QString path = WriteLarge("huge.txt", kHugeLineBytes, [](QByteArray& chunk, auto at) {
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            chunk[i] = static_cast<char>('a' + (at + static_cast<std::uint64_t>(i)) % 26);
        }
    });
    Load(path);
    ASSERT_EQ(form_->Lines().LineCount(), 1u);
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(form_->Lines().OldLineAt(0).size(), kHugeLineBytes);

    const QString shown = Cell(0, 0);
    EXPECT_EQ(static_cast<std::size_t>(shown.size()), TLineGridModel::kMaxShownBytes + 1);
    EXPECT_TRUE(shown.startsWith("abcdefghijklmnopqrstuvwxyzabc"));
    EXPECT_EQ(shown.back(), QChar(u'\u2026'));
    ShowPage(form_->TabSheet2());
    form_->VT->resizeColumnToContents(0);
    PaintGrid();

    ExpectNextCommandAndSaveWork();
    EXPECT_TRUE(Cell(0, 1).startsWith("ABCDEFGHIJKLMNOPQRSTUVWXYZABC"));
    EXPECT_TRUE(IsShaded(0, 0) && IsShaded(0, 1));
    PaintGrid();
}

TEST_F(HostileFilesTest, TenMillionLoneCrsGiveTenMillionEmptyRows) {
    const QString path =
        WriteLarge("crs.txt", kLoneCrs, [](QByteArray& chunk, auto) { chunk.fill('\r'); });
    DropOnGrid({QUrl::fromLocalFile(path)});
    const TLineList& lines = form_->Lines();
    ASSERT_EQ(lines.LineCount(), kLoneCrs);
    ASSERT_EQ(GridRows(), static_cast<int>(kLoneCrs));
    for (std::uint32_t i = 0; i < lines.LineCount(); ++i) {
        if (!lines.OldLineAt(i).empty() || lines.IsChangedAt(i)) {
            ADD_FAILURE() << "row " << i << " is not an unchanged empty row";
            break;
        }
    }
    form_->VT->scrollToBottom();
    PaintGrid();

    ExpectNextCommandAndSaveWork();

    SelectPage(form_->TabSheet6());
    form_->TabSheet6()->btnEmpty->click();
    EXPECT_EQ(lines.LineCount(), 0u);
    EXPECT_EQ(GridRows(), 0);
    PaintGrid();
}

TEST_F(HostileFilesTest, ABinaryFileKeepsEveryByte) {
    // Random bytes with many line ends, and NUL bytes only in the last quarter.
    std::mt19937 random(7);
    std::string bytes(std::size_t{256} * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto pick = random() % 16;
        bytes[i] = pick == 0 ? '\r' : pick == 1 ? '\n' : static_cast<char>(random() % 256);
        if (i < bytes.size() * 3 / 4 && bytes[i] == '\0') bytes[i] = 'n';
    }
    bytes[bytes.size() * 3 / 4] = '\0';
    const std::vector<std::string> expected = SplitPlainly(bytes);
    ASSERT_GT(expected.size(), 1000u);
    const QString path = Write("binary.bin", QByteArray(bytes.data(), std::ssize(bytes)));

    Load(path);
    DropOnGrid({QUrl::fromLocalFile(path)});
    const Rows rows = Snapshot();
    ASSERT_EQ(rows.size(), 2 * expected.size()) << "the dialog and the drop each load it once";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& line = expected[i % expected.size()];
        ASSERT_EQ(rows[i], std::make_pair(line, line)) << "row " << i;
    }
    ExpectNextCommandAndSaveWork();
}

TEST_F(HostileFilesTest, AFileOfNulBytesIsOneRowOfThem) {
    LoadRowsBefore();
    const std::string nuls(std::size_t{64} * 1024, '\0');
    const QString path = Write("nul.txt", QByteArray(nuls.data(), std::ssize(nuls)));
    Load(path);
    DropOnGrid({QUrl::fromLocalFile(path)});
    EXPECT_EQ(Snapshot(), (Rows{{"keep", "keep"}, {"me", "me"}, {nuls, nuls}, {nuls, nuls}}));
    EXPECT_EQ(GridRows(), 4);
    ExpectNextCommandAndSaveWork();
}

TEST_F(HostileFilesTest, AnOddlyNamedFileLoadsAndSaves) {
    const QString name =
        QString::fromUtf8("-rf \"double\" 'single' na\xC3\xAFve \xE2\x82\xAC \xE6\x97\xA5.txt");
    const QString path = Write(name, "odd\r\nname");
    Load(path);
    DropOnGrid({QUrl::fromLocalFile(path)});
    EXPECT_EQ(Snapshot(),
              (Rows{{"odd", "odd"}, {"name", "name"}, {"odd", "odd"}, {"name", "name"}}));
    ExpectNextCommandAndSaveWork();

    // The odd name is also one to save under; it ends in ".txt" already.
    shell_->saveAnswer = dir_.filePath(name + "2.txt");
    form_->BitBtn2->click();
    EXPECT_TRUE(HoldsTheNewLines(dir_.filePath(name + "2.txt"), form_->Lines()));
    EXPECT_EQ(shell_->messages.back(), "Rename Completed!");
}

TEST_F(HostileFilesTest, AFileThatVanishesBeforeTheDropIsReadIsSkipped) {
    LoadRowsBefore();
    const QString gone = Write("gone.txt", "never\r\nseen");
    const QString after = Write("after.txt", "after");
    DropOnGrid({QUrl::fromLocalFile(gone), QUrl::fromLocalFile(after)},
               [&] { ASSERT_TRUE(QFile::remove(gone)); });
    EXPECT_EQ(Snapshot(), (Rows{{"keep", "keep"}, {"me", "me"}, {"after", "after"}}));
    EXPECT_EQ(GridRows(), 3);
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    ExpectNextCommandAndSaveWork();
}

// Memory that runs out (here a cap below what the file needs) ends the load cleanly:
// nothing is added, and once memory is there again the window works on.
TEST_F(HostileFilesTest, MemoryThatRunsOutLoadsNothing) {
    LoadRowsBefore();
    const QString path = WriteLarge("large.txt", 64 * kMiB, [](QByteArray& chunk, auto) {
        chunk.fill('a');
        for (qsizetype i = 63; i < chunk.size(); i += 64) chunk[i] = '\n';
    });
    TVirtualBuffer::SetCommitCap(16 * kMiB);
    Load(path);
    DropOnGrid({QUrl::fromLocalFile(path)});
    TVirtualBuffer::SetCommitCap(~std::size_t{0});
    EXPECT_EQ(Snapshot(), (Rows{{"keep", "keep"}, {"me", "me"}}));
    EXPECT_EQ(GridRows(), 2);
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    ExpectNextCommandAndSaveWork();
}

// Paths that name no regular file, each chosen in the open dialog, dropped, and chosen for
// "Merge Lines:". Reading any of them could block or never end; each is skipped instead.
// The CTest time limit catches a hang.
enum class NoFile { Folder, Fifo, DeviceZero };
enum class Way { Chosen, Dropped, Merged };

struct NoFileCase {
    NoFile what;
    Way way;
};

class NoRegularFileTest : public HostileFilesTest,
                          public ::testing::WithParamInterface<NoFileCase> {
  protected:
    QString MakePath(NoFile what) const {
        switch (what) {
            case NoFile::Folder:
                EXPECT_TRUE(QDir(dir_.path()).mkdir("folder.txt"));
                return dir_.filePath("folder.txt");
            case NoFile::Fifo: {
                QString path = dir_.filePath("fifo.txt");
                EXPECT_EQ(::mkfifo(LocalPath(path).c_str(), 0600), 0);
                return path;
            }
            case NoFile::DeviceZero:
                return QStringLiteral("/dev/zero");
        }
        return {};
    }
};

TEST_P(NoRegularFileTest, IsSkippedAndTheWindowGoesOn) {
    LoadRowsBefore();
    const QString path = MakePath(GetParam().what);
    Rows expected = {{"keep", "keep"}, {"me", "me"}};
    switch (GetParam().way) {
        case Way::Chosen:
            Load(path);
            break;
        case Way::Dropped:
            // The rest of the drop goes on.
            DropOnGrid({QUrl::fromLocalFile(path), QUrl::fromLocalFile(Write("after.txt", "a"))});
            expected.emplace_back("a", "a");
            break;
        case Way::Merged:
            Merge(path);
            break;
    }
    EXPECT_EQ(Snapshot(), expected);
    EXPECT_EQ(GridRows(), static_cast<int>(expected.size()));
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    EXPECT_TRUE(shell_->messages.empty());
    ExpectNextCommandAndSaveWork();
}

std::string Describe(const NoFileCase& c) {
    const char* what[] = {"Folder", "Fifo", "DevZero"};
    const char* way[] = {"Chosen", "Dropped", "Merged"};
    return std::string(what[static_cast<int>(c.what)]) + way[static_cast<int>(c.way)];
}
void PrintTo(const NoFileCase& c, std::ostream* out) { *out << Describe(c); }

INSTANTIATE_TEST_SUITE_P(NoFile, NoRegularFileTest,
                         ::testing::Values(NoFileCase{NoFile::Folder, Way::Chosen},
                                           NoFileCase{NoFile::Folder, Way::Dropped},
                                           NoFileCase{NoFile::Folder, Way::Merged},
                                           NoFileCase{NoFile::Fifo, Way::Chosen},
                                           NoFileCase{NoFile::Fifo, Way::Dropped},
                                           NoFileCase{NoFile::Fifo, Way::Merged},
                                           NoFileCase{NoFile::DeviceZero, Way::Chosen},
                                           NoFileCase{NoFile::DeviceZero, Way::Dropped},
                                           NoFileCase{NoFile::DeviceZero, Way::Merged}),
                         [](const ::testing::TestParamInfo<NoFileCase>& param) {
                             return Describe(param.param);
                         });

}  // namespace
}  // namespace stravo
