/*
 * Turns the flat row list of the store into two levels: groups_ holds one entry per source, and
 * each entry lists the store row numbers under it. A child index carries its group's id, from
 * which GroupOf finds the group's present position and StoreRow the store's row. The listener
 * calls come in pairs around a change of the store: the first half raises updating_, the second
 * lowers it, and Shift keeps the row numbers in step. An insertion enters the tree in the second
 * half, a removal leaves it in the first.
 */
#include "library/qt/FavoritesModel.h"

#include <QDate>
#include <QFont>
#include <QSize>
#include <algorithm>

#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// nextId_ starts at 1, so no group's id can be taken for this one.
constexpr quintptr kGroupRow = 0;  // internal id of the group rows

// Thumbnails shown at the column's width, in the picture's proportions.
const QSize kPictureCell{83, 62};

// Takes the day from the first ten characters: "2024-03-09 18:20" is shown as "09.03.2024". Text
// that does not start with such a date is shown as stored.
QString ShownDate(const std::string& stored) {
    const QDate date = QDate::fromString(QString::fromLatin1(stored.substr(0, 10)), u"yyyy-MM-dd");
    return date.isValid() ? date.toString(u"dd.MM.yyyy") : QString::fromLatin1(stored);
}

// Sets a flag for the length of a scope.
struct Flag {
    explicit Flag(bool& flag) : flag_(flag) { flag_ = true; }
    // Lowers the flag on every way out of the scope, early returns included; an earlier value is
    // not restored.
    ~Flag() { flag_ = false; }
    bool& flag_;
};

}  // namespace

FavoritesModel::FavoritesModel(FavoritesStore& store, QObject* parent, SourceCaption sourceCaption)
    : QAbstractItemModel(parent),
      store_(store),
      captions_{QStringLiteral("Başlık"), QStringLiteral("Tarih"), QStringLiteral("Önizleme"),
                QStringLiteral("Kaynak")},
      sourceCaption_(std::move(sourceCaption)) {
    // Fills the groups before listening; no view is attached yet, so no reset signals are needed.
    Rebuild();
    store_.AddListener(this);
}

FavoritesModel::~FavoritesModel() { store_.RemoveListener(this); }

QModelIndex FavoritesModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ColumnCount) return {};
    if (!parent.isValid()) {
        return row < static_cast<int>(groups_.size()) ? createIndex(row, column, kGroupRow)
                                                      : QModelIndex();
    }
    // Only column 0 of a group row has children, here as in rowCount.
    if (parent.internalId() != kGroupRow || parent.column() != 0) return {};
    const Group& group = groups_[static_cast<std::size_t>(parent.row())];
    return row < static_cast<int>(group.rows.size()) ? createIndex(row, column, group.id)
                                                     : QModelIndex();
}

QModelIndex FavoritesModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupRow) return {};
    const int group = GroupOf(child.internalId());
    // The position is looked up each time, since a new group may have moved this one down while
    // its id stayed.
    return group < 0 ? QModelIndex() : createIndex(group, 0, kGroupRow);
}

int FavoritesModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(groups_.size());
    if (parent.internalId() != kGroupRow || parent.column() != 0) return 0;
    return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].rows.size());
}

int FavoritesModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant FavoritesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (index.internalId() == kGroupRow) {
        return GroupData(groups_[static_cast<std::size_t>(index.row())], index.column(), role);
    }
    const int row = StoreRow(index);
    return row < 0 ? QVariant() : RowData(store_.Row(row), index.column(), role);
}

QVariant FavoritesModel::GroupData(const Group& group, int column, int role) const {
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole) return {};
    if (column == CAPTION) {
        const QString source = sourceCaption_ ? sourceCaption_(group.source) : group.source;
        return captions_[SOURCE] + QStringLiteral(" : ") + source;
    }
    if (column == SOURCE) return group.source;
    return {};
}

QVariant FavoritesModel::RowData(const Favorite& row, int column, int role) const {
    switch (column) {
        case CAPTION:
            if (role == Qt::DisplayRole) return ToQString(row.caption);
            if (role == Qt::ToolTipRole) return PlainToolTip(ToQString(row.caption));
            break;
        case DATE:
            if (role == Qt::DisplayRole) return ShownDate(row.date);
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
            break;
        case IMG:
            if (role == ImageBytesRole)
                return QByteArray(row.img.data(), qsizetype(row.img.size()));
            if (role == Qt::SizeHintRole && !row.img.empty()) return kPictureCell;
            break;
        case SOURCE:
            if (role == Qt::DisplayRole) return ToQString(row.source);
            break;
    }
    return {};
}

QVariant FavoritesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return captions_[section];
    return {};
}

Qt::ItemFlags FavoritesModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.internalId() != kGroupRow) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

void FavoritesModel::SetCaption(Column column, const QString& caption) {
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (column == SOURCE) SourceCaptionsChanged();  // the group rows say it
}

void FavoritesModel::SourceCaptionsChanged() {
    if (groups_.empty()) return;
    emit dataChanged(index(0, CAPTION), index(static_cast<int>(groups_.size()) - 1, CAPTION));
}

int FavoritesModel::StoreRow(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kGroupRow) return -1;
    const int group = GroupOf(index.internalId());
    if (group < 0) return -1;
    const auto& rows = groups_[static_cast<std::size_t>(group)].rows;
    return index.row() < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index.row())]
                                                       : -1;
}

