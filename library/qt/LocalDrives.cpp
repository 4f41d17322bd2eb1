/*
 * Builds the list of places offered as drives by filtering the mounted volumes, first by file
 * system type and mount point, then by whether the root is a folder. DriveOf works the other way,
 * from a folder back to the entry of such a list that holds it.
 */
#include "library/qt/LocalDrives.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <array>

namespace pelorin {
namespace {

constexpr std::array<const char*, 22> kPseudoTypes = {
    "proc",     "sysfs",    "devtmpfs",   "devpts",    "tmpfs",   "ramfs",
    "cgroup",   "cgroup2",  "securityfs", "pstore",    "debugfs", "tracefs",
    "configfs", "fusectl",  "mqueue",     "hugetlbfs", "bpf",     "binfmt_misc",
    "autofs",   "efivarfs", "rpc_pipefs", "nsfs"};

constexpr std::array<const char*, 5> kSystemFolders = {"/proc", "/sys", "/dev", "/run", "/snap"};

bool Contains(const QString& folder, const QString& inner) {
    if (folder == QStringLiteral("/")) return inner.startsWith(u'/');
    return inner == folder || inner.startsWith(folder + u'/');
}

}  // namespace

bool IsPseudoFileSystem(const QByteArray& type, const QString& rootPath) {
    for (const char* pseudo : kPseudoTypes) {
        // QByteArray compares by content here, not by pointer, and the case must match.
        if (type == pseudo) return true;
    }
    // Catches mounts whose type looks ordinary but which sit at or below a system folder.
    for (const char* system : kSystemFolders) {
        if (Contains(QString::fromLatin1(system), rootPath)) return true;
    }
    return false;
}

QStringList LocalDrives() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        if (IsPseudoFileSystem(volume.fileSystemType(), volume.rootPath())) continue;
        if (!QFileInfo(volume.rootPath()).isDir()) continue;
        roots << volume.rootPath();
    }
    // File systems mounted over one another on the same folder report the same root twice.
    roots.removeDuplicates();
    roots.sort();
    const QString home = QDir::homePath();
    if (!roots.contains(home)) roots << home;
    return roots;
}

QString DriveOf(const QString& folder, const QStringList& drives) {
    QString best;
    for (const QString& drive : drives) {
        // For "/home/ann/x" with drives "/" and "/home", both contain it and the longer "/home"
        // wins.
        if (Contains(drive, folder) && drive.size() > best.size()) best = drive;
    }
    return best;
}

}  // namespace pelorin
