// A long run of random commands through the window's real buttons, with random field texts,
// interleaved with undo and redo, checking after each that the rows, their numbering, their
// loaded texts and the grid all still agree. STRAVO_SOAK_STEPS sets the number of commands
// (default 300).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/text_encoding.h"
#include "operations/add_page_ui.h"
#include "operations/apply_button_ui.h"
#include "operations/case_page_ui.h"
#include "operations/delete_page_ui.h"
#include "operations/lines_page_ui.h"
#include "operations/move_copy_page_ui.h"
#include "operations/number_field_ui.h"
#include "operations/other_page_ui.h"
#include "operations/replace_page_ui.h"
#include "tests/support/line_handles.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

constexpr std::uint32_t kSeed = 20240917;
constexpr int kDefaultSteps = 300;
constexpr int kRows = 3000;
/// Below this many rows the run loads its rows file again, so removals never starve it.
constexpr std::uint32_t kFewestRows = 800;
/// Past this many NewLine bytes the run presses "&Reset", so that repeated copies and
/// additions cannot grow the rows without bound.
constexpr std::size_t kMostNewLineBytes = std::size_t{2} << 20;
constexpr int kSampledGridRows = 6;

int StepsFromEnvironment() {
    const char* text = std::getenv("STRAVO_SOAK_STEPS");
    if (text == nullptr || *text == '\0') return kDefaultSteps;
    return std::max(0, std::atoi(text));
}

/// Blank as the row-removing commands see it: empty, or only bytes 0 to 32.
bool IsBlank(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 32) return false;
    }
    return true;
}

QString FromWindows1252(std::string_view bytes) {
    return QString::fromStdU16String(DecodeText(bytes, TTextEncoding::Windows1252));
}

/// What a command does to the rows' OldLines, which the run mirrors in its own list.
enum class RowEffect {
    None,
    RemovesBlankOldLines,     // "Remove Blank Lines"
    RemovesRepeatedOldLines,  // "Remove Duplicate Lines "
    RemovesBlankNewLines,     // "Remove Empty Lines"
    KeepsNewLinesWithText,    // "Keep Matching Lines", plain text, case matched
    RemovesNewLinesWithText,  // "Remove Matching Lines", plain text, case matched
    AppendsRowsFile,          // "&Load File" of the rows file
};

/// The rows at one point of the history, as the run mirrors them: their OldLines, and a
/// fingerprint of every NewLine.
struct MirroredRows {
    std::vector<std::string> oldLines;
    std::size_t newLines = 0;
    bool operator==(const MirroredRows&) const = default;
};

struct SoakCommand {
    std::string name;
    QWidget* page;  // brought to the front before the click; none for the tool buttons
    QAbstractButton* button;
    std::function<void()> setFields;
    RowEffect effect;
};

class SoakTest : public testing::PageWindowTest {
  protected:
    // Field texts: what a user may type, paste or leave behind.
    QString AnyNumberText() {
        static const char* const kTexts[] = {
            "0",    "-1",  "-7",         " 4",          "+3",         "$1F",
            "0x0A", "x10", "2147483647", "-2147483648", "4294967295", "99999999999999999999",
            "",     "abc", "1a",         "12 ",         "- 5",        "0x",
        };
        switch (Pick(8)) {
            case 6:
                return QString::fromLatin1(kTexts[Pick(std::size(kTexts))]);
            case 7:
                return Pick(2) == 0 ? FromWindows1252("\xE4\xF6") : QString(300, QChar('9'));
            default:
                return QString::number(1 + Pick(40));  // the common case: a small position
        }
    }
    QString AnyText() {
        static const char* const kTexts[] = {
            "",  "a",  "A",    "ab",   "Ab",       "-",    " ",    "x y",        "0",    "12",
            ".", "__", "\xE4", "\xC4", "\xC9\xE9", "\xDF", "\xA0", ").+'!\"///", "\x80", "zz",
        };
        switch (Pick(6)) {
            case 0: {
                // A long paste.
                const qsizetype length = 100 + static_cast<qsizetype>(Pick(200));
                return QString(length, QChar(static_cast<char16_t>('a' + Pick(26))));
            }
            case 1:
                return FromWindows1252(RandomBytes(1 + Pick(4)));
            default:
                return FromWindows1252(kTexts[Pick(std::size(kTexts))]);
        }
    }

