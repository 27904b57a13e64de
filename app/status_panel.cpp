#include "app/status_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

namespace stravo {

namespace {

// Room on either side of a field's text, so that neighbouring fields do not run together.
constexpr int kFieldMargin = 6;

QLabel* MakeLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setContentsMargins(kFieldMargin, 0, kFieldMargin, 0);
    return label;
}

QString Count(std::size_t n, const char* one, const char* many) {
    return QLocale().toString(static_cast<qulonglong>(n)) + QLatin1Char(' ') +
           QLatin1String(n == 1 ? one : many);
}

QAction* AddChoice(QMenu& menu, QActionGroup& group, const QString& caption) {
    QAction* action = menu.addAction(caption);
    action->setCheckable(true);
    group.addAction(action);
    return action;
}

}  // namespace

TStatusPanel::TStatusPanel(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    lblRows = MakeLabel(QStringLiteral("lblRows"), this);
    lblChanged = MakeLabel(QStringLiteral("lblChanged"), this);
    lblUndo = MakeLabel(QStringLiteral("lblUndo"), this);
    lblFiles = MakeLabel(QStringLiteral("lblFiles"), this);
    // A long file name is cut rather than widening the window.
    lblFiles->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(lblRows);
    addWidget(lblChanged);
    addWidget(lblUndo);
    addWidget(lblFiles, 1);

    auto* encodings = new QMenu(this);
    auto* encodingGroup = new QActionGroup(encodings);
    const auto name = [](TTextEncoding encoding) {
        const std::string_view text = EncodingName(encoding);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    };
    actUtf8 = AddChoice(*encodings, *encodingGroup, name(TTextEncoding::Utf8));
    actWindows1252 = AddChoice(*encodings, *encodingGroup, name(TTextEncoding::Windows1252));
    btnEncoding =
        AddMenuButton(QStringLiteral("btnEncoding"),
                      QStringLiteral("How the bytes of the rows stand for characters"), encodings);

    auto* lineEnds = new QMenu(this);
    auto* lineEndGroup = new QActionGroup(lineEnds);
    actCrLf = AddChoice(*lineEnds, *lineEndGroup, QStringLiteral("CR LF (Windows)"));
    actLf = AddChoice(*lineEnds, *lineEndGroup, QStringLiteral("LF (Unix)"));
    btnLineEnd = AddMenuButton(QStringLiteral("btnLineEnd"),
                               QStringLiteral("Line ends of saved files"), lineEnds);
    Show({});
}

QToolButton* TStatusPanel::AddMenuButton(const QString& name, const QString& hint, QMenu* menu) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addPermanentWidget(button);
    return button;
}

QString TStatusPanel::LineEndCaption(TLineEnd lineEnd) {
    return lineEnd == TLineEnd::Lf ? QStringLiteral("LF") : QStringLiteral("CR LF");
}

void TStatusPanel::Show(const TDocumentStatus& status) {
    lblRows->setText(Count(status.rows, "row", "rows"));
    lblChanged->setText(Count(status.changedRows, "changed", "changed"));
    lblUndo->setText(Count(status.undoSteps, "step to undo", "steps to undo"));
    lblFiles->setText(status.files);
    QAction* encoding = status.encoding == TTextEncoding::Utf8 ? actUtf8 : actWindows1252;
    encoding->setChecked(true);
    btnEncoding->setText(encoding->text());
    btnLineEnd->setText(LineEndCaption(status.lineEnd));
    (status.lineEnd == TLineEnd::Lf ? actLf : actCrLf)->setChecked(true);
}

}  // namespace stravo
