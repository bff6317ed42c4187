/*
 * Skinned labels, check boxes and groups that draw fitted captions and forward pointer events to a
 * LabelSink, plus conversion of decoded RGBA pictures and a per-name picture cache. A SkinLabel
 * caches its last FitText result in mutable fields so repeated paints of the same caption skip
 * even the lookup. Pictures can be given decoded or as a size plus a loader run on the first
 * paint. PictureCache keys by lower-cased name, takes prefetched pictures first and keeps a pixmap
 * or an image per name, not both after Get.
 */
#include "app/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "app/prefetch.h"

namespace kelv::app {

namespace {

// Every caption keeps clear of its control's edges, where pictures draw their borders.
constexpr int kTextMargin = 2;
const QString kMarqueeGap = QStringLiteral("    ");

}  // namespace

SkinLabel::SkinLabel(LabelSink* sink, QWidget* parent) : QLabel(parent), sink_(sink) {
    // Captions show names from the mouse and from files: never markup.
    setTextFormat(Qt::PlainText);
}

void SkinLabel::SetTextInsets(int left, int right) {
    insetLeft_ = left;
    insetRight_ = right;
    update();
}

QRect SkinLabel::TextRoom() const {
    const int m = margin();
    return contentsRect().adjusted(m + kTextMargin + insetLeft_, m, -m - kTextMargin - insetRight_,
                                   -m);
}

bool SkinLabel::Scrolling() const {
    const QString& shown = text();
    // A scrolling caption is the held text plus the gap, rotated: "ab" gives round "ab    ", and a
    // shown "b    a" has the same length and occurs in "ab    ab    ".
    if (held_.isEmpty() || shown.size() != held_.size() + kMarqueeGap.size()) return false;
    const QString round = held_ + kMarqueeGap;
    return (round + round).contains(shown);
}

FittedText SkinLabel::Fit(const QString& caption, int width) const {
    const int dpi = logicalDpiY();
    // Any change of caption, width, dpi, elide mode or font refits; otherwise the last result is
    // returned unchanged.
    if (caption != fitText_ || width != fitWidth_ || dpi != fitDpi_ || elide_ != fitElide_ ||
        font() != fitFont_) {
        fitted_ = FitText(caption, width, font(), this, elide_);
        fitText_ = caption;
        fitWidth_ = width;
        fitDpi_ = dpi;
        fitFont_ = font();
        fitElide_ = elide_;
    }
    return fitted_;
}

FittedText SkinLabel::Fitted() const {
    if (wordWrap()) return {font(), text()};  // a note in lines, drawn as a label draws it
    const int width = TextRoom().width();
    if (!Scrolling()) return Fit(text(), width);
    // While scrolling, the font is the one the whole held caption fits in, and the rotated text is
    // drawn unelided in it.
    FittedText fit = Fit(held_, width);
    fit.text = text();
    return fit;
}

void SkinLabel::SetPicture(const QPixmap& pixmap) {
    load_ = nullptr;
    picture_ = pixmap;
    resize(pixmap.size());
    update();
}

void SkinLabel::SetPicture(QSize size, std::function<QPixmap()> load) {
    load_ = std::move(load);
    // The old picture is dropped so nothing stale is drawn before the loader runs.
    picture_ = QPixmap();
    resize(size);
    update();
}

void SkinLabel::paintEvent(QPaintEvent* event) {
    if (load_) {
        // The picture was found when it was set; a decoding fault here leaves it blank rather
        // than throwing out of a paint.
        try {
            picture_ = load_();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kelv731x: %s\n", e.what());
        }
        // Cleared whether or not the loader threw, so a failing picture is decoded once and then
        // stays blank.
        load_ = nullptr;
    }
    if (wordWrap()) {
        // The temporary painter ends with this statement, before QLabel opens its own painter for
        // the wrapped text.
        if (!picture_.isNull()) QPainter(this).drawPixmap(0, 0, picture_);
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
    if (text().isEmpty()) return;
    const FittedText fit = Fitted();
    painter.setFont(fit.font);
    // visualAlignment mirrors left and right alignment for right-to-left layouts.
    style()->drawItemText(&painter, TextRoom(),
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), fit.text, foregroundRole());
}

QRect FitCheckBox::TextRoom() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
}

