/*
 * Shows the download queue as a table with buttons on each line. The model keeps no copy of the
 * lines: it reads the queue's items at each call, and the list's signals tell it when to reset or
 * repaint. The page follows the same signals to put button widgets into the table, and shown_
 * remembers the state each line's buttons were made for. Buttons, double click and keys hand on a
 * line's id, not its row, because rows can shift; they end in a call to the queue, playRequested
 * or the folder opener.
 */
#include "library/qt/DownloadsPage.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cstring>

#include "settings/qt/QtText.h"

namespace pelorin {

DownloadListTexts DownloadListTexts::For(const std::string& langCode) {
    if (langCode == "ENG") {
        // Column headings are looked up by column number and state words by the numeric value of
        // DownloadState, so both lists must keep the order of those enums. The empty heading
        // belongs to the buttons.
        return {"Downloads",
                {"Title", "Source", "State", "Progress", "Size", "Speed", "Time left", ""},
                {"waiting", "downloading", "done", "failed", "cancelled"},
                "Cancel",
                "Retry",
                "Play",
                "Open folder",
                "%1 downloading, %2 waiting",
                "%1 downloading"};
    }
    return {"İndirilenler",
            {"Başlık", "Kaynak", "Durum", "İlerleme", "Boyut", "Hız", "Kalan", ""},
            {"bekliyor", "indiriliyor", "bitti", "başarısız", "iptal edildi"},
            "İptal",
            "Yeniden dene",
            "Oynat",
            "Klasörü aç",
            "%1 indiriliyor, %2 bekliyor",
            "%1 indiriliyor"};
}

QString DownloadSummary(const DownloadQueue& queue, const DownloadListTexts& texts) {
    const int running = queue.CountIn(DownloadState::Running);
    const int waiting = queue.CountIn(DownloadState::Waiting);
    if (running == 0 && waiting == 0) return {};
    // 2 running and 3 waiting give "2 downloading, 3 waiting"; with none waiting it is "2
    // downloading". If lines only wait, the first number is 0.
    return waiting ? texts.summary.arg(running).arg(waiting) : texts.summaryRunning.arg(running);
}

DownloadsModel::DownloadsModel(DownloadList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), texts_(DownloadListTexts::For("TR")) {
    // The signal does not say which lines came or went, so the whole model is reset. A reset also
    // makes the view drop its button widgets, which the page's Rebuild puts back.
    connect(&list_, &DownloadList::listChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&list_, &DownloadList::lineChanged, this, [this](qint64 id) {
        const int row = RowOf(id);
        if (row >= 0) emit dataChanged(index(row, 0), index(row, Count - 1));
    });
}

void DownloadsModel::SetTexts(DownloadListTexts texts) {
    texts_ = std::move(texts);
    emit headerDataChanged(Qt::Horizontal, 0, Count - 1);
    // An empty list has no last row: rowCount() - 1 would be -1 and give an invalid index.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, Count - 1));
}

int DownloadsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.Queue().Items().size());
}

int DownloadsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count;
}

// Null for a row outside the list, also for the -1 of an invalid index, so callers need only test
// the pointer. It points into the queue's own items and must not be kept across a change to them.
const DownloadItem* DownloadsModel::ItemAt(int row) const {
    const auto& items = list_.Queue().Items();
    return row >= 0 && row < static_cast<int>(items.size()) ? &items[static_cast<std::size_t>(row)]
                                                            : nullptr;
}

int DownloadsModel::RowOf(std::int64_t id) const {
    const auto& items = list_.Queue().Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

QVariant DownloadsModel::data(const QModelIndex& index, int role) const {
    const DownloadItem* item = ItemAt(index.row());
    // The tooltip repeats the cell's text, so a title or error too long for its column can still
    // be read.
    if (!item || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const bool running = item->state == DownloadState::Running;
    switch (index.column()) {
        case Title:
            return ToQString(item->title);
        case Source:
            return ToQString(item->source);
        case State: {
            QString state = texts_.states.value(static_cast<int>(item->state));
            // The error's own text comes first, and the system's error number is worded only
            // without one: on Linux, number 2 gives "failed: No such file or directory".
            if (item->state == DownloadState::Failed && !item->error.empty()) {
                state += QStringLiteral(": ") + ToQString(item->error);
            } else if (item->state == DownloadState::Failed && item->systemError) {
                state +=
                    QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(item->systemError));
            }
            return state;
        }
        case Progress:
            // An unknown percentage leaves the cell blank, while a known zero shows "0.0%"; 62.5
            // shows "62.5%".
            return item->progress.percent ? QString::number(*item->progress.percent, 'f', 1) + "%"
                                          : QString();
        case Size:
            return QString::fromStdString(item->progress.size);
        case Speed:
            // Speed and time left mean something only while the download runs; the last reported
            // values would otherwise stay on an ended line.
            return running ? QString::fromStdString(item->progress.speed) : QString();
        case TimeLeft:
            return running ? QString::fromStdString(item->progress.timeLeft) : QString();
        default:
            return {};
    }
}

QVariant DownloadsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return texts_.columns.value(section);
}