QModelIndex FavoritesModel::IndexOfStoreRow(int storeRow) const {
    for (const Group& group : groups_) {
        const auto at = std::find(group.rows.begin(), group.rows.end(), storeRow);
        if (at != group.rows.end()) {
            return createIndex(static_cast<int>(at - group.rows.begin()), 0, group.id);
        }
    }
    return {};
}

int FavoritesModel::GroupOf(quintptr id) const {
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].id == id) return static_cast<int>(g);
    }
    return -1;
}

int FavoritesModel::GroupNamed(const QString& source) const {
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].source == source) return static_cast<int>(g);
    }
    return -1;
}

int FavoritesModel::GroupInsertPosition(const QString& source) const {
    // The first group that sorts after the name marks the place: with groups A and C, B goes in at
    // 1; a name after all of them goes to the end. QString compares by code unit, so "Z" comes
    // before "a".
    const auto at = std::find_if(groups_.begin(), groups_.end(),
                                 [&](const Group& g) { return source < g.source; });
    return static_cast<int>(at - groups_.begin());
}

void FavoritesModel::Rebuild() {
    groups_.clear();
    // Walking the store in order leaves the rows of each group ascending, which RowAdded's binary
    // search needs. Sources X, A, X give A{1} and X{0, 2}. nextId_ runs on over rebuilds, so an
    // old id is not given to another group.
    for (int row = 0; row < store_.RowCount(); ++row) {
        const QString source = ToQString(store_.Row(row).source);
        int group = GroupNamed(source);
        if (group < 0) {
            group = GroupInsertPosition(source);
            groups_.insert(groups_.begin() + group, Group{nextId_++, source, {}});
        }
        groups_[static_cast<std::size_t>(group)].rows.push_back(row);
    }
}

// Store rows from `from` on move by `by` (a row added or removed before them).
void FavoritesModel::Shift(int from, int by) {
    for (Group& group : groups_) {
        for (int& row : group.rows) {
            if (row >= from) row += by;
        }
    }
}

void FavoritesModel::RowAboutToBeAdded(int index) {
    updating_ = true;
    // Makes room before the new row is in: adding at 1 turns {0, 1, 2} into {0, 2, 3}, and
    // RowAdded then puts 1 in the gap.
    Shift(index, 1);
}

void FavoritesModel::RowAdded(int index) {
    // Keeps updating_ raised while the insert signals run, then lowers it on both returns.
    Flag busy(updating_);
    const QString source = ToQString(store_.Row(index).source);
    const int group = GroupNamed(source);
    if (group < 0) {
        const int at = GroupInsertPosition(source);
        beginInsertRows({}, at, at);
        groups_.insert(groups_.begin() + at, Group{nextId_++, source, {index}});
        endInsertRows();
        // Sent after endInsertRows, when the view knows the row and can span and open it.
        emit groupAdded(createIndex(at, 0, kGroupRow));
        return;
    }
    auto& rows = groups_[static_cast<std::size_t>(group)].rows;
    // With {0, 2, 3} and index 1 this gives 1, so the rows stay ascending.
    const int at =
        static_cast<int>(std::lower_bound(rows.begin(), rows.end(), index) - rows.begin());
    beginInsertRows(createIndex(group, 0, kGroupRow), at, at);
    rows.insert(rows.begin() + at, index);
    endInsertRows();
}

void FavoritesModel::RowAboutToBeRemoved(int index) {
    updating_ = true;
    // The row leaves the tree here, but the rows after it keep their numbers until RowRemoved, as
    // the store still holds it.
    const QModelIndex child = IndexOfStoreRow(index);
    if (!child.isValid()) return;
    const int group = GroupOf(child.internalId());
    auto& rows = groups_[static_cast<std::size_t>(group)].rows;
    if (rows.size() == 1) {  // the group goes with its last favourite
        // Removing the group row takes its child along, so no separate signal is sent for the
        // child.
        beginRemoveRows({}, group, group);
        groups_.erase(groups_.begin() + group);
    } else {
        beginRemoveRows(createIndex(group, 0, kGroupRow), child.row(), child.row());
        rows.erase(rows.begin() + child.row());
    }
    endRemoveRows();
}

void FavoritesModel::RowRemoved(int index) {
    // Closes the gap: after row 1 has left {0, 1, 2, 3}, {0, 2, 3} becomes {0, 1, 2}.
    Shift(index + 1, -1);
    updating_ = false;
}

void FavoritesModel::RowChanged(int index) {
    const QModelIndex row = IndexOfStoreRow(index);
    if (!row.isValid()) return;
    emit dataChanged(row.siblingAtColumn(0), row.siblingAtColumn(ColumnCount - 1));
}

void FavoritesModel::AboutToReset() {
    updating_ = true;
    beginResetModel();
}

void FavoritesModel::Reset() {
    Rebuild();
    // The modelReset handlers run inside this call, so updating_ is lowered only after them.
    endResetModel();
    updating_ = false;
}

// An index that no group lists, such as -1, is passed on as an invalid QModelIndex, meaning no
// current favourite.
void FavoritesModel::CurrentChanged(int index) { emit storeCurrentChanged(IndexOfStoreRow(index)); }

}  // namespace pelorin
