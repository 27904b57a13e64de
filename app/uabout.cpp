#include "app/uabout.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "app/handler_guard.h"
#include "app/product_page.h"

namespace stravo {

namespace {

constexpr int kClientWidth = 292;
constexpr int kClientHeight = 152;
constexpr int kFontPixels = 13;
constexpr int kLinkFontPixels = 11;

/// A fixed-size label; where the font needs more room than the given width the label widens
/// about its centre, just enough, so that nothing is clipped.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect place,
                  const QFont& font) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setText(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2;
    if (needed > place.width()) {
        const int grow = std::min(needed, kClientWidth) - place.width();
        place.adjust(-grow / 2, 0, grow - grow / 2, 0);
        place.moveLeft(std::clamp(place.left(), 0, kClientWidth - place.width()));
    }
    label->setGeometry(place);
    return label;
}

}  // namespace

TFMAbout::TFMAbout(TShell& shell, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      shell_(shell) {
    setObjectName(QStringLiteral("FMAbout"));
    setWindowTitle(QStringLiteral("About"));
    QFont regular = font();
    regular.setPixelSize(kFontPixels);
    setFont(regular);
    setFixedSize(kClientWidth, kClientHeight);

    QFont bold = regular;
    bold.setBold(true);
    QFont link = regular;
    link.setPixelSize(kLinkFontPixels);
    link.setUnderline(true);

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Stravo"),
                       QRect(85, 22, 129, 16), bold);
    Label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Made by the Stravo team"),
                       QRect(39, 53, 214, 16), regular);
    Label5 = MakeLabel(this, QStringLiteral("Label5"), ProductUrl(), QRect(77, 93, 138, 13), link);
    QPalette blue = Label5->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label5->setPalette(blue);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->installEventFilter(this);
}

void TFMAbout::Label5Click() { OpenProductWebPage(shell_); }

bool TFMAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease) {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() == Qt::LeftButton &&
            Label5->rect().contains(mouse.position().toPoint())) {
            RunHandler(this, [this] { Label5Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace stravo
