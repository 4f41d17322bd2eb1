/*
 * Sets up the table view over ResultModel, fits row heights to content and keeps the view's
 * current row and the model's focused row equal. A move in the view goes to the model through
 * SetFocusedRow; a move announced by the model comes back through FollowModel, which sets the
 * view's current index and so takes the same path. Row heights are measured when rows are inserted
 * or their data changes.
 */
#include "search/qt/ResultGrid.h"

#include <QHeaderView>
#include <QScrollBar>

#include "search/qt/GridLook.h"

namespace pelorin {

ResultGrid::ResultGrid(ResultModel* model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(model);
    // A view does not own its delegate; the parent given here deletes it.
    setItemDelegate(new GridDelegate(ResultModel::ImageBytesRole, this));
    ApplyGridLook(this, horizontalHeader());
    setShowGrid(false);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    // The hidden header still holds the row heights, and this mode keeps those FitRows sets.
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setMinimumSectionSize(20);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setFixedHeight(22);
    setColumnWidth(ResultModel::BASLIK, 325);
    setColumnWidth(ResultModel::HIT, 89);
    setColumnWidth(ResultModel::IMG, 109);

    // Connected after setModel, so the header already knows the new rows.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { FitRows(first, last); });
    // A picture that arrives makes its row as tall as the picture.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top, const QModelIndex& bottom) {
                FitRows(top.row(), bottom.row());
            });
    // A reset clears the selection model without signals, so the loss of the focused row is
    // announced here.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { emit focusedRowChanged(-1); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ResultGrid::visibleRowsChanged);
    connect(model, &ResultModel::focusedRowChanged, this, &ResultGrid::FollowModel);
    // setModel creates the selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                model_->SetFocusedRow(current.isValid() ? current.row() : -1);
                emit focusedRowChanged(model_->FocusedRow());
            });
}

// Only the new rows are measured: a run adds rows one by one, and measuring
// every row each time would grow with the square of the result count.
void ResultGrid::FitRows(int first, int last) {
    for (int row = first; row <= last; ++row) resizeRowToContents(row);
}

std::pair<int, int> ResultGrid::VisibleRows() const {
    const int count = model_->rowCount();
    // With -1 and -2 a loop from first to last runs zero times.
    if (count == 0) return {-1, -2};
    const int first = rowAt(0);
    if (first < 0) return {-1, -2};
    const int last = rowAt(viewport()->height() - 1);
    // rowAt gives -1 below the last row: five 22-pixel rows in a 400-pixel viewport give {0, 4}.
    return {first, last < 0 ? count - 1 : last};
}

void ResultGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    emit visibleRowsChanged();
}

void ResultGrid::FollowModel(int row) {
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    // Already current: stopping here avoids resetting the user's selection to this single row.
    if (index == currentIndex()) return;
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace pelorin
