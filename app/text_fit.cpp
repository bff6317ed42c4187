/*
 * Fits a caption into a pixel width by stepping its font down from the given size until the text's
 * advance fits, and elides at a floor size when nothing fits. FitText builds a key from the font,
 * width, resolution, elide mode and text, then returns a stored result or measures once through
 * Measure. The store is one process-wide hash that is emptied whole when it reaches its limit.
 */
#include "app/text_fit.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QScreen>
#include <cmath>

namespace kelv::app {
namespace {

// Texts come from the mouse and from files too: the cache must not grow with what they hold.
constexpr qsizetype kCacheLimit = 4096;

QHash<QString, FittedText>& Cache() {
    static QHash<QString, FittedText> cache;
    return cache;
}

// The resolution goes into the cache key and turns the point floor into pixels: the device's, else
// the primary screen's, else 96.
qreal DpiOf(const QPaintDevice* device) {
    if (device) return device->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

QFontMetricsF Metrics(const QFont& font, const QPaintDevice* device) {
    return device ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

bool Fits(const QString& text, int width, const QFont& font, const QPaintDevice* device) {
    return Metrics(font, device).horizontalAdvance(text) <= width;
}

FittedText Measure(const QString& text, int width, const QFont& font, const QPaintDevice* device,
                   Qt::TextElideMode elide) {
    if (Fits(text, width, font, device)) return {font, text};
    QFont f = font;
    if (font.pixelSize() > 0) {
        // The floor in pixels, rounded up: 7 points at 96 dpi is 7 × 96 / 72 = 9.33, so 10 px; a
        // 14 px font then tries 13, 12, 11 and 10 before eliding.
        const int floor =
            std::max(1, static_cast<int>(std::ceil(kFitFloorPoints * DpiOf(device) / 72.0)));
        for (int px = font.pixelSize() - 1; px >= floor; --px) {
            f.setPixelSize(px);
            if (Fits(text, width, f, device)) return {f, text};
        }
        // A font already below the floor (say 8 px) skips the loop and keeps its own size, so
        // eliding never enlarges it.
        f.setPixelSize(std::min(floor, font.pixelSize()));
    } else {
        const qreal size = font.pointSizeF();
        // Half points down to the floor; widths do not shrink strictly with the size (hinting),
        // so the first size that fits from the top is the largest.
        for (qreal s = size - 0.5; s > kFitFloorPoints; s -= 0.5) {
            f.setPointSizeF(s);
            if (Fits(text, width, f, device)) return {f, text};
        }
        f.setPointSizeF(std::min(kFitFloorPoints, size));
        if (Fits(text, width, f, device)) return {f, text};
    }
    return {f, Metrics(f, device).elidedText(text, elide, width)};
}

}  // namespace

FittedText FitText(const QString& text, int width, const QFont& font, const QPaintDevice* device,
                   Qt::TextElideMode elide) {
    if (text.isEmpty()) return {font, text};
    // The resolution is part of the key, so one text at one width on two screens of different dpi
    // gets two entries.
    QString key = font.key();
    key += QLatin1Char('|') + QString::number(width) + QLatin1Char('|') +
           QString::number(DpiOf(device)) + QLatin1Char('|') + QString::number(elide) +
           QLatin1Char('|') + text;
    QHash<QString, FittedText>& cache = Cache();
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    // Clearing everything keeps the size bounded without tracking which entries are old.
    if (cache.size() >= kCacheLimit) cache.clear();
    return *cache.insert(key, Measure(text, width, font, device, elide));
}

}  // namespace kelv::app
