/*
 * Builds the address that plays one video, and turns such an address back into the page its link
 * opens. VideoPlayerAddress picks the source's embed player, or else the maker's page with three
 * query values. The settings form of WatchAddress goes the other way, trying the table's sources
 * on the address shown. Both directions depend on the same tail, "?autoplay=1", which
 * EmbedPlayerAddress writes and the three-part WatchAddress strips.
 */
#include "library/PlayerAddress.h"

#include <algorithm>

#include "search/Sources.h"
#include "settings/Codec.h"
#include "settings/Text.h"

namespace pelorin {
std::string PercentEncodeUtf8(std::string_view cp1254) {
    return PercentEncodeComponent(codec::Utf8FromCp1254(cp1254));
}

std::string PlayerAddress(std::string_view playerPageUrl, std::string_view id,
                          std::string_view source, std::string_view title) {
    return std::string(playerPageUrl) + "?ID=" + PercentEncodeUtf8(id) +
           "&SOURCE=" + PercentEncodeUtf8(source) + "&CAPTION=" + PercentEncodeUtf8(title);
}

std::string EmbedPlayerAddress(std::string_view embed, std::string_view id) {
    return std::string(embed) + PercentEncodeUtf8(id) + "?autoplay=1";
}

// With embed "E/" and shown "E/abc?autoplay=1", 16 characters less 2 and 11 leave the 3 of "abc",
// so the result is `watch` + "abc".
std::string WatchAddress(std::string_view shown, std::string_view embed, std::string_view watch) {
    constexpr std::string_view kTail = "?autoplay=1";
    if (embed.empty() || !shown.starts_with(embed) || !shown.ends_with(kTail)) {
        return std::string(shown);
    }
    const std::string_view id =
        shown.substr(embed.size(), shown.size() - embed.size() - kTail.size());
    // The id goes into the watch address unencoded, so one with a "%" or a "/" leaves the shown
    // address as it is.
    const bool plain = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
    if (!plain) return std::string(shown);
    return std::string(watch) + std::string(id);
}

std::string VideoPlayerAddress(const IniFile& settings, std::string_view playerPageUrl,
                               std::string_view id, std::string_view source, std::string_view title,
                               std::string_view watch) {
    const Source* entry = FindSource(source);
    if (entry && entry->player) {
        // The row's own host comes first; an empty answer from ownEmbed falls back to the embed
        // start in the settings.
        if (entry->player->ownEmbed && !watch.empty()) {
            const std::string own = entry->player->ownEmbed(watch, id);
            if (!own.empty()) return EmbedPlayerAddress(own, id);
        }
        return EmbedPlayerAddress(entry->player->embed(settings), id);
    }
    return PlayerAddress(playerPageUrl, id, source, title);
}

std::string WatchAddress(std::string_view shown, const IniFile& settings) {
    for (const Source& source : Sources()) {
        if (!source.player) continue;
        std::string opened =
            WatchAddress(shown, source.player->embed(settings), source.player->watch(settings));
        // An unchanged address means that this source's embed player did not make it, so the
        // search goes on; the first source that changes it wins.
        if (opened != shown) return opened;
    }
    // A player of a host of the row's own (a PeerTube instance).
    for (const Source& source : Sources()) {
        if (!source.player || !source.player->ownWatch) continue;
        std::string opened = source.player->ownWatch(shown);
        if (!opened.empty()) return opened;
    }
    return std::string(shown);
}

}  // namespace pelorin
