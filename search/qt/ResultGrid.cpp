#include "search/qt/ResultGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "search/qt/GridLook.h"

namespace pelorin {

ResultGrid::ResultGrid(ResultModel* model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(model);
    setItemDelegate(new GridDelegate(ResultModel::ImageBytesRole, this));
    ApplyGridLook(this, horizontalHeader());
    // One highlighted row, the one every action takes.
    setSelectionMode(SingleSelection);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setMinimumSectionSize(20);
    verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setFixedHeight(22);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    setColumnWidth(ResultModel::SURE, kDurationWidth);
    setColumnWidth(ResultModel::HIT, kViewsWidth);
    setColumnWidth(ResultModel::SOURCE, 104);
    setColumnWidth(ResultModel::IMG, 109);
    setColumnWidth(ResultModel::KANAL, 120);
    setColumnWidth(ResultModel::YAYIN, 84);
    setColumnWidth(ResultModel::BASLIK, 325);
    // A live row's channel and date stand after its views.
    header->moveSection(header->visualIndex(ResultModel::KANAL), ResultModel::SOURCE);
    header->moveSection(header->visualIndex(ResultModel::YAYIN), ResultModel::SOURCE + 1);
    header->setSectionResizeMode(ResultModel::BASLIK, QHeaderView::Stretch);
    ShowSortIndicator();
    ShowColumns();

    // Connected after setModel, so the header already knows the new rows.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                FitRows(first, last);
                // A picked row that arriving rows pushed down stays in view.
                const QModelIndex current = currentIndex();
                if (model_->RowChosen() && current.isValid() && first <= current.row()) {
                    updateGeometries();  // the scroll range takes the new rows in now
                    scrollTo(current);
                }
            });
    // A picture that arrives makes its row as tall as the picture.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top, const QModelIndex& bottom) {
                FitRows(top.row(), bottom.row());
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { emit focusedRowChanged(-1); });
    connect(model, &ResultModel::shownColumnsChanged, this, &ResultGrid::ShowColumns);
    connect(header, &QHeaderView::sectionClicked, this, &ResultGrid::HeaderClicked);
    // A caption in another language may need more room, the sort arrow's too.
    connect(model, &QAbstractItemModel::headerDataChanged, this, &ResultGrid::FitCaptions);
    FitCaptions();
    // A title that is given another width wraps anew; the rows are measured
    // again once, when the widths have settled.
    refit_ = new QTimer(this);
    refit_->setSingleShot(true);
    refit_->setInterval(0);
    connect(refit_, &QTimer::timeout, this, [this] { FitRows(0, model_->rowCount() - 1); });
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        if (section == ResultModel::BASLIK) refit_->start();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ResultGrid::visibleRowsChanged);
    connect(model, &ResultModel::focusedRowChanged, this, &ResultGrid::FollowModel);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                HighlightCurrent();
                // Any move but the grid's following the model picks a row.
                model_->SetFocusedRow(current.isValid() ? current.row() : -1, !following_);
                emit focusedRowChanged(model_->FocusedRow());
            });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultGrid::HighlightCurrent);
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

void ResultGrid::SetPictureOption(bool on) {
    pictureOption_ = on;
    ShowColumns();
}

void ResultGrid::ShowColumns() {
    const bool pictures = pictureOption_ || model_->HasPictures();
    const bool shownBefore = !isColumnHidden(ResultModel::IMG);
    setColumnHidden(ResultModel::IMG, !pictures);
    setColumnHidden(ResultModel::SOURCE, !model_->ShowsSourceColumn());
    setColumnHidden(ResultModel::KANAL, !model_->HasLiveRows());
    setColumnHidden(ResultModel::YAYIN, !model_->HasLiveRows());
    // Hidden, the pictures gave their rows no height; at once, as the rows
    // that come next are measured with the column shown.
    if (pictures && !shownBefore) FitRows(0, model_->rowCount() - 1);
}

void ResultGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    emit visibleRowsChanged();
}

void ResultGrid::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        emit playRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier) &&
        currentIndex().isValid() && currentIndex().row() == model_->rowCount() - 1) {
        emit lastRowReached();
    }
}

// Every way of moving the focused row (keys with or without Ctrl or Shift,
// the mouse) highlights that row alone; a click beside the rows changes
// nothing.
QItemSelectionModel::SelectionFlags ResultGrid::selectionCommand(const QModelIndex& index,
                                                                 const QEvent*) const {
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

// Whatever changed the selection or the focused row, the highlight is the
// focused row's.
void ResultGrid::HighlightCurrent() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.size() == 1 && rows.front().row() == current.row()) return;
    selectionModel()->select(current,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ResultGrid::HeaderClicked(int section) {
    if (model_->SortBy(section)) {
        if (currentIndex().isValid()) scrollTo(currentIndex());
        emit visibleRowsChanged();  // other rows stand in view now
    }
    ShowSortIndicator();
}

// The duration and view columns keep their widths unless a caption and the
// sort arrow beside it need more: the arrow never covers a letter.
void ResultGrid::FitCaptions() {
    QHeaderView* header = horizontalHeader();
    for (const auto& [column, width] : {std::pair{int(ResultModel::SURE), kDurationWidth},
                                        std::pair{int(ResultModel::HIT), kViewsWidth}}) {
        const int needed = std::max(width, header->sectionSizeHint(column));
        if (header->sectionSize(column) != needed) setColumnWidth(column, needed);
    }
}

void ResultGrid::ShowSortIndicator() {
    const ResultOrder order = model_->Table().Order();
    const int column = order.field == ResultField::BASLIK  ? ResultModel::BASLIK
                       : order.field == ResultField::SURE  ? ResultModel::SURE
                       : order.field == ResultField::YAYIN ? ResultModel::YAYIN
                                                           : ResultModel::HIT;
    horizontalHeader()->setSortIndicator(
        column, order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ResultGrid::FollowModel(int row) {
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    if (index == currentIndex()) return;
    const bool before = std::exchange(following_, true);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    following_ = before;
}

}  // namespace pelorin
