#pragma once
// The outside program that keeps a live source's video: where it is found
// and the one argument vector it is given. Nothing of a title or of the
// tool's own settings reaches it; the address comes last, after "--", so
// that it cannot be read as an option.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

class IniFile;

// Setting [DOWNLOAD] Tool: a program name looked up on PATH, or an absolute
// path.
inline constexpr std::string_view kDownloadSection = "DOWNLOAD";
inline constexpr std::string_view kToolKey = "Tool";
inline constexpr std::string_view kDefaultTool = "yt-dlp";

// The format the tool picks: one file with both sound and picture, at most
// 720 lines high, MP4 when there is one.
inline constexpr std::string_view kToolFormat = "b[height<=720][ext=mp4]/b[height<=720]/b";

// The absolute path of the tool the settings name (FindProgram over
// `pathVariable`); empty when it cannot be found.
std::string FindDownloadTool(const IniFile& settings, const std::string& pathVariable);

// The value of variable `name` in `environment`; empty when it is not set.
std::string EnvironmentValue(const std::vector<std::string>& environment, std::string_view name);

// The watch page of video `id` (code page 1254) under `watchStart`, a
// source's watch start: the id goes percent-encoded in UTF-8, so that it
// stays one part of the address whatever it holds.
std::string WatchPageAddress(std::string_view watchStart, std::string_view id);

// Whether `address` (code page 1254) is an http or https address with a
// host and no blank or control byte.
bool WatchAddressAllowed(std::string_view address);

// The page the tool downloads a video from: the row's own watch address
// (`watch`, which a live row keeps, and so its favourite) when it is one
// WatchAddressAllowed allows, else WatchPageAddress(watchStart, id). A
// PeerTube video found through a search index lives on its own instance,
// which only the row's address names.
std::string ToolWatchAddress(std::string_view watchStart, std::string_view id,
                             std::string_view watch);

// The tool's argument vector, `toolPath` first, writing to the name pattern
// `output`, with `options` (what to keep: ChoiceOptions) or, when they are
// empty, the one-file format above; nothing when the address is not allowed.
// The address goes in UTF-8. The tool keeps its partial files, so that a
// later run in the same folder goes on where this one stopped.
std::optional<std::vector<std::string>> ToolArguments(const std::string& toolPath,
                                                      const std::string& output,
                                                      std::string_view watchAddress,
                                                      const std::vector<std::string>& options = {});

}  // namespace pelorin