    /// A replacement text of at most four characters, so that one replacing command
    /// multiplies the rows' size by four at most.
    QString ShortText() {
        static const char* const kTexts[] = {
            "", "-", "_", " ", "a", "A", "xy", "()", "\xE4", "\xC9\xE9", "\x80", "ab12",
        };
        if (Pick(3) == 0) return FromWindows1252(RandomBytes(1 + Pick(4)));
        return FromWindows1252(kTexts[Pick(std::size(kTexts))]);
    }
    /// A replacement for a set of characters. Each character of the set also acts on what
    /// the earlier ones put in, so a replacement holding characters of a longer set would
    /// multiply the text pass after pass; those characters are left out of it here (the
    /// multiplying case has a test of its own below).
    QString SetReplacementFor(const QString& set) {
        QString replacement = ShortText();
        if (set.size() <= 2) return replacement;
        const std::string setBytes = FieldBytes(set, TTextEncoding::Windows1252);
        std::string kept;
        for (const char c : FieldBytes(replacement, TTextEncoding::Windows1252)) {
            const auto sameLetter = [c](char s) {
                return Windows1252Upper(static_cast<unsigned char>(s)) ==
                       Windows1252Upper(static_cast<unsigned char>(c));
            };
            if (std::none_of(setBytes.begin(), setBytes.end(), sameLetter)) kept += c;
        }
        return FromWindows1252(kept);
    }

    /// Short random bytes from an alphabet of letters, digits, signs, blanks and accented
    /// letters; never CR, LF or 0.
    std::string RandomBytes(std::size_t length) {
        static constexpr std::string_view kAlphabet =
            "abcxyzABCXYZ0123456789 .,-_()$\t"
            "\xE4\xF6\xFC\xC4\xC9\xE9\xDF\xA0\x80\x9A";
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += kAlphabet[Pick(kAlphabet.size())];
        return text;
    }

