#pragma once
// Writing a file so that no reader, crash or full disk ever finds half of it
// under its name: the bytes go to a temporary file in the target's folder,
// which then takes the target's name whole. Every file the program writes
// goes through WriteSafely, and every "may this be written" question through
// MayWrite.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace pelorin {

// Why a write failed: the step and the system's error number.
struct FileWriteFailure {
    enum class Step {
        kCreate,  // no file could be made (or opened) at the place
        kWrite,   // the bytes did not all go out
        kPlace,   // the finished file could not take the target's name
    } step;
    int error;
};

// Whether the user may write to the file or folder that exists at `path`:
// its owner's write bit is set and the system's access rules allow writing.
// Without the bit it counts as read-only even for root, who passes every
// access check: its owner marked it so, and writing behind that mark is what
// must not happen. False for a missing path.
bool MayWrite(const std::filesystem::path& path);

// Whether the file at `target` may be replaced: a plain file (or a link to
// one) that MayWrite allows, or missing (it may be made). A rename would
// replace any file in a writable folder, so the file's own permission has
// to be asked before a write, and anything but a plain file stays.
bool MayReplace(const std::filesystem::path& target);

// How the finished temporary file takes the target's name.
enum class Placing {
    // Renamed over the target: readers see the old file or the new one,
    // whole; a symbolic link at the target is itself replaced, not followed.
    kReplace,
    // Linked to the target's name, which fails (kPlace, EEXIST) when a file
    // is there, even one another process made meanwhile.
    kIfMissing,
};

// Whether the file has to survive a crash; see the flush rule in SafeFile.cpp.
enum class Keeping { kKept, kScratch };

struct SafeWrite {
    mode_t mode = 0644;  // set exactly, whatever the umask
    Placing placing = Placing::kReplace;
    Keeping keeping = Keeping::kKept;
};

// Fills the temporary file through its descriptor, or through its path for a
// writer that opens files by name (SQLite); 0 or an error number.
using FillFile = std::function<int(int fd, const std::filesystem::path& temp)>;

// Makes a temporary file beside `target` with `how.mode`, fills it, and
// places it as `how` says. Nothing on success; otherwise the step that
// failed and why, with the target as it was and no temporary file left.
std::optional<FileWriteFailure> WriteSafely(const std::filesystem::path& target,
                                            const SafeWrite& how, const FillFile& fill);
std::optional<FileWriteFailure> WriteSafely(const std::filesystem::path& target,
                                            std::string_view bytes, const SafeWrite& how);

// A scratch file in a folder that others may be able to plant files in, such
// as the program's folder: WriteSafely (mode 0644, replacing), so a symbolic
// link found at the path is replaced and the write cannot reach the file it
// points to. When no temporary file can be made there (a folder the user may
// not write in), the file is rewritten in place, opened so that a link at
// the path is refused rather than followed.
std::optional<FileWriteFailure> WriteFileNoFollow(const std::filesystem::path& file,
                                                  std::string_view bytes);

// Moves the finished file `from` to `to`, replacing a file there only once
// the new one stands whole beside it. Within one file system that is a
// rename; across file systems the bytes are copied with WriteSafely (keeping
// `from`'s mode), and `from` is removed last. 0 on success; otherwise the
// error number, with `to` as it was, `from` kept and no temporary file left.
int MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pelorin
