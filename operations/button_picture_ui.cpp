/*
 * Draws the button pictures from shapes behind a QIconEngine, so no image files are needed.
 * ButtonPicture wraps an engine in a QIcon; asked for a pixmap, the engine looks in QPixmapCache
 * and, on a miss, paints into a transparent pixmap. The paint method fits a 16 by 16 grid into the
 * target and picks the Draw function for its picture. These functions take their colours through
 * TInk, which replaces them with grey for a disabled button.
 */
#include "operations/button_picture_ui.h"

#include <QColor>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPixmapCache>
#include <QPolygonF>
#include <QRect>

namespace stravo {
namespace {

/// Colours of a picture: its own, or one grey for a disabled button.
class TInk {
  public:
    explicit TInk(bool disabled) : disabled_(disabled) {}
    QColor operator()(QRgb colour) const {
        // QColor::fromRgb ignores the alpha bits, so constants such as 0x2E8B3A, whose top byte is
        // 0, still give opaque colours.
        return disabled_ ? QColor(0x9A, 0x9A, 0x9A) : QColor::fromRgb(colour);
    }

  private:
    bool disabled_;
};

// The width is in grid units and grows with the picture: 2.4 becomes 4.8 pixels when the picture
// is 32 pixels wide.
QPen Stroke(QColor colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Each picture is drawn on a 16 by 16 grid.
void DrawApply(QPainter& p, const TInk& ink) {
    p.setPen(Stroke(ink(0x2E8B3A), 2.4));
    p.drawPolyline(QPolygonF({{3.0, 8.5}, {6.5, 12.0}, {13.0, 4.0}}));
}

void DrawOpen(QPainter& p, const TInk& ink) {
    // A line of width 1 centred on 1.5 covers the grid from 1 to 2, which is why the corners lie
    // on halves.
    p.setPen(Stroke(ink(0x96690F), 1.0));
    p.setBrush(ink(0xE3AE38));
    p.drawPolygon(
        QPolygonF({{1.5, 3.5}, {6.0, 3.5}, {7.5, 5.0}, {13.5, 5.0}, {13.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(ink(0xF7D57E));
    p.drawPolygon(QPolygonF({{1.5, 13.5}, {4.0, 7.5}, {15.0, 7.5}, {13.5, 13.5}}));
}

void DrawSave(QPainter& p, const TInk& ink) {
    p.setPen(Stroke(ink(0x23497D), 1.0));
    p.setBrush(ink(0x3B6FB6));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13.0, 13.0), 1.5, 1.5);
    // The inner parts are plain fills; the outline pen would widen each of them by half a unit on
    // every side.
    p.setPen(Qt::NoPen);
    p.setBrush(ink(0xFFFFFF));
    p.drawRect(QRectF(4.0, 2.0, 8.0, 5.0));
    p.setBrush(ink(0xD5DBE4));
    p.drawRect(QRectF(4.5, 9.5, 7.0, 5.0));
    p.setBrush(ink(0x3B6FB6));
    p.drawRect(QRectF(9.0, 10.5, 1.5, 3.0));
}

// The arc's angles are in sixteenths of a degree, counter-clockwise from three o'clock. It starts
// at 90 degrees, the top, and sweeps 270 degrees through left and bottom to the right. The tip of
// the head, at (11, 3), is level with the top of the arc.
void DrawReload(QPainter& p, const TInk& ink) {
    const QColor green = ink(0x2E8B3A);
    p.setPen(Stroke(green, 2.0));
    p.setBrush(Qt::NoBrush);
    // Three quarters of a circle, ending at the top with the arrow's head.
    p.drawArc(QRectF(3.0, 3.0, 10.0, 10.0), 90 * 16, 270 * 16);
    p.setPen(Stroke(green, 1.0));
    p.setBrush(green);
    p.drawPolygon(QPolygonF({{7.0, 0.5}, {11.0, 3.0}, {7.0, 5.5}}));
}

void DrawClose(QPainter& p, const TInk& ink) {
    p.setPen(Stroke(ink(0xC8362B), 2.4));
    p.drawLine(QPointF(4.0, 4.0), QPointF(12.0, 12.0));
    p.drawLine(QPointF(12.0, 4.0), QPointF(4.0, 12.0));
}

/// An arrow that leaves to the right, bends over and comes back pointing left.
void DrawUndo(QPainter& p, const TInk& ink) {
    const QColor blue = ink(0x2F5FA8);
    p.setPen(Stroke(blue, 2.0));
    // A brush would fill the open bend as if it were closed.
    p.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(5.0, 6.0));
    path.lineTo(9.5, 6.0);
    // Unlike drawArc, arcTo takes whole degrees; the negative sweep runs clockwise from the top to
    // the bottom. The arc starts at (10.5, 6), and arcTo joins it to the line's end at 9.5 with a
    // straight piece. It ends at height 13, where the lower line goes on.
    path.arcTo(QRectF(7.0, 6.0, 7.0, 7.0), 90.0, -180.0);
    path.lineTo(6.0, 13.0);
    p.drawPath(path);
    p.setPen(Stroke(blue, 1.0));
    p.setBrush(blue);
    p.drawPolygon(QPolygonF({{1.5, 6.0}, {6.0, 2.5}, {6.0, 9.5}}));
}

void DrawChevrons(QPainter& p, const TInk& ink) {
    p.setPen(Stroke(ink(0x404040), 1.6));
    p.drawPolyline(QPolygonF({{3.5, 4.0}, {7.5, 8.0}, {3.5, 12.0}}));
    p.drawPolyline(QPolygonF({{8.5, 4.0}, {12.5, 8.0}, {8.5, 12.0}}));
}

// An engine keeps only which picture it draws. Finished pixmaps live in QPixmapCache, so engines
// of the same picture share them.
class TPictureEngine final : public QIconEngine {
  public:
    explicit TPictureEngine(TPicture picture) : picture_(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const int side = std::min(rect.width(), rect.height());
        // Leaving before save() keeps save and restore paired.
        if (side <= 0) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centres the square, and has to come before the scaling so that the shift is in the
        // target's units. A 32 by 20 rectangle gives side 20, a shift of 6 to the right and a
        // scale of 1.25.
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 16.0, side / 16.0);
        const TInk ink(mode == QIcon::Disabled);
        switch (picture_) {
            case TPicture::Apply:
                DrawApply(*painter, ink);
                break;
            case TPicture::Open:
                DrawOpen(*painter, ink);
                break;
            case TPicture::Save:
                DrawSave(*painter, ink);
                break;
            case TPicture::Reload:
                DrawReload(*painter, ink);
                break;
            case TPicture::Close:
                DrawClose(*painter, ink);
                break;
            case TPicture::Undo:
                DrawUndo(*painter, ink);
                break;
            case TPicture::Redo:
                // The undo arrow seen in a mirror.
                painter->translate(16.0, 0.0);
                // Points are flipped first and then shifted, so x becomes 16 - x: the arrow's tip
                // moves from 1.5 to 14.5.
                painter->scale(-1.0, 1.0);
                DrawUndo(*painter, ink);
                break;
            case TPicture::MoreToTheRight:
                DrawChevrons(*painter, ink);
                break;
            case TPicture::MoreBelow:
                // Together the two steps take (x, y) to (16 - y, x). The chevron tip at (12.5, 8)
                // lands on (8, 12.5) and points down.
                painter->translate(16.0, 0.0);
                painter->rotate(90.0);
                DrawChevrons(*painter, ink);
                break;
        }
        // The painter belongs to the caller, so the transform, pen and brush set here must not
        // stay on it.
        painter->restore();
    }

    // The key names all that changes the drawing: picture, size and mode. The state is left out
    // because paint ignores it; if paint comes to use it, the key needs it too.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // Drawn once per size and look, not again on every repaint of every button.
        const QString key = QStringLiteral("stravo-picture-%1-%2x%3-%4")
                                .arg(static_cast<int>(picture_))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(mode));
        QPixmap picture;
        if (QPixmapCache::find(key, &picture)) return picture;
        picture = QPixmap(size);
        // A new QPixmap has undefined content until it is filled.
        picture.fill(Qt::transparent);
        {
            // The block ends the painter before the pixmap is copied into the cache and returned.
            QPainter painter(&picture);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        QPixmapCache::insert(key, picture);
        return picture;
    }

    QIconEngine* clone() const override { return new TPictureEngine(picture_); }

  private:
    TPicture picture_;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon ButtonPicture(TPicture picture) { return QIcon(new TPictureEngine(picture)); }

}  // namespace stravo
