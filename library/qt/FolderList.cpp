#include "library/qt/FolderList.h"

#include <QDir>
#include <QStyle>
#include <algorithm>
#include <filesystem>

namespace pelorin {
namespace {

constexpr int kItemHeight = 16;

bool Within(const QString& root, const QString& folder) {
    if (root == QStringLiteral("/")) return folder.startsWith(u'/');
    return folder == root || folder.startsWith(root + u'/');
}

// The folder's subfolders that are not hidden, by name, letter case aside. The entries' types
// come with the listing: a folder that holds 100,000 files is gone through
// in a few milliseconds, without a look at each file.
QStringList Subfolders(const QString& folder) {
    QStringList names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.toStdString(), ec), end; !ec && it != end;
         it.increment(ec)) {
        // Hidden folders ("." first) are left out, as before.
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!name.starts_with('.') && it->is_directory(typeError)) {
            names << QString::fromStdString(name);
        }
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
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
    const QStringList names = below.split(u'/', Qt::SkipEmptyParts);
    QString path = drive_;
    AddEntry(path, drive_, 0, true);
    for (int depth = 0; depth < names.size(); ++depth) {
        path = path == QStringLiteral("/") ? u'/' + names[depth] : path + u'/' + names[depth];
        AddEntry(path, names[depth], depth + 1, true);
    }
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
