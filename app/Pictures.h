#pragma once
// The program's pictures, drawn as SVG in the resource file and rendered at
// the sizes the controls ask for.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <vector>

namespace pelorin::pictures {

// ":/pictures/<name>.svg" rendered for every common size.
QIcon Icon(const QString& name);
QPixmap Pixmap(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0);

// The tree's picture list `ImgMenu`: the node picture with that number, or
// an empty icon for a number that has none. The sources' nodes take theirs
// from the sources' table (search/Sources.h).
QIcon MenuIcon(int pictureNumber);

// The frames of the status bar's animation `ImageList1`.
std::vector<QPixmap> AnimationFrames(int size, qreal devicePixelRatio = 1.0);

}  // namespace pelorin::pictures