    /// A few thousand rows: random short texts, some blank, some repeating earlier ones.
    std::vector<std::string> RandomLines(int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            const auto kind = Pick(20);
            if (kind < 2) {
                std::string blank(Pick(3), ' ');
                if (Pick(2) == 0) blank += '\t';
                lines.push_back(blank);
            } else if (kind < 5 && !lines.empty()) {
                lines.push_back(lines[Pick(lines.size())]);
            } else {
                lines.push_back(RandomBytes(Pick(17)));
            }
        }
        return lines;
    }
    QString WriteLines(const QString& name, const std::vector<std::string>& lines) {
        QByteArray bytes;
        for (const std::string& line : lines) bytes += QByteArray::fromStdString(line) + "\r\n";
        return Write(name, bytes);
    }

    std::size_t Pick(std::size_t n) {
        return random_() % n;  // the engine's output is fixed by the standard; a run repeats
    }
    template <class... Radio>
    void CheckOneOf(Radio*... radios) {
        QRadioButton* all[] = {radios...};
        all[Pick(sizeof...(radios))]->setChecked(true);
    }

    std::vector<SoakCommand> Commands() {
        TAddPage* add = form_->TabSheet2();
        TDeletePage* del = form_->TabSheet3();
        TReplacePage* rep = form_->TabSheet4();
        TCasePage* cas = form_->TabSheet5();
        TMoveCopyPage* move = form_->TabSheet1();
        TOtherPage* other = form_->TabSheet6();
        TLinesPage* lines = form_->TabSheet7();
        const auto linesText = [this, lines] {
            lines->chkLinesRegex->setChecked(false);
            lines->chkLinesMatchCase->setChecked(true);
            lines->edLinesMatch->setText(ShortText());
        };
        const auto addMode = [this, add] {
            CheckOneOf(add->rbPre, add->rbSuf, add->rbPos);
            add->edAddPos->SetText(AnyNumberText());
        };
        const auto moveFields = [this, move] {
            move->edStart->SetText(AnyNumberText());
            move->edStop->SetText(AnyNumberText());
            CheckOneOf(move->rb1, move->rb2, move->rb3);
            move->edIPos->SetText(AnyNumberText());
        };
        const auto none = [] {};
        return {
            {"Add Characters", add, add->SpeedButton4,
             [=, this] {
                 add->edAddChar->setText(AnyText());
                 addMode();
             },
             RowEffect::None},
            {"Add Serial Number", add, add->SpeedButton5,
             [=, this] {
                 add->edNumStart->SetText(AnyNumberText());
                 add->edNumMask->setText(AnyText());
                 addMode();
             },
             RowEffect::None},
            {"Add DateTime", add, add->SpeedButton9,
             [=, this] {
                 add->cbDateFormat->setCurrentIndex(
                     static_cast<int>(Pick(add->cbDateFormat->count())));
                 addMode();
             },
             RowEffect::None},
            {"Remove First", del, del->btnDeleteFirst,
             [=, this] { del->edFirst->SetText(AnyNumberText()); }, RowEffect::None},
            {"Remove Last", del, del->btnDeletelast,
             [=, this] { del->edLast->SetText(AnyNumberText()); }, RowEffect::None},
            {"Remove From To", del, del->btnDeleteFrom,
             [=, this] {
                 del->edFrom->SetText(AnyNumberText());
                 del->edTo->SetText(AnyNumberText());
             },
             RowEffect::None},
            {"Remove Chars", del, del->SpeedButton7,
             [=, this] { del->edRemChar->setText(AnyText()); }, RowEffect::None},
            {"Remove All From Chars", del, del->SpeedButton16,
             [=, this] { del->edfromChar->setText(AnyText()); }, RowEffect::None},
            {"Remove All to Chars", del, del->SpeedButton17,
             [=, this] { del->edtoChar->setText(AnyText()); }, RowEffect::None},
            {"Remove All Numbers", del, del->SpeedButton8, none, RowEffect::None},
            {"Remove All Symbol", del, del->SpeedButton11, none, RowEffect::None},
            {"Remove All Non Characters", del, del->SpeedButton12, none, RowEffect::None},
            {"Remove Blank Lines", del, del->SpeedButton15, none, RowEffect::RemovesBlankOldLines},
            {"Replace", rep, rep->btnReplace,
             [=, this] {
                 // A long replacement only for a long match: the rows grow threefold at most.
                 const QString match = AnyText();
                 rep->chkRegex->setChecked(false);
                 rep->chkMatchCase->setChecked(Pick(2) == 0);
                 rep->edmatch->setText(match);
                 rep->edReplace->setText(match.size() >= 100 ? AnyText() : ShortText());
             },
             RowEffect::None},
            {"Replace Pattern", rep, rep->btnReplace,
             [=, this] {
                 // Good and bad patterns and replacements; none grows a row more than threefold.
                 static const char* const kPatterns[] = {
                     "a+", "(\\w)(\\w*)", "^.", "\\d", "\xC9|\xE9", "[", "(a+)+$", "", "\\s+$"};
                 static const char* const kReplacements[] = {"$1", "<$0>", "\\U$0",   "$7",
                                                             "",   "-",    "\\L$2$1", "${1}"};
                 rep->chkRegex->setChecked(true);
                 rep->chkMatchCase->setChecked(Pick(2) == 0);
                 rep->edmatch->setText(FromWindows1252(kPatterns[Pick(std::size(kPatterns))]));
                 rep->edReplace->setText(
                     FromWindows1252(kReplacements[Pick(std::size(kReplacements))]));
             },
             RowEffect::None},
            {"Replace Set 1", rep, rep->SpeedButton13,
             [=, this] {
                 rep->edmatchAll1->setText(AnyText());
                 rep->edReplaceAll1->setText(SetReplacementFor(rep->edmatchAll1->text()));
             },
             RowEffect::None},
            {"Replace Set 2", rep, rep->SpeedButton14,
             [=, this] {
                 rep->edmatchAll2->setText(AnyText());
                 rep->edReplaceAll2->setText(SetReplacementFor(rep->edmatchAll2->text()));
             },
             RowEffect::None},
            {"Lower Case", cas, cas->SpeedButton1, none, RowEffect::None},
            {"Upper Case", cas, cas->SpeedButton2, none, RowEffect::None},
            {"Title Case", cas, cas->SpeedButton10, none, RowEffect::None},
            {"Copy", move, move->SpeedButton3, moveFields, RowEffect::None},
            {"Move", move, move->SpeedButton6, moveFields, RowEffect::None},
            {"Merge Lines", other, other->btnMerge,
             [this] {
                 const auto choice = Pick(4);
                 if (choice == 3) {
                     shell_->openAnswer.reset();  // cancelled
                 } else {
                     shell_->openAnswer =
                         choice == 2 ? dir_.filePath("missing.txt") : mergeFiles_[choice];
                 }
             },
             RowEffect::None},
            {"Remove Duplicate Lines", other, other->btnDup, none,
             RowEffect::RemovesRepeatedOldLines},
            {"Remove Empty Lines", other, other->btnEmpty, none, RowEffect::RemovesBlankNewLines},
            {"Keep Matching Lines", lines, lines->btnKeepLines, linesText,
             RowEffect::KeepsNewLinesWithText},
            {"Remove Matching Lines", lines, lines->btnRemoveLines, linesText,
             RowEffect::RemovesNewLinesWithText},
            {"&Reset", nullptr, form_->BitBtn3, none, RowEffect::None},
            {"&Load File", nullptr, form_->BitBtn1, [this] { shell_->openAnswer = rowsFile_; },
             RowEffect::AppendsRowsFile},
        };
    }

    /// Sets the command's fields, clicks its button and mirrors its effect on the OldLines.
    void Run(const SoakCommand& command) {
        if (command.page != nullptr) SelectPage(command.page);
        command.setFields();
        std::vector<bool> blankNewLine;
        if (command.effect == RowEffect::RemovesBlankNewLines) {
            for (std::uint32_t i = 0; i < form_->Lines().LineCount(); ++i) {
                blankNewLine.push_back(IsBlank(form_->Lines().NewLineAt(i)));
            }
        }
        // Plain text, case matched: the rows whose NewLine holds its bytes. An empty text
        // looks for nothing.
        std::vector<bool> holdsText;
        if (command.effect == RowEffect::KeepsNewLinesWithText ||
            command.effect == RowEffect::RemovesNewLinesWithText) {
            const std::string text =
                FieldBytes(form_->TabSheet7()->edLinesMatch->text(), form_->Lines().Encoding());
            for (std::uint32_t i = 0; i < form_->Lines().LineCount(); ++i) {
                holdsText.push_back(text.empty()
                                        ? command.effect == RowEffect::KeepsNewLinesWithText
                                        : form_->Lines().NewLineAt(i).find(text) !=
                                              std::string_view::npos);
            }
        }
        command.button->click();

        std::vector<std::string> kept;
        std::unordered_set<std::string> seen;
        switch (command.effect) {
            case RowEffect::None:
                return;
            case RowEffect::AppendsRowsFile:
                oldLines_.insert(oldLines_.end(), rowLines_.begin(), rowLines_.end());
                return;
            case RowEffect::RemovesBlankOldLines:
                for (std::string& line : oldLines_) {
                    if (!IsBlank(line)) kept.push_back(std::move(line));
                }
                break;
            case RowEffect::RemovesRepeatedOldLines:
                for (std::string& line : oldLines_) {
                    if (seen.insert(line).second) kept.push_back(std::move(line));
                }
                break;
            case RowEffect::RemovesBlankNewLines:
                for (std::size_t i = 0; i < oldLines_.size(); ++i) {
                    if (!blankNewLine[i]) kept.push_back(std::move(oldLines_[i]));
                }
                break;
            case RowEffect::KeepsNewLinesWithText:
            case RowEffect::RemovesNewLinesWithText:
                for (std::size_t i = 0; i < oldLines_.size(); ++i) {
                    const bool keep = command.effect == RowEffect::KeepsNewLinesWithText;
                    if (holdsText[i] == keep) kept.push_back(std::move(oldLines_[i]));
                }
                break;
        }
        oldLines_ = std::move(kept);
    }

    MirroredRows Mirrored() {
        std::string all;
        const TLineList& lines = form_->Lines();
        for (std::uint32_t i = 0; i < lines.LineCount(); ++i) {
            const std::string_view text = lines.NewLineAt(i);
            all += std::to_string(text.size()) + ':';
            all += text;
        }
        return {oldLines_, std::hash<std::string>{}(all)};
    }

    /// Runs a command as the run's history sees it: a step when it changed the rows.
    void RunStep(const SoakCommand& command) {
        MirroredRows before = Mirrored();
        Run(command);
        if (!(Mirrored() == before)) {
            redo_.clear();
            undo_.push_back(std::move(before));
        }
        MatchHistory();
    }
    /// "Undo" (or "Redo") clicked, mirrored: it must bring back exactly the rows that stood
    /// before the step (or after it), and is enabled only when there is such a step.
    void MoveThroughHistory(bool undo) {
        std::vector<MirroredRows>& from = undo ? undo_ : redo_;
        std::vector<MirroredRows>& to = undo ? redo_ : undo_;
        QAbstractButton* button = undo ? form_->BitBtnUndo : form_->BitBtnRedo;
        ASSERT_EQ(button->isEnabled(), !from.empty());
        if (from.empty()) return;
        MirroredRows current = Mirrored();
        button->click();
        oldLines_ = from.back().oldLines;
        EXPECT_EQ(Mirrored().newLines, from.back().newLines);
        from.pop_back();
        to.push_back(std::move(current));
        MatchHistory();
    }
    void MatchHistory() {
        const TLineList& lines = form_->Lines();
        EXPECT_EQ(lines.RedoCount(), redo_.size());
        ASSERT_LE(lines.UndoCount(), undo_.size());
        // The history keeps a bounded number of steps and drops the oldest first.
        undo_.erase(undo_.begin(),
                    undo_.begin() + static_cast<std::ptrdiff_t>(undo_.size() - lines.UndoCount()));
    }

    /// The rows against the mirrored OldLines, and the grid against the rows. Gives the
    /// bytes of all NewLines.
    std::size_t CheckRows() {
        TLineList& lines = form_->Lines();
        EXPECT_EQ(lines.UpdateDepth(), 0);
        EXPECT_EQ(lines.LineCount(), oldLines_.size());
        EXPECT_EQ(static_cast<std::uint32_t>(GridRows()), lines.LineCount());
        std::size_t newBytes = 0;
        std::uint32_t position = 0;
        for (TLineData row = FirstLine(lines); row; row = NextLine(lines, row), ++position) {
            const std::string_view oldLine = row.OldLine();
            const std::string_view newLine = row.NewLine();
            newBytes += newLine.size();
            if (row.Index() != position || position >= oldLines_.size() ||
                oldLine != oldLines_[position] || row.IsChanged() != (oldLine != newLine) ||
                lines.IsChangedAt(position) != row.IsChanged()) {
                ADD_FAILURE() << "row at position " << position << " has Index " << row.Index()
                              << ", changed " << row.IsChanged() << ", OldLine '" << oldLine
                              << "', NewLine '" << newLine << "'";
                return newBytes;
            }
        }
        EXPECT_EQ(position, lines.LineCount());
        if (GridRows() == 0) return newBytes;
        std::vector<int> sampled;
        for (int k = 0; k < kSampledGridRows; ++k) {
            const int row = k == 0   ? 0
                            : k == 1 ? GridRows() - 1
                                     : static_cast<int>(Pick(static_cast<std::size_t>(GridRows())));
            CheckGridRow(row);
            sampled.push_back(row);
        }
        // The same rows read as UTF-8, for a moment: their random bytes hold well-formed
        // sequences and stray bytes alike, and a long row is cut where a character starts.
        form_->Lines().SetEncoding(TTextEncoding::Utf8);
        for (const int row : sampled) CheckGridTextsInUtf8(row);
        form_->Lines().SetEncoding(TTextEncoding::Windows1252);
        return newBytes;
    }
    void CheckGridTextsInUtf8(int row) {
        const auto at = static_cast<std::uint32_t>(row);
        const std::string_view texts[] = {form_->Lines().OldLineAt(at),
                                          form_->Lines().NewLineAt(at)};
        for (int column = 0; column < 2; ++column) {
            const std::string_view text = texts[column];
            const QString whole = QString::fromStdU16String(DecodeText(text, TTextEncoding::Utf8));
            QString shown = Cell(row, column);
            if (text.size() <= TLineGridModel::kMaxShownBytes) {
                EXPECT_EQ(shown, whole) << "row " << row << ", column " << column;
                continue;
            }
            // Cut within a code point, the shown text would end in U+FFFD where the whole
            // text has its character.
            ASSERT_TRUE(shown.endsWith(QChar(u'\u2026'))) << "row " << row;
            shown.chop(1);
            EXPECT_TRUE(whole.startsWith(shown)) << "row " << row << ", column " << column;
            EXPECT_GE(shown.size(), TLineGridModel::kMaxShownBytes / 4) << "row " << row;
        }
    }
    void CheckGridRow(int row) {
        const auto at = static_cast<std::uint32_t>(row);
        const bool changed = form_->Lines().IsChangedAt(at);
        EXPECT_EQ(IsShaded(row, 0), changed) << "row " << row;
        EXPECT_EQ(IsShaded(row, 1), changed) << "row " << row;
        const std::string_view texts[] = {form_->Lines().OldLineAt(at),
                                          form_->Lines().NewLineAt(at)};
        for (int column = 0; column < 2; ++column) {
            const std::string_view text = texts[column];
            const QString shown = QString::fromStdU16String(DecodeText(
                text.substr(0, TLineGridModel::kMaxShownBytes), TTextEncoding::Windows1252));
            if (text.size() <= TLineGridModel::kMaxShownBytes) {
                EXPECT_EQ(Cell(row, column), shown) << "row " << row << ", column " << column;
            } else {
                EXPECT_TRUE(Cell(row, column).startsWith(shown)) << "row " << row;
            }
        }
    }

    std::mt19937 random_{kSeed};
    std::vector<std::string> rowLines_;
    std::vector<std::string> oldLines_;
    QString rowsFile_;
    QString mergeFiles_[2];
    std::vector<MirroredRows> undo_;  // the rows before each step that can be undone
    std::vector<MirroredRows> redo_;  // the rows after each undone step
};

