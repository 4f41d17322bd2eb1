#include "settings/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pelorin {
namespace {

constexpr mode_t kMode = 0644;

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

// Writes, then closes `fd` whatever happened; 0 or the first error number.
int WriteAndClose(int fd, std::string_view bytes) {
    int error = WriteAll(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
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

}  // namespace

bool MayReplace(const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    if ((st.st_mode & S_IWUSR) == 0) return false;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

std::optional<FileWriteFailure> WriteFileNoFollow(const std::filesystem::path& file,
                                                  std::string_view bytes) {
    using Step = FileWriteFailure::Step;
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
    if (const int fd = ::mkostemp(temp.data(), O_CLOEXEC); fd >= 0) {
        int error = ::fchmod(fd, kMode) != 0 ? errno : 0;
        const int written = WriteAndClose(fd, bytes);
        if (error == 0) error = written;
        if (error != 0) {
            ::unlink(temp.c_str());
            return FileWriteFailure{Step::kWrite, error};
        }
        if (::rename(temp.c_str(), file.c_str()) != 0) {
            error = errno;
            ::unlink(temp.c_str());
            return FileWriteFailure{Step::kCreate, error};
        }
        return std::nullopt;
    } else if (errno != EACCES && errno != EPERM && errno != EROFS) {
        return FileWriteFailure{Step::kCreate, errno};
    }
    // The folder takes no new file; an existing plain file may still be
    // writable. O_NOFOLLOW refuses a symbolic link at the path (ELOOP).
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kMode);
    if (fd < 0) return FileWriteFailure{Step::kCreate, errno};
    if (const int error = WriteAndClose(fd, bytes); error != 0) {
        return FileWriteFailure{Step::kWrite, error};
    }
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
    const std::filesystem::path dir = to.has_parent_path() ? to.parent_path() : ".";
    std::string temp = (dir / ("." + to.filename().string() + ".XXXXXX")).string();
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = CopyAll(in, out);
    ::close(in);
    if (error == 0 && ::fchmod(out, st.st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), to.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    ::unlink(from.c_str());
    return 0;
}

}  // namespace pelorin
