#include "search/qt/ResultModel.h"

#include <QDateTime>
#include <QLocale>
#include <QSize>
#include <utility>

#include "search/LiveFilters.h"
#include "settings/Language.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// Height of a row that shows a thumbnail: the picture's own height.
constexpr int kPictureHeight = 90;

// The field a column sorts by, and whether its first click sorts largest
// first; HIT with no column for the columns that do not sort.
std::pair<ResultField, bool> SortField(int column) {
    switch (column) {
        case ResultModel::BASLIK:
            return {ResultField::BASLIK, false};
        case ResultModel::SURE:
            return {ResultField::SURE, true};
        case ResultModel::HIT:
            return {ResultField::HIT, true};
        case ResultModel::YAYIN:
            return {ResultField::YAYIN, true};
        default:
            return {ResultField::VIDEO, false};
    }
}

}  // namespace

ResultModel::ResultModel(ResultTable& table, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      captions_{QStringLiteral("Başlık"), QStringLiteral("Süre"),     QStringLiteral("İzlenme"),
                QStringLiteral("Kaynak"), QStringLiteral("Önizleme"), QStringLiteral("Kanal"),
                QStringLiteral("Yayın")},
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

QString ResultModel::ViewCount(std::int64_t hit) const {
    const quint64 magnitude = hit < 0 ? 0 - quint64(hit) : quint64(hit);
    QString digits = QString::number(magnitude);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, groupSeparator_);
    return hit < 0 ? QLatin1Char('-') + digits : digits;
}