TEST_F(SoakTest, RandomCommandsKeepRowsNumberingAndGridInStep) {
    const int steps = StepsFromEnvironment();
    SCOPED_TRACE("seed " + std::to_string(kSeed) + ", " + std::to_string(steps) + " steps");
    rowLines_ = RandomLines(kRows);
    rowsFile_ = WriteLines("rows.txt", rowLines_);
    mergeFiles_[0] = WriteLines("merge-short.txt", RandomLines(kRows / 2));
    mergeFiles_[1] = WriteLines("merge-long.txt", RandomLines(kRows * 2));

    ShowPage(form_->TabSheet2());
    const std::vector<SoakCommand> commands = Commands();
    const auto named = [&commands](std::string_view name) -> const SoakCommand& {
        return *std::find_if(commands.begin(), commands.end(),
                             [name](const SoakCommand& c) { return c.name == name; });
    };
    const SoakCommand& reset = named("&Reset");
    const SoakCommand& load = named("&Load File");
    RunStep(load);
    ASSERT_EQ(form_->Lines().LineCount(), static_cast<std::uint32_t>(kRows));

    for (int step = 0; step < steps; ++step) {
        // Two picks in every commands.size() + 4 undo, two redo.
        const std::size_t pick = Pick(commands.size() + 4);
        const bool isCommand = pick < commands.size();
        const bool undo = !isCommand && pick - commands.size() < 2;
        const std::string name = isCommand ? commands[pick].name : undo ? "Undo" : "Redo";
        SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
        if (isCommand) {
            RunStep(commands[pick]);
        } else {
            MoveThroughHistory(undo);
        }
        QCoreApplication::processEvents();  // the grid repaints what it shows
        const std::size_t newBytes = CheckRows();
        ASSERT_FALSE(HasFailure());
        if (newBytes > kMostNewLineBytes) {
            RunStep(reset);
            CheckRows();
        }
        if (form_->Lines().LineCount() < kFewestRows) {
            RunStep(load);
            CheckRows();
        }
        ASSERT_FALSE(HasFailure());
    }

    // Save, then load the saved file into a fresh window: its rows are the saved NewLines.
    std::vector<std::string> saved;
    for (std::uint32_t i = 0; i < form_->Lines().LineCount(); ++i) {
        saved.emplace_back(form_->Lines().NewLineAt(i));
    }
    shell_->saveAnswer = dir_.filePath("soak");
    form_->BitBtn2->click();
    ASSERT_EQ(shell_->messages, std::vector<QString>{"Rename Completed!"});
    NewWindow();
    shell_->openAnswer = dir_.filePath("soak.txt");
    form_->BitBtn1->click();
    const Rows reloaded = Snapshot();
    ASSERT_EQ(reloaded.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        ASSERT_EQ(reloaded[i], std::make_pair(saved[i], saved[i])) << "row " << i;
    }
}

// A set whose every character multiplies what the earlier ones put in asks for a text of
// about 210^260 bytes per row. No row can hold that: the command must fail at once, as a
// field that does not parse does, change nothing, and leave the window working.
TEST_F(SoakTest, ASetReplacementTooBigToBuildChangesNothing) {
    FillSame({"c", "abc", "none"});
    TReplacePage& page = *form_->TabSheet4();
    page.edmatchAll1->setText(QString(260, QChar('c')));
    page.edReplaceAll1->setText(QString(210, QChar('c')));
    page.SpeedButton13->click();
    EXPECT_EQ(Snapshot(), (Rows{{"c", "c"}, {"abc", "abc"}, {"none", "none"}}));
    EXPECT_EQ(form_->Lines().UpdateDepth(), 0);
    form_->TabSheet5()->SpeedButton2->click();
    EXPECT_EQ(Snapshot(), (Rows{{"c", "C"}, {"abc", "ABC"}, {"none", "NONE"}}));
    ExpectShadingFollowsChanges();
}

}  // namespace
}  // namespace stravo
