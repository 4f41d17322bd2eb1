#pragma once
// The result table `tv` as a Qt table model: columns title, duration, view
// count, source and picture, and a live row's channel and published date. It follows the table live
// through its listener, and it keeps the row that has the grid's focus as the table's current row,
// so a row stored during a run never takes the focus away from the row the
// user is on.
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <string_view>

#include "search/ResultTable.h"

namespace pelorin {

class ResultModel : public QAbstractTableModel, private ResultTableListener {
    Q_OBJECT
  public:
    enum Column { BASLIK, SURE, HIT, SOURCE, IMG, KANAL, YAYIN, ColumnCount };
    // The JPEG bytes of the picture column (QByteArray, empty when none).
    static constexpr int ImageBytesRole = Qt::UserRole + 1;

    explicit ResultModel(ResultTable& table, QObject* parent = nullptr);
    ~ResultModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetCaption(Column column, const QString& caption);
    QString Caption(Column column) const { return captions_.value(column); }
    // The interface's language: view counts get its thousands separator.
    void SetLanguage(std::string_view langCode);
    // The source column's texts: a source's name to its caption in the tree;
    // a name without one shows as it is.
    void SetSourceCaptions(const QHash<QString, QString>& captions);

    // Whether the rows come from more than one source, and whether any row
    // has a picture; shownColumnsChanged tells when either changes.
    bool MixedSources() const { return mixedSources_; }
    // The source the tree's chosen node names ("" for none). The source
    // column shows whenever a row's source is not that one, or the rows are
    // mixed (shownColumnsChanged tells when that changes).
    void SetChosenSource(const std::string& source);
    bool ShowsSourceColumn() const {
        return mixedSources_ ||
               (rows_ > 0 && !chosenSource_.empty() && firstSource_ != chosenSource_);
    }
    bool HasPictures() const { return hasPictures_; }
    // Whether any row is a live source's (one with a channel or a date).
    bool HasLiveRows() const { return hasLive_; }

    // A click on a column's header: a sortable column sorts the table, first
    // by its own first order (views and durations largest first, titles
    // from A, dates newest first), then the other way at each click; false
    // for other columns.
    bool SortBy(int column);

    // The grid's focused row (-1 for none); it becomes the table's current
    // row. Until the user picks a row (`chosen`), the focused row is the
    // first row, whatever arrives or however the rows are sorted; a picked
    // row keeps the focus wherever it moves, until the table is emptied.
    int FocusedRow() const { return focused_; }
    void SetFocusedRow(int row, bool chosen = true);
    bool RowChosen() const { return chosen_; }
    QString Description(int row) const;  // TANIM

    ResultTable& Table() { return table_; }

  signals:
    // The focus moved without the grid (the first row while none is picked,
    // emptied, or a caller's SetCurrent); the grid should follow.
    void focusedRowChanged(int row);
    void shownColumnsChanged();

  private:
    void RowsCleared() override;
    void RowStored(int index) override;
    void RowChanged(int index) override;
    void CurrentChanged(int index) override;
    void RowsReordering() override;
    void RowsReordered() override;
    const ResultRow& RowAt(int row) const;
    void ColumnChanged(Column column);
    QString ViewCount(std::int64_t hit) const;
    QString PublishedDate(const std::string& published) const;

    ResultTable& table_;
    QStringList captions_;
    QHash<QString, QString> sourceCaptions_;
    QChar groupSeparator_ = QLatin1Char('.');
    bool english_ = false;  // dates in the English form
    int rows_ = 0;          // rows the views know of
    int inserting_ = -1;    // row being announced; the table already has it
    int focused_ = -1;
    bool chosen_ = false;      // the user picked the focused row
    bool justStored_ = false;  // the next current change comes from Post
    bool syncing_ = false;     // the change is our own SetCurrent
    bool mixedSources_ = false;
    bool hasPictures_ = false;
    bool hasLive_ = false;
    std::string firstSource_;  // the source of the rows, until they are mixed
    std::string chosenSource_;
    // The keys of the rows of the persistent indexes while the table sorts.
    QModelIndexList moving_;
    std::vector<std::uint64_t> movingKeys_;
};

}  // namespace pelorin
