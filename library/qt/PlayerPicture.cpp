#include "library/qt/PlayerPicture.h"

#include <QPainter>
#include <cstdlib>

namespace pelorin {
namespace {

constexpr qsizetype kAlign = 64;  // what the engine's scalers work fastest with

}  // namespace

PlayerPicture::PlayerPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerPicture"));
    setMinimumSize(160, 120);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlayerPicture::FreeAligned::operator()(std::uint8_t* p) const { std::free(p); }

QImage& PlayerPicture::Canvas() {
    const QSize size = (QSizeF(this->size()) * devicePixelRatioF()).toSize().expandedTo({1, 1});
    if (canvas_.size() != size) {
        const qsizetype stride = (size.width() * 4 + kAlign - 1) / kAlign * kAlign;
        canvas_ = QImage();
        pixels_.reset(
            static_cast<std::uint8_t*>(std::aligned_alloc(kAlign, stride * size.height())));
        canvas_ = QImage(pixels_.get(), size.width(), size.height(), stride, QImage::Format_RGB32);
        canvas_.setDevicePixelRatio(devicePixelRatioF());
    }
    return canvas_;
}

void PlayerPicture::Drawn() {
    blank_ = false;
    fresh_ = true;
    update();
}

void PlayerPicture::Clear() {
    blank_ = true;
    fresh_ = false;
    canvas_ = QImage();
    pixels_.reset();  // a few megabytes while no file plays
    update();
}

void PlayerPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (blank_ || canvas_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The canvas has the widget's size, unless the widget has just been
    // resized and the frame is not drawn again yet.
    painter.drawImage(rect(), canvas_);
    if (fresh_) ++painted_;
    fresh_ = false;
}

void PlayerPicture::resizeEvent(QResizeEvent*) {
    if (!blank_ && onResized) onResized();
}

void PlayerPicture::mouseDoubleClickEvent(QMouseEvent*) {
    if (onDoubleClick) onDoubleClick();
}

}  // namespace pelorin
