/*
 * Shows one drive's folders as a flat list, indented by depth. Choosing a drive and activating an
 * entry both end in SetDirectory, which settles the drive, records the folder as the last one
 * there, rebuilds the rows and only then signals a change. Each row keeps its full path under
 * PathRole, and activation reads that path back, so the indented text is only for show.
 */
#include "library/qt/FolderList.h"

#include <QDir>
#include <QStyle>

namespace pelorin {
namespace {

constexpr int kItemHeight = 16;

bool Within(const QString& root, const QString& folder) {
    if (root == QStringLiteral("/")) return folder.startsWith(u'/');
    // The added slash keeps out siblings with a longer name: "/home/ann" holds "/home/ann/a" but
    // not "/home/anna".
    return folder == root || folder.startsWith(root + u'/');
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("Path1"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetDirectory(item->data(PathRole).toString()); });
}

void FolderList::SetDirectory(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // Fill cuts drive_ off the front of directory_, so a folder outside the current drive moves
    // the list to "/", which holds every absolute path.
    if (drive_.isEmpty() || !Within(drive_, clean)) drive_ = QStringLiteral("/");
    const bool changed = clean != directory_;
    directory_ = clean;
    lastOnDrive_[drive_] = clean;
    Fill();
    if (changed) emit directoryChanged(directory_);
}

void FolderList::SetDrive(const QString& root) {
    drive_ = QDir::cleanPath(root);
    const QString last = lastOnDrive_.value(drive_);
    SetDirectory(last.isEmpty() || !QDir(last).exists() ? drive_ : last);
}

void FolderList::Fill() {
    clear();
    // The chain from the drive's root down to the chosen folder.
    const QString below = directory_.mid(drive_.size());
    // With drive "/home" and folder "/home/a/b", "/a/b" splits into a and b at depths 1 and 2, and
    // the subfolders of b get depth 3.
    const QStringList names = below.split(u'/', Qt::SkipEmptyParts);
    QString path = drive_;
    AddEntry(path, drive_, 0, true);
    for (int depth = 0; depth < names.size(); ++depth) {
        path = path == QStringLiteral("/") ? u'/' + names[depth] : path + u'/' + names[depth];
        AddEntry(path, names[depth], depth + 1, true);
    }
    // Must come before the subfolders are added, while the last row is still the chosen folder.
    setCurrentRow(count() - 1);
    const QDir dir(directory_);
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders) {
        AddEntry(dir.filePath(name), name, static_cast<int>(names.size()) + 1, false);
    }
}

void FolderList::AddEntry(const QString& path, const QString& name, int depth, bool open) {
    auto* item = new QListWidgetItem(
        style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon),
        QString(depth * 2, u' ') + name, this);
    item->setData(PathRole, path);
    item->setSizeHint(QSize(0, kItemHeight));
}

}  // namespace pelorin
