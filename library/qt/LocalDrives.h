#pragma once
// The "drives" of the local FLV player on Linux: the roots of the mounted
// file systems that hold files (not the kernel's pseudo file systems, nor
// files mounted into a container), and the user's home folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pelorin {

bool IsPseudoFileSystem(const QByteArray& type, const QString& rootPath);

// Sorted root folders, the home folder last unless it is a root itself.
QStringList LocalDrives();

// The drive of `folder`: the longest of `drives` that contains it; empty
// when none does.
QString DriveOf(const QString& folder, const QStringList& drives);

}  // namespace pelorin