DownloadsPage::DownloadsPage(DownloadList& list, FolderOpener openFolder, QWidget* parent)
    : QWidget(parent),
      list_(list),
      openFolder_(std::move(openFolder)),
      model_(new DownloadsModel(list, this)),
      grid_(new QTableView(this)) {
    setObjectName(QStringLiteral("Downloads"));
    grid_->setObjectName(QStringLiteral("cxDownloads"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would overwrite it, and setModel, without which
    // the column does not exist yet.
    grid_->horizontalHeader()->setSectionResizeMode(DownloadsModel::Title, QHeaderView::Stretch);
    grid_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    // The model connected to listChanged in its own constructor, so its reset runs before Rebuild.
    // The other way round, the reset would remove the new buttons.
    connect(&list_, &DownloadList::listChanged, this, &DownloadsPage::Rebuild);
    connect(&list_, &DownloadList::lineChanged, this, &DownloadsPage::UpdateLine);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const DownloadItem* item = model_->ItemAt(index.row())) Play(item->id);
    });
    // Lines already in the queue send no signal, so their buttons are made here.
    Rebuild();
}

void DownloadsPage::SetLanguage(const std::string& langCode) {
    model_->SetTexts(DownloadListTexts::For(langCode));
    // The buttons are widgets with their own texts, which the model's signals do not reach.
    Rebuild();
}

QWidget* DownloadsPage::LineButtons(std::int64_t id) const {
    const int row = model_->RowOf(id);
    return row < 0 ? nullptr : grid_->indexWidget(model_->index(row, DownloadsModel::Actions));
}

void DownloadsPage::Rebuild() {
    // Cleared first so that no ids of removed lines stay behind. The view owns the widgets set
    // below and deletes any it replaces.
    shown_.clear();
    for (int row = 0; row < model_->rowCount(); ++row) {
        const DownloadItem& item = *model_->ItemAt(row);
        grid_->setIndexWidget(model_->index(row, DownloadsModel::Actions), MakeButtons(item));
        shown_[item.id] = item.state;
    }
}

// A line's buttons follow its state; progress alone leaves them as they are.
void DownloadsPage::UpdateLine(std::int64_t id) {
    const int row = model_->RowOf(id);
    if (row < 0) return;
    const DownloadItem& item = *model_->ItemAt(row);
    // Replacing the buttons at each progress report would take away the focus, and lose a click
    // whose press and release fell on different widgets.
    if (const auto it = shown_.find(id); it != shown_.end() && it->second == item.state) return;
    grid_->setIndexWidget(model_->index(row, DownloadsModel::Actions), MakeButtons(item));
    shown_[id] = item.state;
}

QWidget* DownloadsPage::MakeButtons(const DownloadItem& item) {
    const DownloadListTexts& texts = model_->Texts();
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 0, 2, 0);
    // Copied because `item` refers into the queue and may be gone or moved when a button is
    // clicked.
    const std::int64_t id = item.id;
    const auto add = [&](const QString& name, const QString& text, bool enabled, auto action) {
        auto* button = new QPushButton(text, box);
        button->setObjectName(name);
        button->setEnabled(enabled);
        // Adds the title, as in "Cancel: Some title", since the same button texts recur on each
        // line and a screen reader could not tell them apart.
        button->setAccessibleName(text + QStringLiteral(": ") + ToQString(item.title));
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
    };
    // All four buttons are made in each state and only enabled or disabled, which keeps their
    // places steady. An external line offers no retry, even when it failed.
    const bool active =
        item.state == DownloadState::Running || item.state == DownloadState::Waiting;
    const bool ended =
        item.state == DownloadState::Failed || item.state == DownloadState::Cancelled;
    const bool done = item.state == DownloadState::Done;
    add(QStringLiteral("cancel"), texts.cancel, active, [this, id] { list_.Queue().Cancel(id); });
    add(QStringLiteral("retry"), texts.retry, ended && !item.external,
        [this, id] { list_.Queue().Retry(id); });
    add(QStringLiteral("play"), texts.play, done, [this, id] { Play(id); });
    add(QStringLiteral("openFolder"), texts.openFolder, done, [this, id] { OpenFolder(id); });
    return box;
}

void DownloadsPage::Play(std::int64_t id) {
    const DownloadItem* item = list_.Queue().Find(id);
    // Double click and Enter come here for a line in any state, so the state is tested here and
    // not only by the button.
    if (item && item->state == DownloadState::Done) {
        emit playRequested(QString::fromStdString(item->saved.string()));
    }
}

void DownloadsPage::OpenFolder(std::int64_t id) {
    const DownloadItem* item = list_.Queue().Find(id);
    // openFolder_ may be empty, and calling an empty std::function throws. For a file
    // /videos/a.flv it is given /videos.
    if (item && item->state == DownloadState::Done && openFolder_) {
        openFolder_(QFileInfo(QString::fromStdString(item->saved.string())).absolutePath());
    }
}

bool DownloadsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With no current cell the row is -1 and the item null, so both keys pass on to the table.
        const DownloadItem* item = model_->ItemAt(grid_->currentIndex().row());
        if (item && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            Play(item->id);
            // Enter is used up even when the line is not done and Play did nothing.
            return true;
        }
        // A line that still runs or waits is cancelled first, with its button.
        if (item && key->key() == Qt::Key_Delete && item->state != DownloadState::Running &&
            item->state != DownloadState::Waiting) {
            // `item` may dangle after this call, so nothing below may use it.
            list_.Queue().Remove(item->id);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pelorin