// The day a video was published, in the local time zone and the
// language's form ("04.01.2027", "4 Jan 2027"); the text as it came when it
// is no time the services write.
QString ResultModel::PublishedDate(const std::string& published) const {
    const std::optional<std::int64_t> seconds = PublishedSeconds(published);
    if (!seconds) return ToQString(published);
    const QDate date = QDateTime::fromSecsSinceEpoch(*seconds).toLocalTime().date();
    return english_
               ? QLocale(QLocale::English, QLocale::UnitedKingdom).toString(date, u"d MMM yyyy")
               : date.toString(u"dd.MM.yyyy");
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const ResultRow& row = RowAt(index.row());
    // A screen reader reads each cell of a row as the whole row.
    if (role == Qt::AccessibleTextRole) {
        return QStringLiteral("%1, %2, %3")
            .arg(ToQString(row.BASLIK), ToQString(row.SURE), ViewCount(row.HIT));
    }
    switch (index.column()) {
        case BASLIK:
            if (role == Qt::DisplayRole) return ToQString(row.BASLIK);
            if (role == Qt::ToolTipRole) return PlainToolTip(ToQString(row.BASLIK));
            break;
        case SURE:
            if (role == Qt::DisplayRole) return ToQString(row.SURE);
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
            break;
        case HIT:
            if (role == Qt::DisplayRole) return ViewCount(row.HIT);
            if (role == Qt::EditRole) return QVariant::fromValue(qint64{row.HIT});
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case SOURCE:
            if (role == Qt::DisplayRole) {
                const QString name = ToQString(row.SOURCE);
                return sourceCaptions_.value(name, name);
            }
            break;
        case KANAL:
            if (role == Qt::DisplayRole) return ToQString(row.KANAL);
            if (role == Qt::ToolTipRole && !row.KANAL.empty()) {
                return PlainToolTip(ToQString(row.KANAL));
            }
            break;
        case YAYIN:
            if (role == Qt::DisplayRole) return PublishedDate(row.YAYIN);
            if (role == Qt::ToolTipRole && !row.YAYIN.empty()) return ToQString(row.YAYIN);
            if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
            break;
        case IMG:
            if (role == ImageBytesRole)
                return QByteArray(row.IMG.data(), qsizetype(row.IMG.size()));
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

void ResultModel::SetLanguage(std::string_view langCode) {
    const bool english = LangSection(langCode) == "LENG";
    if (english == english_) return;
    english_ = english;
    groupSeparator_ = english ? QLatin1Char(',') : QLatin1Char('.');
    // The view counts and the dates, in one change.
    if (rows_ > 0) emit dataChanged(index(0, HIT), index(rows_ - 1, YAYIN), {Qt::DisplayRole});
}

void ResultModel::SetSourceCaptions(const QHash<QString, QString>& captions) {
    if (captions == sourceCaptions_) return;
    sourceCaptions_ = captions;
    ColumnChanged(SOURCE);
}

void ResultModel::SetChosenSource(const std::string& source) {
    if (source == chosenSource_) return;
    const bool before = ShowsSourceColumn();
    chosenSource_ = source;
    if (ShowsSourceColumn() != before) emit shownColumnsChanged();
}

void ResultModel::ColumnChanged(Column column) {
    if (rows_ > 0) emit dataChanged(index(0, column), index(rows_ - 1, column), {Qt::DisplayRole});
}

bool ResultModel::SortBy(int column) {
    const auto [field, largestFirst] = SortField(column);
    if (field == ResultField::VIDEO) return false;
    const ResultOrder now = table_.Order();
    table_.SetOrder({field, now.field == field ? !now.descending : largestFirst});
    return true;
}

void ResultModel::SetFocusedRow(int row, bool chosen) {
    if (chosen) chosen_ = row >= 0;
    focused_ = row < rows_ ? row : -1;
    syncing_ = true;
    table_.SetCurrent(focused_);
    syncing_ = false;
}

QString ResultModel::Description(int row) const {
    if (row < 0 || row >= rows_) return {};
    return ToQString(RowAt(row).TANIM);
}

void ResultModel::RowsCleared() {
    const bool sourceShown = ShowsSourceColumn();
    beginResetModel();
    rows_ = table_.RowCount();
    focused_ = -1;
    chosen_ = false;
    endResetModel();
    const bool shown = sourceShown | std::exchange(mixedSources_, false) |
                       std::exchange(hasPictures_, false) | std::exchange(hasLive_, false);
    firstSource_.clear();
    if (shown) emit shownColumnsChanged();
}

void ResultModel::RowChanged(int index) {
    if (index < 0 || index >= rows_) return;
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
    if (!hasPictures_ && !table_.Row(index).IMG.empty()) {
        hasPictures_ = true;
        emit shownColumnsChanged();
    }
}

void ResultModel::RowStored(int index) {
    inserting_ = index;
    beginInsertRows({}, index, index);
    inserting_ = -1;
    ++rows_;
    endInsertRows();
    if (focused_ >= index) ++focused_;
    justStored_ = true;

    const ResultRow& row = table_.Row(index);
    bool shown = false;
    if (rows_ == 1) {
        firstSource_ = row.SOURCE;
        shown = ShowsSourceColumn();  // not the chosen node's source
    } else if (!mixedSources_ && row.SOURCE != firstSource_) {
        shown = mixedSources_ = true;
    }
    if (!hasPictures_ && !row.IMG.empty()) shown = hasPictures_ = true;
    if (!hasLive_ && (!row.KANAL.empty() || !row.YAYIN.empty())) shown = hasLive_ = true;
    if (shown) emit shownColumnsChanged();
}

void ResultModel::CurrentChanged(int index) {
    if (syncing_) return;
    const bool fromPost = std::exchange(justStored_, false);
    if (fromPost && chosen_ && focused_ >= 0) {
        // Posting made the new row current; the user's row stays current.
        SetFocusedRow(focused_, false);
        return;
    }
    if (fromPost) {
        // No row picked: the first row is the one acted on, and the grid
        // follows it (the row there may be the one just stored).
        SetFocusedRow(0, false);
        emit focusedRowChanged(0);
        return;
    }
    if (index == focused_) return;
    focused_ = index;
    emit focusedRowChanged(index);
}

// The views' persistent indexes (the focused row, the selection) go with
// their rows, found again by key once the table has sorted them.
void ResultModel::RowsReordering() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    moving_ = persistentIndexList();
    movingKeys_.clear();
    for (const QModelIndex& index : moving_) movingKeys_.push_back(RowAt(index.row()).key);
}

void ResultModel::RowsReordered() {
    QModelIndexList to;
    for (std::size_t i = 0; i < movingKeys_.size(); ++i) {
        const QModelIndex& from = moving_[qsizetype(i)];
        to << index(table_.IndexOf(movingKeys_[i]), from.column());
    }
    changePersistentIndexList(moving_, to);
    moving_.clear();
    movingKeys_.clear();
    focused_ = table_.CurrentIndex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (!chosen_ && rows_ > 0) {
        // No row picked: the first row in the new order is the one acted on.
        SetFocusedRow(0, false);
        emit focusedRowChanged(0);
    }
}

}  // namespace pelorin
