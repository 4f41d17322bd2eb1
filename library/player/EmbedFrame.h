#pragma once
// A site's embedded player, when it plays on its page, is shown inside a
// small page of the program's own whose address is an https origin (setting
// [PLAYER] EmbedOrigin): the site then sees that origin as the referrer, as
// it sees the page of any web site that embeds it, instead of a request from
// nowhere, which embedded players refuse more and more.
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

class IniFile;

// [PLAYER] EmbedOrigin when it is an https address with a host, else the
// settings table's default for it. Nothing is written back.
std::string ReadEmbedOrigin(const IniFile& settings);

// The origin to frame `address` (code page 1254) in when it is the embed
// address of a source with an embed player (EmbedPlayerAddress); nothing for
// any other address, which loads as it is.
std::optional<std::string> EmbedFrameOrigin(const IniFile& settings, std::string_view address);

// The framing page (UTF-8): the player fills it, may go full screen and play
// on its own, and the page tells the origin alone, even to an http player.
std::string EmbedFramePage(std::string_view address);

}  // namespace pelorin
