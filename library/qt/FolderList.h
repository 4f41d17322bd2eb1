#pragma once
// The folder list `Path1`: the chain of folders from the drive's root down
// to the chosen folder, then that folder's subfolders. Activating an entry
// (double-click or Enter) makes it the chosen folder. Each drive remembers
// the last folder chosen on it.
#include <QHash>
#include <QListWidget>

namespace pelorin {

class FolderList : public QListWidget {
    Q_OBJECT
  public:
    static constexpr int PathRole = Qt::UserRole + 1;

    explicit FolderList(QWidget* parent = nullptr);

    QString Directory() const { return directory_; }
    // Shows `folder`; directoryChanged follows when it differs.
    void SetDirectory(const QString& folder);

    QString Drive() const { return drive_; }
    // Shows the drive's current folder: the last chosen there, else its root.
    void SetDrive(const QString& root);

  signals:
    void directoryChanged(const QString& folder);

  private:
    void Fill();
    void AddEntry(const QString& path, const QString& name, int depth, bool open);

    QString drive_;
    QString directory_;
    QHash<QString, QString> lastOnDrive_;
};

}  // namespace pelorin
