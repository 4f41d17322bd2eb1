/*
 * Checks how a video's id, source and caption become the address that plays it, and how that
 * address is turned back into the page its link opens. The first tests pass the address starts in
 * directly, while the later ones go through an IniFile in a temporary folder, either holding known
 * bytes or never created, and then confirm that looking up settings left the disk as it was. The
 * last test decodes a built address with its own small query reader, so the encoding is checked
 * against an independent reading and not only against fixed strings.
 */
#include "library/PlayerAddress.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using codec::T;

// Yields raw bytes, not characters: "%C5%9F" becomes the two bytes that together are one UTF-8
// letter, so charset conversion has to wait until the whole value is decoded.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign counts as an escape only with two characters after it; in "5%2" the sign
        // is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            // std::stoi throws when no hex digit comes first, so a badly escaped value ends the
            // test with an exception instead of passing unnoticed.
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// How the player page reads its query: split at "&", then at the first "=",
// then percent-decode the UTF-8 value.
std::map<std::string, std::string> QueryOf(const std::string& address) {
    std::map<std::string, std::string> values;
    // The views point into the caller's string, which outlives the loop. Without a "?" find gives
    // npos, and adding 1 wraps to 0, so the whole text is read as the query.
    std::string_view rest = std::string_view(address).substr(address.find('?') + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto pair = rest.substr(0, amp);
        const auto eq = pair.find('=');
        // A repeated name overwrites the earlier value, so the map's size counts distinct names.
        values[std::string(pair.substr(0, eq))] =
            codec::Cp1254FromUtf8(PercentDecode(pair.substr(eq + 1)));
        // After a trailing "&" the substr starts exactly at the end, which is allowed and gives an
        // empty view that stops the loop.
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return values;
}

TEST(PlayerAddress, EncodesEachValueAsUtf8) {
    // The caption comes in as Windows-1254, where "ş" is the single byte FE, but must leave as its
    // UTF-8 bytes C5 9F. The id shows that "-", "_", "." and "~" stay unescaped.
    EXPECT_EQ(PlayerAddress("http://h/p.asp", "ab-C_1.~", "Youtube", T("Tom & Jerry #1 şık")),
              "http://h/p.asp?ID=ab-C_1.~&SOURCE=Youtube&CAPTION="
              "Tom%20%26%20Jerry%20%231%20%C5%9F%C4%B1k");
    // Empty values keep their names, so the page still finds three parameters.
    EXPECT_EQ(PlayerAddress("http://h/p.asp", "", "", ""), "http://h/p.asp?ID=&SOURCE=&CAPTION=");
}

TEST(PlayerAddress, LiveVideosPlayFromTheEmbedAddress) {
    EXPECT_EQ(EmbedPlayerAddress("https://www.youtube-nocookie.com/embed/", "dQw4w9WgXcQ"),
              "https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ?autoplay=1");
    // The id's own "?", "&" and "#" must be escaped, or they would start a query or fragment early
    // and "autoplay=1" would no longer be the whole query.
    EXPECT_EQ(EmbedPlayerAddress("http://h/embed/", "a?b&c#d"),
              "http://h/embed/a%3Fb%26c%23d?autoplay=1");
}

TEST(PlayerAddress, TheLinkUnderALiveVideoOpensItsOwnPage) {
    const std::string embed = "https://www.youtube-nocookie.com/embed/";
    const std::string watch = "https://www.youtube.com/watch?v=";
    const std::pair<std::string, std::string> cases[] = {
        {embed + "dQw4w9WgXcQ?autoplay=1", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
        // Other players' addresses, and anything not made from an id, as shown.
        {"http://h/Pelorin/player.asp?ID=x&SOURCE=Youtube",
         "http://h/Pelorin/player.asp?ID=x&SOURCE=Youtube"},
        {embed + "?autoplay=1", embed + "?autoplay=1"},
        {embed + "a%3Fb?autoplay=1", embed + "a%3Fb?autoplay=1"},
        {embed + "abc", embed + "abc"},
    };
    for (const auto& [shown, opened] : cases)
        EXPECT_EQ(WatchAddress(shown, embed, watch), opened) << shown;
    // Every string starts with an empty prefix, so an empty embed address has to be treated as
    // matching nothing.
    EXPECT_EQ(WatchAddress(embed + "abc?autoplay=1", "", watch), embed + "abc?autoplay=1");
}

// Through the sources' table: the source of a video chooses its player, and
// the address shown chooses the watch page, with the embed address the
// settings give (their default when they give none).
TEST(PlayerAddress, EachSourcePlaysAndLinksByItsOwnRule) {
    test::TempFolder folder;
    const IniFile mine(folder / "mine.Ini");
    // The bytes are written after the IniFile is made, so the expected values depend on settings
    // being read when asked for, not at construction.
    test::WriteFileBytes(mine.Path(), "[YOUTUBEAPI]\r\nEmbed=http://h:1/e/\r\n");
    const IniFile none(folder / "none.Ini");
    const std::string page = "http://m/Pelorin/player.asp";
    const struct {
        // Held by reference, so the IniFile objects must outlive the table.
        const IniFile& settings;
        std::string source, played;
    } plays[] = {
        {mine, "Youtube", page + "?ID=v1&SOURCE=Youtube&CAPTION=t"},
        {mine, "Google", page + "?ID=v1&SOURCE=Google&CAPTION=t"},
        {mine, "Milliyet", page + "?ID=v1&SOURCE=Milliyet&CAPTION=t"},
        {mine, "youtubelive", page + "?ID=v1&SOURCE=youtubelive&CAPTION=t"},  // names are exact
        {mine, "YoutubeLive", "http://h:1/e/v1?autoplay=1"},
        {none, "YoutubeLive", "https://www.youtube-nocookie.com/embed/v1?autoplay=1"},
    };
    for (const auto& c : plays) {
        SCOPED_TRACE(c.source);
        const std::string played = VideoPlayerAddress(c.settings, page, "v1", c.source, "t");
        EXPECT_EQ(played, c.played);
        // An address that doesn't begin with the player page came from the embed rule and must map
        // to a watch page; the others must come back unchanged.
        const bool embedded = !played.starts_with(page);
        EXPECT_EQ(WatchAddress(played, c.settings),
                  embedded ? "https://www.youtube.com/watch?v=v1" : played);
    }
    EXPECT_EQ(WatchAddress("https://www.youtube-nocookie.com/embed/v1?autoplay=1", mine),
              "https://www.youtube-nocookie.com/embed/v1?autoplay=1")
        << "only the embed address the settings give";
    // Comparing whole bytes, line ends included, would also catch a rewrite that kept the same
    // values.
    EXPECT_EQ(test::ReadFileBytes(mine.Path()), "[YOUTUBEAPI]\r\nEmbed=http://h:1/e/\r\n");
    EXPECT_FALSE(std::filesystem::exists(none.Path())) << "nothing is written";
}

// Dailymotion plays from its Embed start and links to its Watch start, as
// the settings give them (their defaults when they give none, or give
// something that is no web address); neither is written.
TEST(PlayerAddress, DailymotionPlaysAndLinksFromItsSettings) {
    test::TempFolder folder;
    const std::string text =
        "[DAILYMOTION]\r\nEmbed=http://h:1/embed/video/\r\nWatch=http://h:1/video/\r\n";
    const IniFile mine(folder / "mine.Ini");
    test::WriteFileBytes(mine.Path(), text);
    const IniFile odd(folder / "odd.Ini");
    // Both values are present but neither is http or https, so this file must give the same
    // addresses as the one that doesn't exist.
    test::WriteFileBytes(odd.Path(), "[DAILYMOTION]\r\nEmbed=file:///e/\r\nWatch=javascript:x\r\n");
    const IniFile none(folder / "none.Ini");
    const std::string page = "http://m/Pelorin/player.asp";
    const struct {
        const IniFile& settings;
        std::string played, watch;
    } cases[] = {
        {mine, "http://h:1/embed/video/x8a?autoplay=1", "http://h:1/video/x8a"},
        {odd, "https://www.dailymotion.com/embed/video/x8a?autoplay=1",
         "https://www.dailymotion.com/video/x8a"},
        {none, "https://www.dailymotion.com/embed/video/x8a?autoplay=1",
         "https://www.dailymotion.com/video/x8a"},
    };
    for (const auto& c : cases) {
        // Two of the rows expect identical addresses, so the file name is what tells their
        // failures apart.
        SCOPED_TRACE(c.settings.Path().filename().string());
        const std::string played = VideoPlayerAddress(c.settings, page, "x8a", "Dailymotion", "t");
        EXPECT_EQ(played, c.played);
        // The played address goes back through the same settings: "/embed/video/x8a?autoplay=1"
        // loses its start and its query, and the id "x8a" is put after the Watch start.
        EXPECT_EQ(WatchAddress(played, c.settings), c.watch);
    }
    EXPECT_EQ(test::ReadFileBytes(mine.Path()), text);
    EXPECT_FALSE(std::filesystem::exists(none.Path())) << "nothing is written";
}

// PeerTube and the Internet Archive play from their Host's player; a
// PeerTube row found through a search index plays on the instance its own
// watch page names, and only an address of that form counts.
TEST(PlayerAddress, TheKeylessSourcesPlayFromTheirHosts) {
    test::TempFolder folder;
    const IniFile none(folder / "none.Ini");
    const std::string page = "http://m/Pelorin/player.asp";
    // A watch page counts only when it is https, or http on the loopback address, with "/w/"
    // straight after the host and the same id as the row. Its host then replaces the default:
    // "/w/kk9" becomes "/videos/embed/kk9" on that host.
    const struct {
        std::string source, id, watch, played;
    } cases[] = {
        {"PeerTube", "kk9", "", "https://sepiasearch.org/videos/embed/kk9?autoplay=1"},
        {"PeerTube", "kk9", "https://tube.example/w/kk9",
         "https://tube.example/videos/embed/kk9?autoplay=1"},
        {"PeerTube", "kk9", "http://127.0.0.1:9/w/kk9",
         "http://127.0.0.1:9/videos/embed/kk9?autoplay=1"},
        {"PeerTube", "kk9", "http://tube.example/w/kk9",
         "https://sepiasearch.org/videos/embed/kk9?autoplay=1"},  // http elsewhere: not used
        {"PeerTube", "kk9", "https://tube.example/w/other",
         "https://sepiasearch.org/videos/embed/kk9?autoplay=1"},
        {"PeerTube", "kk9", "https://tube.example/a/b/w/kk9",
         "https://sepiasearch.org/videos/embed/kk9?autoplay=1"},  // no plain host
        {"Archive", "film_1", "https://other.example/details/film_1",
         "https://archive.org/embed/film_1?autoplay=1"},  // the archive has one host
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watch);
        EXPECT_EQ(VideoPlayerAddress(none, page, c.id, c.source, "t", c.watch), c.played);
    }
    EXPECT_EQ(WatchAddress("https://archive.org/embed/film_1?autoplay=1", none),
              "https://archive.org/details/film_1");
    // The link under the player opens the instance's own watch page.
    const struct {
        // These settings name no instance, so the embed address is recognised by its shape alone.
        // An escaped id, plain http on another host or an extra path part leaves it as shown.
        std::string shown, opened;
    } links[] = {
        {"https://tube.example/videos/embed/kk9?autoplay=1", "https://tube.example/w/kk9"},
        {"https://sepiasearch.org/videos/embed/kk9?autoplay=1", "https://sepiasearch.org/w/kk9"},
        {"https://tube.example/videos/embed/k%20k?autoplay=1",
         "https://tube.example/videos/embed/k%20k?autoplay=1"},
        {"http://tube.example/videos/embed/kk9?autoplay=1",
         "http://tube.example/videos/embed/kk9?autoplay=1"},
        {"https://tube.example/x/videos/embed/kk9?autoplay=1",
         "https://tube.example/x/videos/embed/kk9?autoplay=1"},
    };
    for (const auto& c : links) EXPECT_EQ(WatchAddress(c.shown, none), c.opened) << c.shown;
    EXPECT_FALSE(std::filesystem::exists(none.Path())) << "nothing is written";
}

TEST(PlayerAddress, ValuesReachThePageWhole) {
    const struct {
        std::string id, source, title;
    } cases[] = {
        {"a&b", "Google", T("Çılgın & Şeker #2 İğne ÖÜ")},
        {"x y", "Milliyet", "50% off? a=b+c/d"},
        {"id", "Youtube", T("\"quoted\" <b> ‘curly’ €")},
    };
    for (const auto& c : cases) {
        const std::string address =
            PlayerAddress("http://127.0.0.1:8461/Pelorin/Player.asp", c.id, c.source, c.title);
        SCOPED_TRACE(address);
        // Taken as unsigned, a raw "ş" left in the address is reported as 254 and fails the upper
        // bound; as a signed char it would print as a negative number.
        for (const unsigned char ch : address) {
            EXPECT_TRUE(ch > ' ' && ch < 0x7F && ch != '#' && ch != '"') << int(ch);
        }
        const auto query = QueryOf(address);
        // Stops here before at() could throw on a missing name. An unescaped "a&b" would split
        // into an extra entry "b" and make the size 4.
        ASSERT_EQ(query.size(), 3u);
        EXPECT_EQ(query.at("ID"), c.id);
        EXPECT_EQ(query.at("SOURCE"), c.source);
        // Both sides are Windows-1254, since the query reader converts back from UTF-8, so the
        // bytes compare directly.
        EXPECT_EQ(query.at("CAPTION"), c.title);
    }
}

}  // namespace
}  // namespace pelorin
