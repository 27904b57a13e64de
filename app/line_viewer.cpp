/*
 * Shows both texts of one row in a window-modal dialog. ShowRow takes the encoding and the two
 * lines from the list, turns them into readable text and hands that to the constructor, which
 * writes it once into a read-only view. The dialog keeps no link to the list, so later changes to
 * the row do not reach an open viewer.
 */
#include "app/line_viewer.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/row_text.h"

namespace stravo {

namespace {

constexpr int kViewerWidth = 640;
constexpr int kViewerHeight = 420;

}  // namespace

TLineViewer::TLineViewer(const QString& title, const QString& oldText, const QString& newText,
                         QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("LineViewer"));
    setWindowTitle(title);
    text_->setObjectName(QStringLiteral("LineViewerText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A line may be one long word: it wraps anywhere rather than run off the side.
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    QTextCursor cursor(text_->document());
    QTextCharFormat caption;
    caption.setFontWeight(QFont::Bold);
    const QTextCharFormat plain;
    cursor.insertText(QStringLiteral("Old Line:"), caption);
    cursor.insertBlock();
    cursor.insertText(oldText, plain);
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("New Line:"), caption);
    cursor.insertBlock();
    cursor.insertText(newText, plain);
    // Brings the view's own cursor to the top, so that a long text is shown from its first caption
    // on.
    text_->moveCursor(QTextCursor::Start);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(kViewerWidth, kViewerHeight);
}

TLineViewer* ShowRow(QWidget& window, const TLineList& lines, std::uint32_t row) {
    const TTextEncoding encoding = lines.Encoding();
    // Rows count from 0 and titles from 1: row 0 is "Row 1". The row is widened before 1 is added,
    // so the highest 32-bit row cannot wrap to 0.
    auto* viewer = new TLineViewer(
        QStringLiteral("Row %1").arg(QLocale().toString(static_cast<qulonglong>(row) + 1)),
        ReadableText(lines.OldLineAt(row), encoding, kViewerChars),
        ReadableText(lines.NewLineAt(row), encoding, kViewerChars), &window);
    // The viewer deletes itself once closed, so the returned pointer must not be used after that.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->open();
    viewer->Text()->setFocus();
    return viewer;
}

}  // namespace stravo
