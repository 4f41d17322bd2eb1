#pragma once
// "İndirilenler" / "Downloads": one line a download of the list, with its
// title, source, state, progress, size, speed and time left, and on each
// line "İptal", "Yeniden dene", "Oynat" and "Klasörü aç" where they apply.
// Enter plays the current line's file, Delete takes an ended line off the list.
#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <map>

#include "library/qt/DownloadList.h"

class QTableView;

namespace pelorin {

// The page's texts in the interface's language.
struct DownloadListTexts {
    QString node;         // the tree's node and the page's caption
    QStringList columns;  // title, source, state, progress, size, speed, time left
    QStringList states;   // waiting, downloading, done, failed, cancelled
    QString cancel, retry, play, openFolder;
    QString summary;         // %1 running, %2 waiting
    QString summaryRunning;  // %1 running, none waiting
    static DownloadListTexts For(const std::string& langCode);
};

class DownloadsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Title, Source, State, Progress, Size, Speed, TimeLeft, Actions, Count };

    DownloadsModel(DownloadList& list, QObject* parent = nullptr);
    void SetTexts(DownloadListTexts texts);
    const DownloadListTexts& Texts() const { return texts_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const DownloadItem* ItemAt(int row) const;
    int RowOf(std::int64_t id) const;

  private:
    DownloadList& list_;
    DownloadListTexts texts_;
};

class DownloadsPage : public QWidget {
    Q_OBJECT
  public:
    // Opens a folder in the desktop's file manager.
    using FolderOpener = std::function<void(const QString& folder)>;

    DownloadsPage(DownloadList& list, FolderOpener openFolder, QWidget* parent = nullptr);
    void SetLanguage(const std::string& langCode);

    DownloadsModel* Model() const { return model_; }
    QTableView* Grid() const { return grid_; }
    // The buttons of a line (by the download's id), for the tests and the accessible tree.
    QWidget* LineButtons(std::int64_t id) const;

  signals:
    void playRequested(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Rebuild();
    void UpdateLine(std::int64_t id);
    QWidget* MakeButtons(const DownloadItem& item);
    void Play(std::int64_t id);
    void OpenFolder(std::int64_t id);

    DownloadList& list_;
    FolderOpener openFolder_;
    DownloadsModel* model_;
    QTableView* grid_;
    std::map<std::int64_t, DownloadState> shown_;  // the state each line's buttons follow
};

// The status bar's summary of the list ("2 indiriliyor, 3 bekliyor"); empty when nothing runs
// or waits.
QString DownloadSummary(const DownloadQueue& queue, const DownloadListTexts& texts);

}  // namespace pelorin
