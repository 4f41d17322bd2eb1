#include "search/qt/ResultGrid.h"

#include <QHeaderView>

#include "search/qt/GridLook.h"

namespace pelorin {

ResultGrid::ResultGrid(ResultModel* model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(model);
    setItemDelegate(new GridDelegate(ResultModel::ImageBytesRole, this));
    ApplyGridLook(this, horizontalHeader());
    setShowGrid(false);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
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
    connect(model, &QAbstractItemModel::modelReset, this, [this] { emit focusedRowChanged(-1); });
    connect(model, &ResultModel::focusedRowChanged, this, &ResultGrid::FollowModel);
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

void ResultGrid::FollowModel(int row) {
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    if (index == currentIndex()) return;
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace pelorin
