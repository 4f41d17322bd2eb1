/*
 * Renders named SVG resources into pixmaps, singly, as icons of several sizes or as a run of
 * animation frames. The other functions all end in Pixmap, which gets its path from PathOf.
 * Nothing is cached here, so each call renders again.
 */
#include "app/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The resource file lives in a static library: register it explicitly, or
// the linker may drop it.
static void InitPictureResources() { Q_INIT_RESOURCE(pelorin); }

namespace pelorin::pictures {
namespace {

QString PathOf(const QString& name) {
    // The static's initialiser registers the resources once, before the first path is handed out.
    static const bool registered = (InitPictureResources(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/pictures/%1.svg").arg(name);
}

}  // namespace

QPixmap Pixmap(const QString& name, const QSize& size, qreal devicePixelRatio) {
    QSvgRenderer renderer(PathOf(name));
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // A picture that cannot be loaded gives a transparent pixmap, not a null one.
    if (!renderer.isValid()) return pixmap;
    QPainter painter(&pixmap);
    // Keep the picture's proportions, centred in the box.
    const QSizeF shape =
        QSizeF(renderer.defaultSize()).scaled(QSizeF(pixmap.size()), Qt::KeepAspectRatio);
    // A 100 x 50 picture in a 40 x 40 box is scaled to 40 x 20 and starts at (0, 10).
    const QPointF corner((pixmap.width() - shape.width()) / 2,
                         (pixmap.height() - shape.height()) / 2);
    renderer.render(&painter, QRectF(corner, shape));
    painter.end();
    // Set after painting, so that the drawing above counts in device pixels: 20 x 20 at ratio 2 is
    // drawn as 40 x 40.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon Icon(const QString& name) {
    QIcon icon;
    for (const int side : {16, 20, 24, 32, 48, 64}) {
        icon.addPixmap(Pixmap(name, QSize(side, side)));
    }
    return icon;
}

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
    for (int i = 0; i < 8; ++i) {
        frames.push_back(
            Pixmap(QStringLiteral("spin%1").arg(i), QSize(size, size), devicePixelRatio));
    }
    return frames;
}

}  // namespace pelorin::pictures
