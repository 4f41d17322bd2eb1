#pragma once
// The result grid `cxlist`: a read-only table view on ResultModel with the
// program's grid look, rows as tall as their content, and the focused row
// kept in step with the table's current row. One row is highlighted, and it
// is always the focused row, whatever moved it: the first row until the user
// picks one, then the picked row, kept in view when arriving rows move it.
// The title column takes the width the others leave; the headers of the
// title, duration and view columns sort the table; the picture column shows
// while the picture option is on or a row has a picture, the source column
// while the rows come from more than one source or from another than the
// chosen node's. The grid is one stop of the Tab order, and Enter asks to
// play the focused row.
#include <QTableView>
#include <QTimer>
#include <utility>

#include "search/qt/ResultModel.h"

namespace pelorin {

class ResultGrid : public QTableView {
    Q_OBJECT
  public:
    explicit ResultGrid(ResultModel* model, QWidget* parent = nullptr);

    ResultModel* Model() const { return model_; }
    // The first and last row that the viewport shows, even in part; -1 and
    // -2 when it shows none.
    std::pair<int, int> VisibleRows() const;
    // Whether the picture option (Ch1) is on, as far as the source offers it.
    void SetPictureOption(bool on);

  signals:
    // The focused row changed, whoever moved it; -1 when there is none.
    void focusedRowChanged(int row);
    // Other rows came into view (scrolled, resized).
    void visibleRowsChanged();
    // Enter on a focused row: play it, as a double click does.
    void playRequested();
    // Ctrl+End has brought the focus to the last row.
    void lastRowReached();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

  private:
    void FitRows(int first, int last);
    void FollowModel(int row);
    void HighlightCurrent();
    void ShowColumns();
    void HeaderClicked(int section);
    void ShowSortIndicator();
    void FitCaptions();
    static constexpr int kDurationWidth = 66;
    static constexpr int kViewsWidth = 89;

    ResultModel* model_;
    QTimer* refit_ = nullptr;
    bool pictureOption_ = false;
    bool following_ = false;  // the grid moves its current row after the model
};

}  // namespace pelorin
