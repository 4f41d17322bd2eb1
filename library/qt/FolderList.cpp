/*
 * Shows a drive's folders as one flat, indented list: the chain from the drive's root to the
 * chosen folder, then that folder's subfolders. Activating an entry or calling SetDrive leads to
 * SetDirectory, which cleans the path, settles which drive it belongs to, remembers it for that
 * drive, refills the list and then reports a change. Each entry carries its full path in PathRole,
 * as its text holds only an indented name.
 */
#include "library/qt/FolderList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStyle>
#include <algorithm>

namespace pelorin {
namespace {

constexpr int kItemHeight = 16;

// The added slash keeps a mere common beginning from matching: "/mnt/usb2" is not within
// "/mnt/usb", while "/mnt/usb/a" is.
bool Within(const QString& root, const QString& folder) {
    if (root == QStringLiteral("/")) return folder.startsWith(u'/');
    return folder == root || folder.startsWith(root + u'/');
}

// The folder's subfolders that are not hidden, by name, letter case aside.
// The entries' types come with the listing (a link or an unknown type is
// looked at): a folder that holds 100,000 files is gone through in a few
// milliseconds, without a look at each file.
QStringList Subfolders(const QString& folder) {
    QStringList names;
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;  // hidden, "." and ".." too
        bool isFolder = entry->d_type == DT_DIR;
        // Flags of 0 make fstatat follow links, so a link to a folder is listed as one and a
        // broken link is left out.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder =
                ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder) names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case still get a fixed order.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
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
    // A folder outside the current drive moves the list to "/", which holds every absolute path;
    // Fill relies on the folder lying below `drive_`.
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
    // The remembered folder may have been deleted since; the root is shown then.
    SetDirectory(last.isEmpty() || !QDir(last).exists() ? drive_ : last);
}

void FolderList::Fill() {
    clear();
    // The chain from the drive's root down to the chosen folder.
    const QString below = directory_.mid(drive_.size());
    // With drive "/mnt/usb" and folder "/mnt/usb/a/b", `below` is "/a/b" and the entries are the
    // root at depth 0, "a" at 1 and "b" at 2.
    const QStringList names = below.split(u'/', Qt::SkipEmptyParts);
    QString path = drive_;
    AddEntry(path, drive_, 0, true);
    for (int depth = 0; depth < names.size(); ++depth) {
        path = path == QStringLiteral("/") ? u'/' + names[depth] : path + u'/' + names[depth];
        AddEntry(path, names[depth], depth + 1, true);
    }
    // Done before the subfolders are added, while the last row is still the chosen folder.
    setCurrentRow(count() - 1);
    const QDir dir(directory_);
    for (const QString& name : Subfolders(directory_)) {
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
