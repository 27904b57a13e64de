/*
 * Lays out a small dialog of fixed size with three centred labels at set pixel positions. The
 * constructor settles the size and fonts first, then MakeLabel measures each text in its font and
 * widens the label if needed. No layout manager is involved, so a further label needs its own
 * rectangle inside the client area.
 */
#include "app/uabout.h"

#include <QLabel>
#include <algorithm>

#include "app/application_setup.h"

namespace stravo {

namespace {

constexpr int kClientWidth = 292;
constexpr int kClientHeight = 152;
constexpr int kFontPixels = 13;
constexpr int kVersionFontPixels = 11;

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
        // For a place at 85, 129 wide, and a text needing 140, grow is 11: 5 go left and 6 right,
        // so the label starts at 80.
        const int grow = std::min(needed, kClientWidth) - place.width();
        place.adjust(-grow / 2, 0, grow - grow / 2, 0);
        // Widening may push a label over an edge; this moves it back inside.
        place.moveLeft(std::clamp(place.left(), 0, kClientWidth - place.width()));
    }
    label->setGeometry(place);
    return label;
}

}  // namespace

TFMAbout::TFMAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FMAbout"));
    setWindowTitle(QStringLiteral("About"));
    QFont regular = font();
    // Sizes in pixels, not points, keep the text in proportion to the pixel rectangles below.
    regular.setPixelSize(kFontPixels);
    setFont(regular);
    setFixedSize(kClientWidth, kClientHeight);

    QFont bold = regular;
    bold.setBold(true);
    QFont versionFont = regular;
    versionFont.setPixelSize(kVersionFontPixels);

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Stravo"),
                       QRect(85, 22, 129, 16), bold);
    Label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Made by the Stravo team"),
                       QRect(39, 53, 214, 16), regular);
    Label5 = MakeLabel(this, QStringLiteral("Label5"),
                       QStringLiteral("Version %1").arg(QLatin1String(kProgramVersion)),
                       QRect(77, 93, 138, 13), versionFont);
}

}  // namespace stravo
