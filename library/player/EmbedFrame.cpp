/*
 * Decides whether an address is shown inside a framing page, and builds that page.
 * EmbedFrameOrigin matches the address against the embed prefixes of the sources and, on a match,
 * answers with the origin from ReadEmbedOrigin; EmbedFramePage then wraps the address in an
 * iframe.
 */
#include "library/player/EmbedFrame.h"

#include "search/Sources.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "settings/net/RemoteAddress.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace pelorin {

std::string ReadEmbedOrigin(const IniFile& settings) {
    const std::string value(TrimControls(settings.Lookup("PLAYER", "EmbedOrigin")));
    // All three tests must hold; a value with a space inside falls back to the default too.
    if (StartsWithNoCase(value, "https://") && IsWebAddress(value) &&
        value.find(' ') == std::string::npos)
        return value;
    return std::string(SettingRow("PLAYER", "EmbedOrigin").fallback);
}

std::optional<std::string> EmbedFrameOrigin(const IniFile& settings, std::string_view address) {
    for (const Source& source : Sources()) {
        if (!source.player) continue;
        const std::string embed = source.player->embed(settings);
        // An empty prefix would match every address, so it is ruled out first. The address must
        // also be longer than the prefix, since the prefix alone names no video.
        if (!embed.empty() && address.starts_with(embed) && address.size() > embed.size())
            return ReadEmbedOrigin(settings);
    }
    return std::nullopt;
}

std::string EmbedFramePage(std::string_view address) {
    // "origin": the referrer is the origin alone, sent to https and http
    // players alike (a stricter policy would send nothing from an https page
    // to an http one).
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"referrer\" content=\"origin\">"
           "<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}"
           "iframe{border:0;width:100%;height:100%;display:block}</style></head>"
           "<body><iframe src=\"" +
           HtmlEscape(codec::Utf8FromCp1254(address)) +
           "\" referrerpolicy=\"origin\" allow=\"autoplay; fullscreen; encrypted-media; "
           "picture-in-picture\" allowfullscreen></iframe></body></html>\n";
}

}  // namespace pelorin
