#pragma once
// The file name a video's title gives when the video is kept: a name that
// stays inside the chosen folder, is neither hidden nor taken for an option
// by a program it is handed to, and fits the file system's limit.
#include <filesystem>
#include <string>
#include <string_view>

namespace pelorin {

// At most this many characters of the title go into the name.
inline constexpr std::size_t kTitleNameLimit = 120;

// `title` (code page 1254) as a file name ending in ".mp4": "/", "\" and
// control characters become "_", '"' becomes "'", blanks at either end go, at most
// kTitleNameLimit characters are kept, a leading run of "." and "-" becomes
// "_" each, and a name left empty is "video". Turkish letters stay.
std::string SafeVideoFileName(std::string_view title);

// `folder` / SafeVideoFileName(title), the name in the file system's UTF-8.
std::filesystem::path VideoFilePath(const std::filesystem::path& folder, std::string_view title);

// `path` itself when nothing has that name, else the first free "name (2).ext", "name (3).ext"
// ... in its folder.
std::filesystem::path FreeFileName(const std::filesystem::path& path);

}  // namespace pelorin
