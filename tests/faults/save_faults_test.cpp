// "&Save as" when the file system says no: what the user sees, and what is left on disk.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/status_panel.h"
#include "document/posix_file.h"
#include "document/safe_replace.h"
#include "document/save_lock.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

/// Lowers the soft limit on the size of written files and ignores SIGXFSZ, so that a write
/// past the limit fails instead of ending the process; both are restored when it goes.
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &savedAction_), 0);
    }
    ~TFileSizeLimit() {
        ::sigaction(SIGXFSZ, &savedAction_, nullptr);
        ::setrlimit(RLIMIT_FSIZE, &saved_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

/// Everything in a folder and below it, hidden entries included: a file by its bytes, a
/// symbolic link by the name it points at, a folder by a mark.
using FolderState = std::map<QString, QByteArray>;

FolderState StateOf(const QString& folder) {
    FolderState state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString name = QDir(folder).relativeFilePath(entry.filePath());
        if (entry.isSymLink()) {
            state[name] = "link to " + entry.symLinkTarget().toUtf8();
        } else if (entry.isDir()) {
            state[name] = "folder";
        } else {
            QFile file(entry.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            state[name] = file.readAll();
        }
    }
    return state;
}

std::string Describe(const FolderState& state) {
    std::string text;
    for (const auto& [name, content] : state) {
        text += name.toStdString() + " (" + std::to_string(content.size()) + " bytes)\n";
    }
    return text;
}

const QByteArray kOldBytes = "old line\r\nkept as it was\r\n";

struct SaveCase {
    const char* name;
    /// What stands in the folder before the save.
    std::function<void(const QDir&)> prepare;
    /// The name typed in the save dialog, inside the folder; ".txt" is added to it.
    const char* chosen;
    /// The save runs with the file-size limit lowered below the rows' size.
    bool limitFileSize;
    /// The file that holds the rows after a save that succeeds; none for a save that fails.
    std::optional<QString> replaced;
};

class SaveFaultsTest : public testing::PageWindowTest {
  protected:
    static constexpr rlim_t kFileSizeLimit = rlim_t{16} * 1024;

    /// Rows whose NewLines, saved, come to far more than the file-size limit.
    void FillRows() {
        Rows rows;
        for (int i = 0; i < 2000; ++i) {
            const std::string text = "row " + std::to_string(i) + " " + std::string(50, 'x');
            rows.emplace_back(text, "NEW " + text);
            expectedBytes_ += rows.back().second + "\r\n";
        }
        Fill(rows);
        ASSERT_GT(expectedBytes_.size(), kFileSizeLimit);
    }
    void Save(const QString& chosen) {
        shell_->saveAnswer = chosen;
        form_->BitBtn2->click();
    }

    QByteArray expectedBytes_;
};

TEST_F(SaveFaultsTest, OldFilesStayWholeUnlessTheSaveSucceeds) {
    const auto writeOld = [](const QDir& folder, const QString& name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldBytes);
    };
    const SaveCase cases[] = {
        {"the target folder is missing", [](const QDir&) {}, "missing/out", false, {}},
        {"the target name is a folder",
         [&](const QDir& folder) {
             ASSERT_TRUE(folder.mkdir("out.txt"));
             writeOld(folder, "out.txt/inside.txt");
         },
         "out",
         false,
         {}},
        {"the file-size limit is hit part way over an existing file",
         [&](const QDir& folder) { writeOld(folder, "out.txt"); },
         "out",
         true,
         {}},
        {"an existing file without a limit",
         [&](const QDir& folder) { writeOld(folder, "out.txt"); }, "out", false, "out.txt"},
        {"over a symbolic link",
         [&](const QDir& folder) {
             writeOld(folder, "target.txt");
             ASSERT_TRUE(QFile::link("target.txt", folder.filePath("out.txt")));
         },
         "out", false, "target.txt"},
    };
    int caseNumber = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        shell_->replaceAnswer = true;  // the user agrees to replace an existing file
        expectedBytes_.clear();
        FillRows();
        const QString folderPath = dir_.filePath(QString::number(++caseNumber));
        ASSERT_TRUE(QDir().mkpath(folderPath));
        const QDir folder(folderPath);
        c.prepare(folder);
        const FolderState before = StateOf(folderPath);
        const Rows rows = Snapshot();

        {
            std::optional<TFileSizeLimit> limit;
            if (c.limitFileSize) limit.emplace(kFileSizeLimit);
            Save(folder.filePath(c.chosen));
        }

        FolderState expected = before;
        if (c.replaced) expected[*c.replaced] = expectedBytes_;
        const FolderState after = StateOf(folderPath);
        EXPECT_EQ(after, expected) << "in the folder:\n" << Describe(after);
        if (c.replaced) {
            EXPECT_EQ(shell_->messages, std::vector<QString>{"Rename Completed!"});
        } else {
            EXPECT_TRUE(shell_->messages.empty()) << "a failed save was confirmed";
        }
        EXPECT_EQ(Snapshot(), rows) << "saving changed the rows";
        EXPECT_EQ(form_->Lines().UpdateDepth(), 0);

        // The window goes on: a later save into the same folder works.
        shell_->messages.clear();
        Save(folder.filePath("later"));
        EXPECT_EQ(shell_->messages, std::vector<QString>{"Rename Completed!"});
        EXPECT_EQ(StateOf(folderPath)["later.txt"], expectedBytes_);
    }
}

