#pragma once
// The local FLV player: a three-line HTML page that embeds the flash player
// "tarvesk.swf" with the chosen file's path, and the list of video files.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

// Makes a path safe inside the page while the player still gets it whole.
// First the characters that would end or split the query ("&", "#", "%", '"'
// and blanks or other control bytes) become %XX of their byte; then the rest
// of the markup characters ("&", "<", ">", '"') are HTML-escaped. The browser
// undoes the HTML escapes when it reads the attribute, and the player
// percent-decodes the "file" parameter, so it receives the original bytes.
std::string FlvPathForPage(std::string_view path);

// The page for `path` (code page 1254): three lines joined by CR LF, no line
// break after the last. An empty path gives empty "file" parameters.
std::string FlvPageText(std::string_view path);

// Creates or replaces `file` with `content` as is; a symbolic link at `file`
// is replaced, not followed (see WriteFileNoFollow). Throws PelorinError
// "Cannot create file \"PATH\". <reason>" (or "Cannot write file ...").
void WriteFlvPage(const std::filesystem::path& file, std::string_view content);

// Whether `name` ends in one of the extensions of video files the player
// lists (".flv", ".mp4", ".mkv", ".webm" and the other common ones), in any
// letter case.
bool IsVideoFileName(std::string_view name);

// Names of the plain files in `folder` that IsVideoFileName takes, as the
// file system spells them (UTF-8 here), sorted by byte value. Empty when the
// folder cannot be read.
std::vector<std::string> ListVideoFiles(const std::filesystem::path& folder);

}  // namespace pelorin
