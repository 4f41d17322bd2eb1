#pragma once
// The look shared by the program's grids (results and favourites): olive
// colours, alternating rows, a bold small header, whole-row selection and
// JPEG pictures stretched to their cells.
#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QHeaderView;

namespace pelorin {

namespace grid {
inline const QColor kBackground{0xF2, 0xF5, 0xE2};
inline const QColor kEvenRow{0xE9, 0xEF, 0xCE};
inline const QColor kOddRow{0xE1, 0xE9, 0xBE};
inline const QColor kHeader{0xB1, 0xC0, 0x8C};
inline const QColor kSelection{0x6F, 0x86, 0x3A};
inline const QColor kText{0x26, 0x2E, 0x14};
}  // namespace grid

// Bold 8 pt Tahoma, or the nearest sans-serif font where it is missing.
QFont HeaderFont();
// The 8-point Tahoma of the program's small texts (or the nearest there is).
QFont SmallTahoma(bool bold);

// Colours, header, selection and editing rules of a grid view.
void ApplyGridLook(QAbstractItemView* view, QHeaderView* header);

// Paints the alternating row colours, and for cells whose model gives JPEG
// bytes in `imageRole`, the picture stretched to the cell.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    GridDelegate(int imageRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    int imageRole_;
};

}  // namespace pelorin
