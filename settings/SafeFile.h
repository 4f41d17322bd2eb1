#pragma once
// Writing a scratch file in a folder that others may be able to plant files
// in, such as the program's folder: a symbolic link found at the path is
// replaced, never followed, so the write cannot reach the file it points to.
#include <filesystem>
#include <optional>
#include <string_view>

namespace pelorin {

// Why a write failed: the step and the system's error number.
struct FileWriteFailure {
    enum class Step { kCreate, kWrite } step;
    int error;
};

// Whether the user may change the file that exists at `target` (a missing
// file may be made). A rename would replace any file in a writable folder,
// so the file's own permission is checked first. A file without the owner's
// write bit counts as read-only even for root, who passes every access check:
// its owner marked it so, and replacing it behind that mark is what must not
// happen. For anyone else the system's access rules decide.
bool MayReplace(const std::filesystem::path& target);

// Puts `bytes` at `file` (mode 0644), replacing whatever is there. The bytes
// go to a temporary file in the same folder that is then renamed over the
// path: a rename replaces a symbolic link itself, not its target, and a
// reader never sees half a file. When no temporary file can be made there (a
// folder the user may not write in), the file is rewritten in place, opened
// so that a symbolic link at the path is refused rather than followed.
// Nothing on success; otherwise the step that failed and why, with no
// temporary file left behind.
std::optional<FileWriteFailure> WriteFileNoFollow(const std::filesystem::path& file,
                                                  std::string_view bytes);

// Moves the finished file `from` to `to`, replacing a file there only once
// the new one stands whole beside it. Within one file system that is a
// rename; across file systems the bytes are copied into a temporary file in
// `to`'s folder, which is then renamed over `to`, and `from` is removed last.
// 0 on success; otherwise the error number, with `to` as it was, `from`
// kept and no temporary file left behind.
int MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pelorin
