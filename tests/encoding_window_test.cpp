// The window in each encoding: what a file shows, what typed text becomes, what is saved.
#include <QFile>

#include "document/text_encoding.h"
#include "operations/add_page_ui.h"
#include "operations/delete_page_ui.h"
#include "tests/page_window_fixture.h"

namespace stravo {
namespace {

// Drives the window through its buttons: the answer goes into shell_ before the click, because the
// click itself asks for the file name.
class EncodingWindowTest : public testing::PageWindowTest {
  protected:
    void Load(const QByteArray& bytes) {
        shell_->openAnswer = Write("in.txt", bytes);
        form_->BitBtn1->click();
    }
    // The chosen name has no extension and the file read back is "out.txt", so this also relies on
    // the window adding ".txt". The bytes come back undecoded.
    QByteArray Saved() {
        shell_->saveAnswer = dir_.filePath("out");
        form_->BitBtn2->click();
        QFile file(dir_.filePath("out.txt"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    TAddPage& AddPage() const { return *form_->TabSheet2(); }
    TDeletePage& DeletePage() const { return *form_->TabSheet3(); }
};

TEST_F(EncodingWindowTest, AUtf8FileShowsItsCharacters) {
    // The rows cover UTF-8 sequences of two bytes (é), three bytes (the Japanese characters) and
    // four bytes (the emoji).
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
    // The literal is split because a hex escape takes every hex digit after it: "\x93caf" would
    // read c, a and f as part of the number.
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
    // É is the two bytes C3 89, so removing one byte instead of one character would leave a stray
    // 89 before "cole".
    DeletePage().btnDeleteFirst->click();  // the field's default is 1
    EXPECT_EQ(NewLines(), std::vector<std::string>{"cole"});
    EXPECT_EQ(Cell(0, 1), "cole");
}

TEST_F(EncodingWindowTest, SwitchingTheEncodingChangesTheDisplayOnly) {
    Load("caf\xC3\xA9\n");
    const Rows before = Snapshot();
    form_->Lines().SetEncoding(TTextEncoding::Windows1252);
    // The bytes C3 A9 are one character in UTF-8 but two in Windows-1252, Ã and ©.
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\x83\xC2\xA9"));  // cafÃ©
    form_->Lines().SetEncoding(TTextEncoding::Utf8);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EncodingWindowTest, AWindows1252FileOpensInWindows1252) {
    // In UTF-8, E9 must be followed by two continuation bytes. Here a line feed follows, so the
    // file cannot be UTF-8.
    Load("caf\xE9\n");
    EXPECT_EQ(form_->Lines().Encoding(), TTextEncoding::Windows1252);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("caf\xC3\xA9"));
}

}  // namespace
}  // namespace stravo
