/*
 * Renders SVG pictures from the built-in resources into pixmaps, with Pixmap doing the drawing for
 * all callers. An icon holds only a picture's name: its engine works out the device pixels when a
 * control paints and then asks Pixmap for that size. Nothing rendered is kept here, so a repeated
 * request parses and draws the SVG again.
 */
#include "app/Pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

// The resource file lives in a static library: register it explicitly, or
// the linker may drop it.
static void InitPictureResources() { Q_INIT_RESOURCE(pelorin); }

namespace pelorin::pictures {
namespace {

QString PathOf(const QString& name) {
    // The static runs the registration once, before the first path is used; the comma expression
    // gives it a value, since the function returns none. That function stands outside the
    // namespace because Q_INIT_RESOURCE does not work inside one.
    static const bool registered = (InitPictureResources(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/pictures/%1.svg").arg(name);
}

}  // namespace

QPixmap Pixmap(const QString& name, const QSize& size, qreal devicePixelRatio) {
    QSvgRenderer renderer(PathOf(name));
    // `size` is in logical pixels: 16x16 at a ratio of 2 makes a pixmap of 32x32.
    QPixmap pixmap(size * devicePixelRatio);
    // A new pixmap's content is undefined, so it is cleared before drawing; a picture that cannot
    // be loaded comes out fully transparent.
    pixmap.fill(Qt::transparent);
    if (!renderer.isValid()) return pixmap;
    QPainter painter(&pixmap);
    // Keep the picture's proportions, centred in the box.
    const QSizeF shape =
        QSizeF(renderer.defaultSize()).scaled(QSizeF(pixmap.size()), Qt::KeepAspectRatio);
    // A square picture in a box of 40x20 is scaled to 20x20 and starts at x = 10, y = 0.
    const QPointF corner((pixmap.width() - shape.width()) / 2,
                         (pixmap.height() - shape.height()) / 2);
    renderer.render(&painter, QRectF(corner, shape));
    painter.end();
    // Set only after painting: the rectangle above is in device pixels, and a painter on a pixmap
    // with a ratio would scale it again.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// An icon drawn from its picture at whatever size and device pixel ratio a
// control asks for, so that none is an enlarged or shrunk copy.
class PictureEngine : public QIconEngine {
  public:
    explicit PictureEngine(QString name) : name_(std::move(name)) {}

    QIconEngine* clone() const override { return new PictureEngine(name_); }
    QString key() const override { return QStringLiteral("pelorin-picture"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // A 16x16 rectangle at a ratio of 1.5 asks for 24x24 pixels; tagged with that ratio, they
        // fill the rectangle one to one.
        QPixmap shown = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        shown.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, shown);
    }

    // `size` in device pixels.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // The ratio stays at 1 here because the size already counts device pixels.
        QPixmap drawn = Pixmap(name_, size);
        if (mode == QIcon::Normal || mode == QIcon::Active) return drawn;
        // Disabled and selected looks are derived by the application's style from the normal
        // picture, using the current palette.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

  private:
    QString name_;
};

// The QIcon takes ownership of the engine and deletes it.
QIcon Icon(const QString& name) { return QIcon(new PictureEngine(name)); }

QIcon MenuIcon(int pictureNumber) {
    switch (pictureNumber) {
        case 0:
            return Icon(QStringLiteral("menu0-search"));
        case 1:
            return Icon(QStringLiteral("menu1-favourites"));
        case 2:
            return Icon(QStringLiteral("menu2-player"));
        case 8:
            return Icon(QStringLiteral("menu8-help"));
        default:
            return {};
    }
}

std::vector<QPixmap> AnimationFrames(int size, qreal devicePixelRatio) {
    std::vector<QPixmap> frames;
    // Frames come back in number order, spin0 to spin7, so an index into the result is the
    // picture's number.
    for (int i = 0; i < 8; ++i) {
        frames.push_back(
            Pixmap(QStringLiteral("spin%1").arg(i), QSize(size, size), devicePixelRatio));
    }
    return frames;
}

}  // namespace pelorin::pictures
