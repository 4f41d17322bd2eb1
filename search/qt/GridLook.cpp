/*
 * Gives a grid view its olive look in two steps that belong together. ApplyGridLook stores the row
 * colours in the view's palette and turns off Qt's own alternation; GridDelegate::paint then reads
 * those colours back for each cell. Painting goes from the bottom up: row colour, the standard
 * cell, then the picture, whose decoded form comes from the application-wide pixmap cache.
 */
#include "search/qt/GridLook.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QPixmapCache>

namespace pelorin {
namespace {

// Decoded pictures are cached by their bytes, so scrolling never decodes the
// same JPEG twice while it stays in the cache.
QPixmap Picture(const QByteArray& jpeg) {
    // The key depends on the bytes alone, so rows with identical pictures share one entry, and a
    // row whose picture changes gets a new one.
    const QString key = QStringLiteral("pelorin-jpeg-%1-%2").arg(qHash(jpeg)).arg(jpeg.size());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    // Bytes that do not decode leave the pixmap null; paint checks for that and draws no picture.
    pixmap.loadFromData(jpeg, "JPEG");
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

QFont SmallTahoma(bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

QFont HeaderFont() { return SmallTahoma(true); }

void ApplyGridLook(QAbstractItemView* view, QHeaderView* header) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, grid::kEvenRow);
    palette.setColor(QPalette::AlternateBase, grid::kOddRow);
    palette.setColor(QPalette::Window, grid::kBackground);
    palette.setColor(QPalette::Text, grid::kText);
    // Both groups are set so that the selected row keeps its colour when the window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, grid::kSelection);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    view->setPalette(palette);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(false);
    view->setAlternatingRowColors(false);  // the delegate paints them

    header->setFont(HeaderFont());
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    // The section and text colours repeat grid::kHeader and grid::kText as literals, so a change
    // there must be made here too.
    header->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: #B1C08C; color: #262E14; padding: 3px 4px;"
        " border: none; border-right: 1px solid #97A872; border-bottom: 1px solid #8A9A62; }"));
}

GridDelegate::GridDelegate(int imageRole, QObject* parent)
    : QStyledItemDelegate(parent), imageRole_(imageRole) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    // A whole row is selected; a frame around one cell would only distract.
    opt.state &= ~QStyle::State_HasFocus;
    // A selected row gets no fill here, as the base class paints its highlight.
    if (!(opt.state & QStyle::State_Selected)) {
        // The window's look may give the view other colours than the grid's own.
        const QPalette& colours = opt.widget ? opt.widget->palette() : opt.palette;
        painter->fillRect(opt.rect, index.row() % 2 == 0 ? colours.color(QPalette::Base)
                                                         : colours.color(QPalette::AlternateBase));
    }
    QStyledItemDelegate::paint(painter, opt, index);

    const QByteArray jpeg = index.data(imageRole_).toByteArray();
    if (jpeg.isEmpty()) return;
    const QPixmap picture = Picture(jpeg);
    if (picture.isNull()) return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // One pixel is left free on each side, so a cell of 109 x 90 gets a picture of 107 x 88,
    // whatever its proportions.
    painter->drawPixmap(opt.rect.adjusted(1, 1, -1, -1), picture);
    painter->restore();
}

}  // namespace pelorin
