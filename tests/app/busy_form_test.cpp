// The busy pop-up's shape: each frame's own, also where frames share one and the window is
// not reshaped between them, and after the animation wraps around.
#include <gtest/gtest.h>
#include <QBitmap>
#include <QImage>
#include <QLabel>

#include "app/busy_form.h"

namespace kelv::app {
namespace {

// What a frame shows of itself: its pixels that are neither see-through nor black.
QRegion Drawn(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Drawn pixels at index 0 of the one-bit picture, which QBitmap::fromImage counts as set.
    QImage inside(image.size(), QImage::Format_Mono);
    inside.fill(1);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) >= 128 && (row[x] & 0xFFFFFF) != 0) inside.setPixel(x, y, 0);
        }
    }
    return QRegion(QBitmap::fromImage(inside));
}

TEST(BusyPopup, EveryFrameHasItsOwnShape) {
    TFormLoadingUI busy;
    ASSERT_GT(busy.FrameCount(), 1) << "the animation is missing";
    EXPECT_LE(busy.ShapeCount(), busy.FrameCount());
    const auto* gif = busy.findChild<QLabel*>("WaitGif");
    ASSERT_NE(gif, nullptr);
    // Twice round, forwards, then backwards: every change of shape is one the cache must see.
    std::vector<int> order;
    for (int round = 0; round < 2; ++round)
        for (int f = 0; f < busy.FrameCount(); ++f) order.push_back(f);
    for (int f = busy.FrameCount() - 1; f >= 0; --f) order.push_back(f);
    for (const int f : order) {
        busy.ShowFrame(f);
        ASSERT_EQ(busy.mask(), Drawn(gif->pixmap())) << "frame " << f;
    }
}

}  // namespace
}  // namespace kelv::app
