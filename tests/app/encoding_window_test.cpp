// The window in each encoding: what a file shows, what typed text becomes, what is saved.
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include "app/status_panel.h"
#include "document/text_encoding.h"
#include "operations/add_page_ui.h"
#include "operations/delete_page_ui.h"
#include "tests/support/page_window_fixture.h"

namespace stravo {
namespace {

// Opens and saves through the window's own buttons. The shell's answer has to be set before the
// click, because the file name is asked for while the click is handled.
class EncodingWindowTest : public testing::PageWindowTest {
  protected:
    // Adds to the rows already in the list: a second call in the same window appends its file.
    void Load(const QByteArray& bytes) {
        shell_->openAnswer = Write("in.txt", bytes);
        form_->BitBtn1->click();
    }
    // Returns the bytes exactly as written; the file is opened without text mode, so line ends are
    // not translated. A test that saves twice passes another name, so that the second result
    // cannot be the first file read again.
    QByteArray Saved(const QString& name = QStringLiteral("out.txt")) {
        shell_->saveAnswer = dir_.filePath(name);
        form_->BitBtn2->click();
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    TAddPage& AddPage() const { return *form_->TabSheet2(); }
    QString EncodingShown() const { return form_->StatusBar1->btnEncoding->text(); }
    QString LineEndShown() const { return form_->StatusBar1->btnLineEnd->text(); }
    QString Note() const { return form_->StatusBar1->lblNote->text(); }
    TDeletePage& DeletePage() const { return *form_->TabSheet3(); }
};

TEST_F(EncodingWindowTest, AUtf8FileShowsItsCharacters) {
    // The rows hold characters of two, three and four bytes in UTF-8, so each length of a
    // multi-byte sequence is decoded once.
    Load("caf\xC3\xA9\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\xF0\x9F\x98\x80 ok\n");
    EXPECT_EQ(form_->Lines().Encoding(), TTextEncoding::Utf8);
    ASSERT_EQ(GridRows(), 3);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(Cell(1, 0), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"));
    EXPECT_EQ(Cell(2, 1), QString::fromUtf8("\xF0\x9F\x98\x80 ok"));
}

TEST_F(EncodingWindowTest, TypedPrefixIsSavedAsUtf8) {
    Load("caf\xC3\xA9\n");
    ShowPage(&AddPage());
    Type(AddPage().edAddChar, QString::fromUtf8("\xC3\xA9\xE2\x80\x93"));  // é–
    AddPage().SpeedButton4->click();
    // The literal is split because a hex escape takes in every hex digit after it, and the c, a
    // and f of "caf" are hex digits.
    EXPECT_EQ(Cell(0, 1), QString::fromUtf8("\xC3\xA9\xE2\x80\x93"
                                            "caf\xC3\xA9"));
    const QByteArray saved = Saved();
    EXPECT_EQ(saved,
              "\xC3\xA9\xE2\x80\x93"
              "caf\xC3\xA9\n");
    EXPECT_TRUE(IsWellFormedUtf8(saved.toStdString()));
}

TEST_F(EncodingWindowTest, RemoveFirstTakesAWholeCharacter) {
    Load(
        "\xC3\x89"
        "cole\n");
    ShowPage(&DeletePage());
    DeletePage().btnDeleteFirst->click();  // the field's default is 1
    // The first character is the two bytes C3 89. Removing a single byte would leave 89 in front
    // of "cole", which is not valid UTF-8.
    EXPECT_EQ(NewLines(), std::vector<std::string>{"cole"});
    EXPECT_EQ(Cell(0, 1), "cole");
}

TEST_F(EncodingWindowTest, SwitchingTheEncodingChangesTheDisplayOnly) {
    Load("caf\xC3\xA9\n");
    const Rows before = Snapshot();
    form_->Lines().SetEncoding(TTextEncoding::Windows1252);
    // The two bytes of é are read as one character each in Windows-1252: C3 is Ã and A9 is ©.
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\x83\xC2\xA9"));  // cafÃ©
    form_->Lines().SetEncoding(TTextEncoding::Utf8);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\xA9"));
    // The stored bytes are the same after switching there and back, so SetEncoding() must not
    // rewrite the rows.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EncodingWindowTest, AWindows1252FileOpensInWindows1252) {
    Load("caf\xE9\n");
    // In UTF-8 the byte E9 begins a three-byte sequence, and a line end cannot continue it, so
    // these bytes are not valid UTF-8.
    EXPECT_EQ(form_->Lines().Encoding(), TTextEncoding::Windows1252);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\xA9"));
}

// The status bar tells the file's form, its line end and what the load found.
TEST_F(EncodingWindowTest, TheStatusBarTellsTheFormAndWhatTheLoadFound) {
    // Contents with zero bytes are given with their length, because a QByteArray made from a plain
    // literal ends at the first zero. The lone surrogate is the unit D83D followed by a line feed
    // instead of its second half. One bad byte after ten good two-byte sequences still opens as
    // UTF-8 with a note, while "caf" and a single E9 opens as Windows-1252.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* encoding;
        const char* lineEnd;
        const char* note;  // a part of the note, or "" for none
    } cases[] = {
        {"UTF-8", "caf\xC3\xA9\n", "UTF-8", "LF", ""},
        {"BOM",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n",
         "UTF-8 with BOM", "CR LF", ""},
        {"UTF-16 LE", QByteArray("\xFF\xFEh\0i\0\r\0\n\0", 10), "UTF-16 LE", "CR LF", ""},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0h\0i\0\r", 8), "UTF-16 BE", "CR", ""},
        {"a lone surrogate", QByteArray("\xFF\xFE\x3D\xD8\n\0", 6), "UTF-16 LE", "LF",
         "1 UTF-16 unit was no character"},
        {"mixed", "a\nb\r\n", "UTF-8", "LF (mixed)", ""},
        {"binary", QByteArray("name,value\r\nbeta\0,2\r\n", 21), "UTF-8", "CR LF",
         "looks like a binary file"},
        {"stray",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xFF\n",
         "UTF-8", "LF", "1 byte is not UTF-8"},
        {"Windows-1252", "caf\xE9\r", "Western (Windows-1252)", "CR", ""},
    };
    for (const auto& c : cases) {
        // Empties the list first, since Load() appends; otherwise each file would join the rows
        // and the encoding of the one before.
        form_->Lines().RemoveLinesIf([](std::uint32_t) { return true; });
        Load(c.bytes);
        EXPECT_EQ(EncodingShown(), c.encoding) << c.name;
        EXPECT_EQ(LineEndShown(), c.lineEnd) << c.name;
        if (*c.note == '\0') {
            EXPECT_TRUE(Note().isEmpty()) << c.name << ": " << Note().toStdString();
        } else {
            EXPECT_TRUE(Note().contains(QString::fromUtf8(c.note)))
                << c.name << ": " << Note().toStdString();
        }
    }
}

TEST_F(EncodingWindowTest, AByte0ShowsAsItsPictureAndIsSavedBack) {
    const QByteArray bytes("name,value\r\nalpha,1\r\nbeta\0,2\r\ngamma,3\r\n", 39);
    Load(bytes);
    EXPECT_EQ(GridRows(), 4);
    // The zero byte is shown as the character U+2400. The replacement is for display only: the
    // saved file has the zero byte again.
    EXPECT_EQ(Cell(2, 0), QString::fromUtf8("beta\xE2\x90\x80,2"));
    EXPECT_EQ(Saved(), bytes);
    form_->Lines().SetEncoding(TTextEncoding::Windows1252);
    EXPECT_EQ(Cell(2, 0), QString::fromUtf8("beta\xE2\x90\x80,2"));
}

TEST_F(EncodingWindowTest, ABomIsNoTextOfTheRows) {
    Load(
        "\xEF\xBB\xBF\xC3\x89"
        "cole\n");
    ShowPage(&DeletePage());
    DeletePage().btnDeleteFirst->click();
    // The deleted character is É and not the byte order mark, which is kept apart from the rows
    // and written again on saving.
    EXPECT_EQ(NewLines(), std::vector<std::string>{"cole"});
    EXPECT_EQ(Saved(),
              "\xEF\xBB\xBF"
              "cole\n");
    form_->StatusBar1->actUtf8->trigger();  // without the mark
    EXPECT_EQ(EncodingShown(), "UTF-8");
    EXPECT_EQ(Saved(QStringLiteral("plain.txt")), "cole\n");
}

TEST_F(EncodingWindowTest, ACharacterTheEncodingLacksIsRefusedWhenTyped) {
    Load("caf\xE9\n");
    ShowPage(&AddPage());
    Type(AddPage().edAddChar, QString::fromUtf8("a\xE6\x97\xA5\xC3\xA9"));  // a日é
    // Windows-1252 has no 日, so that character alone is dropped and the ones around it stay; the
    // note names it.
    EXPECT_EQ(AddPage().edAddChar->text(), QString::fromUtf8("a\xC3\xA9"));
    EXPECT_TRUE(Note().contains(QString::fromUtf8("\xE6\x97\xA5")));
    AddPage().SpeedButton4->click();
    // The typed é reaches the row as the single byte E9, in the document's encoding and not as
    // UTF-8.
    EXPECT_EQ(NewLines(), std::vector<std::string>{"a\xE9"
                                                   "caf\xE9"});

    form_->Lines().SetEncoding(TTextEncoding::Utf8);  // now it fits
    Type(AddPage().edAddChar, QString::fromUtf8("\xE6\x97\xA5"));
    EXPECT_EQ(AddPage().edAddChar->text(), QString::fromUtf8("\xE6\x97\xA5"));
}

TEST_F(EncodingWindowTest, AnAppendedFileOfTheOtherEncodingShowsNoMojibake) {
    Load("caf\xE9\n");
    shell_->openAnswer = Write("more.txt", "\xE6\x97\xA5\xE6\x9C\xAC\n");
    form_->BitBtn1->click();
    // The new file's characters do not fit Windows-1252, so the rows already loaded are converted
    // to UTF-8 instead.
    EXPECT_EQ(EncodingShown(), "UTF-8");
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(Cell(1, 0), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_TRUE(Note().contains("converted to UTF-8")) << Note().toStdString();
    form_->BitBtnUndo->click();
    // One undo takes back both the appended row and the conversion.
    EXPECT_EQ(EncodingShown(), "Western (Windows-1252)");
    EXPECT_EQ(GridRows(), 1);
}

TEST_F(EncodingWindowTest, ConvertingToWindows1252NamesTheRowThatDoesNotFit) {
    Load("caf\xC3\xA9\n\xE6\x97\xA5\n");
    form_->StatusBar1->actConvertToWindows1252->trigger();
    // One row that does not fit stops the whole conversion, and the encoding stays as it was.
    EXPECT_EQ(EncodingShown(), "UTF-8");
    EXPECT_TRUE(Note().contains("row 2")) << Note().toStdString();
    // The note counts rows from 1 and the list from 0, so its "row 2" is index 1 here.
    form_->Lines().RemoveLinesIf([](std::uint32_t row) { return row == 1; });
    form_->StatusBar1->actConvertToWindows1252->trigger();
    EXPECT_EQ(EncodingShown(), "Western (Windows-1252)");
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\xA9"));
    // The bytes of the row were rewritten, but a conversion does not count as a change to its
    // text.
    EXPECT_FALSE(IsShaded(0, 0));
    EXPECT_EQ(Saved(), "caf\xE9\n");
}

}  // namespace
}  // namespace stravo
