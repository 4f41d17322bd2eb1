#pragma once
// The address of the maker's player page for one video.
#include <string>
#include <string_view>

namespace pelorin {

class IniFile;

// Percent-encodes the UTF-8 form of a code page 1254 text: A-Z a-z 0-9 - _ .
// ~ stay, every other byte becomes %XX (upper-case hex).
std::string PercentEncodeUtf8(std::string_view cp1254);

// playerPageUrl + "?ID=" + id + "&SOURCE=" + source + "&CAPTION=" + title,
// each of the three values percent-encoded, so that a title holding "&", "#"
// or blanks reaches the page whole. All text is code page 1254.
std::string PlayerAddress(std::string_view playerPageUrl, std::string_view id,
                          std::string_view source, std::string_view title);

// A player of a source's own: the embed address, then the id
// (percent-encoded) and "?autoplay=1".
std::string EmbedPlayerAddress(std::string_view embed, std::string_view id);

// What the link under a player opens for the address the player shows: an
// embed player's address (EmbedPlayerAddress with `embed`, the id plain)
// opens `watch` + the id; any other address is opened as it is.
std::string WatchAddress(std::string_view shown, std::string_view embed, std::string_view watch);

// The two rules above for every source of the table, with the embed and
// watch starts the settings give: the address that plays a video of
// `source` (the maker's player page for a source without an embed player,
// or one the table does not know), and the page the link under the player
// opens.
// `watch` is the row's own watch page, when it keeps one: a source whose
// videos live on many hosts plays from the host it names.
std::string VideoPlayerAddress(const IniFile& settings, std::string_view playerPageUrl,
                               std::string_view id, std::string_view source, std::string_view title,
                               std::string_view watch = {});
std::string WatchAddress(std::string_view shown, const IniFile& settings);

}  // namespace pelorin
