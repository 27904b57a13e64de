/*
 * Renders the icon from ButtonPicture for each listed picture and inspects the pixels instead of
 * comparing with stored images. One test checks size, clear ground and amount of ink at two screen
 * ratios, the other that the disabled form is grey. Both call TestApplication first, because Qt
 * needs an application object before it can make pixmaps.
 */
#include "operations/button_picture_ui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "tests/support/qt_test_application.h"

namespace stravo {
namespace {

// Written out by hand: a new picture is not tested until it is added here.
constexpr TPicture kPictures[] = {TPicture::Apply,  TPicture::Open,           TPicture::Save,
                                  TPicture::Reload, TPicture::Close,          TPicture::Undo,
                                  TPicture::Redo,   TPicture::MoreToTheRight, TPicture::MoreBelow};

// Counts pixels that are more than half opaque, so faint edge smoothing does not pass for a
// drawing.
int CountOpaque(const QImage& image) {
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return opaque;
}

TEST(ButtonPicture, EachIsDrawnOnAClearGroundAtTheScreensResolution) {
    testing::TestApplication();
    for (const TPicture picture : kPictures) {
        const QIcon icon = ButtonPicture(picture);
        ASSERT_FALSE(icon.isNull());
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage image = icon.pixmap(QSize(16, 16), ratio).toImage();
            ASSERT_EQ(image.size(), QSize(16, 16) * ratio) << "scaled up, not drawn at size";
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the ground is not clear";
            // A twelfth of the area: at least 21 of 256 pixels at ratio 1, and 85 of 1024 at ratio
            // 2.
            EXPECT_GE(CountOpaque(image), image.width() * image.height() / 12) << "barely drawn";
        }
    }
}

TEST(ButtonPicture, ADisabledButtonShowsItsPictureInGrey) {
    testing::TestApplication();
    for (const TPicture picture : kPictures) {
        const QImage image =
            ButtonPicture(picture).pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        // Without this a blank picture would pass, as the loop below skips clear pixels.
        EXPECT_GT(CountOpaque(image), 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // A fully clear pixel has no visible colour to check.
                if (qAlpha(pixel) == 0) continue;
                ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
                    << "coloured at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace stravo
