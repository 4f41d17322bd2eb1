/*
 * Presents a ResultTable to Qt views and passes the table's notices on as model signals. The model
 * keeps its own row count and focused row, because the table changes before the views are told;
 * rows_ is what the views have been told so far. Focus runs both ways: SetFocusedRow pushes a
 * view's choice into the table, and CurrentChanged brings the table's choice back, with syncing_
 * stopping the echo.
 */
#include "search/qt/ResultModel.h"

#include <QSize>
#include <utility>

#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// Height of a row that shows a thumbnail: the picture's own height.
constexpr int kPictureHeight = 90;

}  // namespace

ResultModel::ResultModel(ResultTable& table, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      captions_{QStringLiteral("Başlık"), QStringLiteral("İzlenme"), QStringLiteral("Önizleme")},
      rows_(table.RowCount()),
      focused_(table.CurrentIndex()) {
    table_.AddListener(this);
}

ResultModel::~ResultModel() { table_.RemoveListener(this); }

int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// While a stored row is being announced the table already holds it; the
// views must still see the rows as they were until the announcement is done.
const ResultRow& ResultModel::RowAt(int row) const {
    // With a row being stored at 2, view row 1 is still table row 1, but view row 2 is now table
    // row 3.
    return table_.Row(inserting_ >= 0 && row >= inserting_ ? row + 1 : row);
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    // This also rejects rows at or beyond rows_, so RowAt is asked only for rows the views know.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const ResultRow& row = RowAt(index.row());
    switch (index.column()) {
        case BASLIK:
            if (role == Qt::DisplayRole) return ToQString(row.BASLIK);
            if (role == Qt::ToolTipRole) return PlainToolTip(ToQString(row.BASLIK));
            break;
        case HIT:
            // Handed over as a number, so the delegate formats it by the view's locale.
            if (role == Qt::DisplayRole) return QVariant::fromValue(qint64{row.HIT});
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case IMG:
            if (role == ImageBytesRole)
                return QByteArray(row.IMG.data(), qsizetype(row.IMG.size()));
            // Only rows with a picture ask for this height; others are sized by their text.
            if (role == Qt::SizeHintRole && !row.IMG.empty()) return QSize(0, kPictureHeight);
            break;
        default:
            break;
    }
    return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return captions_.value(section);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ResultModel::SetCaption(Column column, const QString& caption) {
    if (captions_.value(column) == caption) return;
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ResultModel::SetFocusedRow(int row) {
    // A row past the end becomes -1, no focus.
    focused_ = row < rows_ ? row : -1;
    // The table may answer SetCurrent with CurrentChanged; the flag makes that call return at
    // once, so focusedRowChanged is not emitted for a move that came from here.
    syncing_ = true;
    table_.SetCurrent(focused_);
    syncing_ = false;
}

QString ResultModel::Description(int row) const {
    if (row < 0 || row >= rows_) return {};
    return ToQString(RowAt(row).TANIM);
}

void ResultModel::RowsCleared() {
    beginResetModel();
    rows_ = table_.RowCount();
    // No focusedRowChanged here; views learn of the loss from the reset itself.
    focused_ = -1;
    endResetModel();
}

void ResultModel::RowChanged(int index) {
    if (index < 0 || index >= rows_) return;
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

void ResultModel::RowStored(int index) {
    // beginInsertRows lets views read the old rows, so inserting_ must be set before it and
    // cleared before endInsertRows, when rows_ counts the new row and indexes match the table
    // again.
    inserting_ = index;
    beginInsertRows({}, index, index);
    inserting_ = -1;
    ++rows_;
    endInsertRows();
    // The focus stays on the same result: focused row 4 becomes 5 when a row is stored at 2, while
    // one stored at 6 leaves it.
    if (focused_ >= index) ++focused_;
    justStored_ = true;
}

void ResultModel::CurrentChanged(int index) {
    if (syncing_) return;
    // The mark is used up by the first change after a store, so a later move counts as a real one.
    // With no focused row yet, the new row takes the focus below.
    const bool fromPost = std::exchange(justStored_, false);
    if (fromPost && focused_ >= 0) {
        // Posting made the new row current; the user's row stays current.
        SetFocusedRow(focused_);
        return;
    }
    if (index == focused_) return;
    focused_ = index;
    emit focusedRowChanged(index);
}

}  // namespace pelorin
