#pragma once
// The result grid `cxlist`: a read-only table view on ResultModel with the
// program's grid look, rows as tall as their content, and the focused row
// kept in step with the table's current row.
#include <QTableView>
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

  signals:
    // The focused row changed, whoever moved it; -1 when there is none.
    void focusedRowChanged(int row);
    // Other rows came into view (scrolled, resized).
    void visibleRowsChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitRows(int first, int last);
    void FollowModel(int row);

    ResultModel* model_;
};

}  // namespace pelorin