FittedText FitCheckBox::Fitted() const {
    return FitText(text(), TextRoom().width(), font(), this);
}

void FitCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const FittedText fit = Fitted();
    painter.setFont(fit.font);
    // The style lays out the caption with these metrics, so they must match the smaller fitted
    // font.
    option.fontMetrics = QFontMetrics(fit.font, this);
    option.text = fit.text;
    painter.drawControl(QStyle::CE_CheckBox, option);
}

void SkinLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    sink_->LabelEnter(this);
}

void SkinLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    sink_->LabelLeave(this);
}

void SkinLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    event->accept();
    sink_->LabelPress(this, event);
}

void SkinLabel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    sink_->LabelMove(this, event);
}

void SkinLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A click is the left button's, as on the desktop: a right click on the record button
    // is recorded, and stops nothing.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    sink_->LabelRelease(this, event);
    if (click) sink_->LabelClick(this);
}

void GroupWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Any button released inside the group counts, with no press tracking.
    if (rect().contains(event->position().toPoint())) sink_->LabelClick(this);
}

QImage ToQImage(const res::Image& image) {
    QImage out(image.width, image.height, QImage::Format_RGBA8888);
    // Rows are copied one by one because a QImage scanline may be padded; the source must hold
    // height rows of width × 4 bytes.
    const int rowBytes = image.width * 4;
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(out.scanLine(y), image.rgba.data() + static_cast<std::size_t>(y) * rowBytes,
                    static_cast<std::size_t>(rowBytes));
    }
    return out;
}

QImage ToQImage(res::Image&& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    // The pixels move to the heap and the QImage's cleanup function deletes them when the last
    // image sharing the buffer goes; width and height are still valid after the move.
    auto* pixels = new std::vector<std::uint8_t>(std::move(image.rgba));
    return QImage(
        pixels->data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888,
        [](void* owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); }, pixels);
}

const QImage& PictureCache::Image(std::string_view resource) {
    const QString key =
        QString::fromUtf8(resource.data(), static_cast<qsizetype>(resource.size())).toLower();
    auto it = images_.find(key);
    if (it == images_.end()) {
        std::optional<res::Image> ahead = prefetch_ ? prefetch_->Take(resource) : std::nullopt;
        // If decoding throws, nothing is inserted, so a later call tries again.
        it = images_.insert(key, ToQImage(ahead ? std::move(*ahead) : res::LoadPicture(resource)));
    }
    return *it;
}

const QPixmap& PictureCache::Keyed(std::string_view resource, QRgb key) {
    // The suffix keeps this entry apart from Get's; the key colour is not in the name, so later
    // calls with another key get the first result.
    const QString name =
        QString::fromUtf8(resource.data(), static_cast<qsizetype>(resource.size())).toLower() +
        QLatin1String("#keyed");
    auto it = pixmaps_.find(name);
    if (it == pixmaps_.end()) {
        QImage image = Image(resource).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Only RGB is compared, alpha ignored; a match becomes fully transparent black.
                if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
            }
        }
        it = pixmaps_.insert(name, QPixmap::fromImage(image));
    }
    return *it;
}

const QPixmap& PictureCache::Get(std::string_view resource) {
    const QString key =
        QString::fromUtf8(resource.data(), static_cast<qsizetype>(resource.size())).toLower();
    auto it = pixmaps_.find(key);
    if (it == pixmaps_.end()) {
        it = pixmaps_.insert(key, QPixmap::fromImage(Image(resource)));
        // A later Image or Keyed call for this name decodes it again.
        images_.remove(key);  // the pixmap is what is shown; keep one copy
    }
    return *it;
}

}  // namespace kelv::app
