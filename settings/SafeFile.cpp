#include "settings/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pelorin {
namespace {

using Step = FileWriteFailure::Step;

// 0 when all bytes went out, else the error number.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Copies what `in` holds to `out`; 0 or the first error number.
int CopyAll(int in, int out) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (const int error = WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(n))))
            return error;
    }
}

// The flush rule. A kept file (the settings, the favourites database, a
// download, the defaults copied on first start) is flushed with fsync before
// it takes the target's name, and its folder after: a file system may write
// the rename to disk before the data it names, and a crash in between would
// leave the name on an empty or partial file, the very loss the temporary
// file is there to prevent; the folder's flush makes the new name itself
// outlive a crash. A scratch file (the capture's picture, the player's page)
// is rewritten for every use and never read again after a restart, so a
// crash costs nothing, and it is not flushed: a flush for every picture
// would stall the capture on a busy disk.
int FlushFile(int fd, Keeping keeping) {
    return keeping == Keeping::kKept && ::fsync(fd) != 0 ? errno : 0;
}

void FlushFolder(const std::filesystem::path& dir, Keeping keeping) {
    if (keeping != Keeping::kKept) return;
    // The file stands whole either way; a failure here only means the
    // rename may not outlive a crash.
    if (const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives the finished `temp` the name `target`; 0 or the error number. The
// temporary name is gone afterwards either way.
int Place(const std::string& temp, const std::filesystem::path& target, Placing placing) {
    const int placed = placing == Placing::kReplace ? ::rename(temp.c_str(), target.c_str())
                                                    : ::link(temp.c_str(), target.c_str());
    const int error = placed != 0 ? errno : 0;
    if (placed != 0 || placing == Placing::kIfMissing) ::unlink(temp.c_str());
    return error;
}

// Whether `error` from making a file says the folder takes no new file.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

bool MayWrite(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) == 0) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool MayReplace(const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    // A rename would put a plain file in place of a device, a pipe or a
    // folder: settings named "/dev/null", run as root, took the device away.
    return S_ISREG(st.st_mode) && MayWrite(target);
}

std::optional<FileWriteFailure> WriteSafely(const std::filesystem::path& target,
                                            const SafeWrite& how, const FillFile& fill) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return FileWriteFailure{Step::kCreate, errno};
    int error = ::fchmod(fd, how.mode) != 0 ? errno : 0;
    if (error == 0) error = fill(fd, temp);
    if (error == 0) error = FlushFile(fd, how.keeping);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return FileWriteFailure{Step::kWrite, error};
    }
    if (const int placeError = Place(temp, target, how.placing); placeError != 0) {
        return FileWriteFailure{Step::kPlace, placeError};
    }
    FlushFolder(dir, how.keeping);
    return std::nullopt;
}

std::optional<FileWriteFailure> WriteSafely(const std::filesystem::path& target,
                                            std::string_view bytes, const SafeWrite& how) {
    return WriteSafely(
        target, how, [bytes](int fd, const std::filesystem::path&) { return WriteAll(fd, bytes); });
}

std::optional<FileWriteFailure> WriteFileNoFollow(const std::filesystem::path& file,
                                                  std::string_view bytes) {
    const SafeWrite scratch{0644, Placing::kReplace, Keeping::kScratch};
    const std::optional<FileWriteFailure> failure = WriteSafely(file, bytes, scratch);
    if (!failure || failure->step != Step::kCreate || !FolderRefuses(failure->error)) {
        return failure;
    }
    // The folder takes no new file; an existing plain file may still be
    // writable. O_NOFOLLOW refuses a symbolic link at the path (ELOOP).
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, scratch.mode);
    if (fd < 0) return FileWriteFailure{Step::kCreate, errno};
    int error = WriteAll(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return FileWriteFailure{Step::kWrite, error};
    return std::nullopt;
}

int MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    if (errno != EXDEV) return errno;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    const SafeWrite copy{static_cast<mode_t>(st.st_mode & 07777), Placing::kReplace,
                         Keeping::kKept};
    const std::optional<FileWriteFailure> failure = WriteSafely(
        to, copy, [in](int out, const std::filesystem::path&) { return CopyAll(in, out); });
    ::close(in);
    if (failure) return failure->error;
    ::unlink(from.c_str());
    return 0;
}

}  // namespace pelorin