// A hard-linked file is written in place. Here the disk fails after part of the new text
// and the old text cannot be put back either: the message box says where the old text is,
// and the next start puts it back and says so.
TEST_F(SaveFaultsTest, AnInPlaceSaveThatCannotPutBackShowsWhereTheOldTextIs) {
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", qPrintable(dir_.filePath("cache")), 1), 0);
    FillRows();
    const QString path = dir_.filePath("out.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldBytes);
    }
    ASSERT_EQ(::link(qPrintable(path), qPrintable(dir_.filePath("other.txt"))), 0);
    SetInPlaceFaultForTests([](TInPlaceStep step, int fd) {
        if (step == TInPlaceStep::Written && ::ftruncate(fd, 1000) != 0) return;
        throw TFileError("cannot write", std::strerror(EIO));
    });
    Save(path);
    SetInPlaceFaultForTests(nullptr);
    ::unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(shell_->errors.size(), 1u);
    EXPECT_TRUE(shell_->messages.empty()) << "a failed save was confirmed";
    const QString error = shell_->errors[0];
    const QString copy = dir_.filePath("cache/stravo/");
    const qsizetype at = error.indexOf(copy);
    ASSERT_GE(at, 0) << error.toStdString();
    QFile kept(error.mid(at).trimmed());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << error.toStdString();
    EXPECT_EQ(kept.readAll(), kOldBytes);
    EXPECT_TRUE(error.contains("part new, part old")) << error.toStdString();

    ASSERT_EQ(::setenv("XDG_CACHE_HOME", qPrintable(dir_.filePath("cache")), 1), 0);
    NewWindow();
    form_->ReportUnfinishedSaves();
    ::unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(shell_->messages.size(), 1u);
    EXPECT_TRUE(
        shell_->messages[0].contains("'" + path + "' did not finish: its old text was put back"))
        << shell_->messages[0].toStdString();
    QFile restored(dir_.filePath("other.txt"));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), kOldBytes);
    EXPECT_FALSE(QFileInfo::exists(kept.fileName()));
}

// A save that finds another save of the same file running waits for it: the window paints
// meanwhile, says what it waits for, and Esc stops the wait with nothing saved. Both a file
// written in place (locked itself) and one replaced by rename (its folder locked).
TEST_F(SaveFaultsTest, ASaveWaitingForAnotherSaysSoAndEscStopsIt) {
    using namespace std::chrono_literals;
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", qPrintable(dir_.filePath("cache")), 1), 0);
    SetSaveLockWait(20s);  // the wait ends by the test's doing, never by giving up
    const struct {
        const char* name;
        bool inPlace;
        bool stop;  // Esc; else the other save ends
    } cases[] = {
        {"in place, stopped", true, true},
        {"by rename, stopped", false, true},
        {"in place, the other save ends", true, false},
        {"by rename, the other save ends", false, false},
    };
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        form_->show();
        form_->SetProgressTiming({0ms, 0ms});
        shell_->replaceAnswer = true;
        expectedBytes_.clear();
        FillRows();
        const QDir folder(dir_.filePath(QString::number(++caseNumber)));
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        {
            QFile file(folder.filePath("out.txt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(kOldBytes);
        }
        if (c.inPlace) {
            ASSERT_EQ(::link(qPrintable(folder.filePath("out.txt")),
                             qPrintable(folder.filePath("other.txt"))),
                      0);
        }
        // The other save's lock.
        TUniqueFd other(::open(qPrintable(c.inPlace ? folder.filePath("out.txt") : folder.path()),
                               O_RDONLY | O_CLOEXEC));
        ASSERT_GE(other.Get(), 0);
        ASSERT_EQ(::flock(other.Get(), LOCK_EX), 0);
        const FolderState before = StateOf(folder.path());
        const QString noteBefore = form_->StatusBar1->lblNote->text();

        QString noteSeen;
        bool stopSeen = false;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const QLabel* wait = form_->StatusBar1->lblWait;
            const QString note = wait->isVisible() ? wait->text() : QString();
            if (!noteSeen.isEmpty() || !note.startsWith("Waiting")) return;
            noteSeen = note;
            stopSeen = form_->StatusBar1->btnStop->isVisible();
            if (c.stop) {
                QCoreApplication::postEvent(
                    form_.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            } else {
                other = TUniqueFd(-1);  // its lock goes with it
            }
        });
        probe.start();
        Save(folder.filePath("out"));
        probe.stop();

        EXPECT_EQ(noteSeen.toStdString(), "Waiting for another save of \u201Cout.txt\u201D\u2026");
        EXPECT_TRUE(stopSeen);
        EXPECT_TRUE(shell_->errors.empty());
        EXPECT_FALSE(form_->StatusBar1->btnStop->isVisible());
        EXPECT_FALSE(form_->StatusBar1->lblWait->isVisible());
        EXPECT_TRUE(form_->StatusBar1->lblRows->isVisible());
        FolderState expected = before;
        if (c.stop) {
            EXPECT_TRUE(shell_->messages.empty()) << "a stopped save was confirmed";
            EXPECT_EQ(form_->StatusBar1->lblNote->text(), "Stopped: nothing was saved.");
        } else {
            EXPECT_EQ(shell_->messages, std::vector<QString>{"Rename Completed!"});
            EXPECT_EQ(form_->StatusBar1->lblNote->text(), noteBefore);
            expected["out.txt"] = expectedBytes_;
            if (c.inPlace) expected["other.txt"] = expectedBytes_;
        }
        FolderState after = StateOf(folder.path());
        EXPECT_EQ(after, expected) << "in the folder:\n" << Describe(after);
    }
    SetSaveLockWait(5000ms);
    ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace stravo
