#pragma once
// The favourites as a tree model grouped by source: one group row per source
// name (sorted), and under it that source's favourites in the store's order.
// Columns: title, date, picture and the grouping column, source. The model
// follows the store through its listener.
#include <QAbstractItemModel>
#include <QStringList>
#include <functional>
#include <vector>

#include "library/FavoritesStore.h"

namespace pelorin {

class FavoritesModel : public QAbstractItemModel, private FavoritesListener {
    Q_OBJECT
  public:
    enum Column { CAPTION, DATE, IMG, SOURCE, ColumnCount };
    // The JPEG bytes of the picture column (QByteArray, empty when none).
    static constexpr int ImageBytesRole = Qt::UserRole + 1;

    // A source's name as its group row shows it (the tree's caption).
    using SourceCaption = std::function<QString(const QString& source)>;

    // Without `sourceCaption`, a group row shows the source's name.
    explicit FavoritesModel(FavoritesStore& store, QObject* parent = nullptr,
                            SourceCaption sourceCaption = {});
    ~FavoritesModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetCaption(Column column, const QString& caption);
    // The group rows are worded again (the interface's language changed).
    void SourceCaptionsChanged();

    // The store's row of a favourite's index; -1 for a group row.
    int StoreRow(const QModelIndex& index) const;
    QModelIndex IndexOfStoreRow(int storeRow) const;  // column 0; invalid when none
    // True while the store is changing its rows; the view's moves of its
    // current row during that time are not the user's.
    bool Updating() const { return updating_; }

  signals:
    void groupAdded(const QModelIndex& group);
    // The store moved its current row; the view should follow.
    void storeCurrentChanged(const QModelIndex& index);

  private:
    struct Group {
        quintptr id;  // stable, for the child indexes' internal id
        QString source;
        std::vector<int> rows;  // store rows, ascending
    };

    void RowAboutToBeAdded(int index) override;
    void RowAdded(int index) override;
    void RowAboutToBeRemoved(int index) override;
    void RowRemoved(int index) override;
    void RowChanged(int index) override;
    void AboutToReset() override;
    void Reset() override;
    void CurrentChanged(int index) override;

    void Rebuild();
    void Shift(int from, int by);
    int GroupOf(quintptr id) const;
    int GroupNamed(const QString& source) const;  // -1 when none
    int GroupInsertPosition(const QString& source) const;
    QVariant GroupData(const Group& group, int column, int role) const;
    QVariant RowData(const Favorite& row, int column, int role) const;

    FavoritesStore& store_;
    std::vector<Group> groups_;
    quintptr nextId_ = 1;
    QStringList captions_;
    SourceCaption sourceCaption_;
    bool updating_ = false;
};

}  // namespace pelorin
