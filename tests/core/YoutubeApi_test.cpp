// The live source's settings, request addresses and answers.
#include "search/YoutubeApi.h"

#include <gtest/gtest.h>

#include "search/ApiLimits.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using codec::T;

// Weeks and days are turned into hours, so P1DT2H gives 24 + 2 = 26:00:00, and the hour part
// appears only once the length reaches an hour. Minutes and seconds after a larger part are padded
// to two digits. A zero length, a malformed text and a unit that cannot be counted exactly (years,
// months, fractions) give an empty text, not an error.
TEST(YoutubeApi, DurationsAsMinutesOrHours) {
    const struct {
        const char* iso;
        const char* text;
    } cases[] = {
        {"PT4M13S", "4:13"},
        {"PT45S", "0:45"},
        {"PT1H2M3S", "1:02:03"},
        {"P1DT2H", "26:00:00"},
        {"PT1H", "1:00:00"},
        {"PT59M59S", "59:59"},
        {"P1W", "168:00:00"},
        {"PT10M", "10:00"},
        {"P0D", ""},
        {"PT0S", ""},
        {"", ""},
        {"P", ""},
        {"PT", ""},
        {"4:13", ""},
        {"PT4M13", ""},
        {"P1Y", ""},
        {"P1M", ""},
        {"PT1.5S", ""},
        {"PTT1S", ""},
        {"PT-1S", ""},
        {"PT99999999999999999999S", ""},
        // Each unit once, in order; at most ten years.
        {"PT1M1M", ""},
        {"PT1S1M", ""},
        {"PT2H1H", ""},
        {"P1D1D", ""},
        {"P1D1W", ""},
        {"P1DT1H2M3S", "25:02:03"},
        {"P1W1DT1S", "192:00:01"},
        {"PT999999999S", ""},
        {"P3653D", "87672:00:00"},
        {"P3653DT1S", ""},
        {"P522W", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(DurationText(c.iso), c.text);
    }
}

// With https a host name and an optional numeric port are enough; plain http is accepted for the
// loopback names and addresses alone. A single trailing slash may stay, but a path, a query or a
// user part is refused, since the request path is appended to the host.
TEST(YoutubeApi, HostsThatMayServeTheApi) {
    const struct {
        const char* host;
        bool usable;
    } cases[] = {
        {"https://www.googleapis.com", true},
        {"https://www.googleapis.com/", true},
        {"https://api.example:8443", true},
        {"http://127.0.0.1:8461", true},
        {"http://localhost:8461", true},
        {"http://[::1]:8461", true},
        {"http://www.googleapis.com", false},
        {"http://10.0.0.1", false},
        {"ftp://127.0.0.1", false},
        {"https://", false},
        {"https://h/youtube", false},
        {"https://h?x", false},
        {"https://user@h", false},
        {"https://h:port", false},
        {"www.googleapis.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(UsableApiHost(c.host), c.usable);
    }
}

TEST(YoutubeApi, SettingsWithTheirDefaultsAndLimits) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    // Nothing has been written to the new folder yet, so this read yields the defaults: an empty
    // key, the public host, two pages and the cookie-free embed address.
    YoutubeApiSettings api = YoutubeApiSettings::Read(ini);
    EXPECT_EQ(api.key, "");
    EXPECT_EQ(api.host, "https://www.googleapis.com");
    EXPECT_EQ(api.pages, 2);
    EXPECT_EQ(api.embed, "https://www.youtube-nocookie.com/embed/");

    ini.WriteIni("YOUTUBEAPI", "Key", "demo");
    // The trailing slash is dropped on reading, so that appending "/youtube/v3/..." gives one
    // slash and not two.
    ini.WriteIni("YOUTUBEAPI", "Host", "http://127.0.0.1:8461/");
    ini.WriteIni("YOUTUBEAPI", "Pages", "25");
    api = YoutubeApiSettings::Read(ini);
    EXPECT_EQ(api.key, "demo");
    EXPECT_EQ(api.host, "http://127.0.0.1:8461");
    EXPECT_EQ(api.pages, 10);  // the highest of its range

    // The key would go in the clear.
    for (const char* host : {"http://evil.example", "http://127.0.0.1.evil.example"}) {
        // The second host only begins like a loopback address, so a prefix comparison would let it
        // through; the whole host name has to match. Either way the read falls back to the default
        // host.
        ini.WriteIni("YOUTUBEAPI", "Host", host);
        // Zero pages gives the default of 2, whereas 25 above was brought down to the limit of 10:
        // the two ends of the range are handled differently.
        ini.WriteIni("YOUTUBEAPI", "Pages", "0");
        api = YoutubeApiSettings::Read(ini);
        EXPECT_EQ(api.host, "https://www.googleapis.com") << host;
        EXPECT_EQ(api.pages, 2);
    }
}

// Only the file's owner may read a settings file that holds a key; one
// without a key keeps its mode, and so does a later write of the file.
TEST(YoutubeApi, ASettingsFileWithAKeyIsTheOwnersAlone) {
    namespace fs = std::filesystem;
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    // This write creates the file without a key, and its ftp address also serves the ReadEmbed
    // check below, which must answer with the default.
    ini.WriteIni("YOUTUBEAPI", "Embed", "ftp://x/");
    // Reads the mode from the disk at each call, so that one lambda can check it after every step.
    const auto mode = [&] { return fs::status(ini.Path()).permissions() & fs::perms::all; };
    // Set by hand so that the starting mode does not depend on the umask of the process running
    // the test.
    fs::permissions(ini.Path(), fs::perms(0644));
    EXPECT_TRUE(ini.KeepSecretsPrivate());
    EXPECT_EQ(mode(), fs::perms(0644)) << "no key yet";
    EXPECT_EQ(YoutubeApiSettings::ReadEmbed(ini), "https://www.youtube-nocookie.com/embed/");

    // From here the file holds a key, so the same KeepSecretsPrivate call that left 0644 alone
    // must now narrow the mode to 0600.
    ini.WriteIni("YOUTUBEAPI", "Key", "AIzaSecret");
    EXPECT_TRUE(ini.KeepSecretsPrivate());
    EXPECT_EQ(mode(), fs::perms(0600));
    // An unrelated setting is written after the narrowing: a write that put a new file in place
    // with the default mode would open the key to others again.
    ini.WriteIni("LANG", "LANGUAGE", "ENG");
    EXPECT_EQ(mode(), fs::perms(0600));

    // The embed read for a player writes nothing.
    ini.WriteIni("YOUTUBEAPI", "Embed", "http://127.0.0.1:8461/embed/");
    EXPECT_EQ(YoutubeApiSettings::ReadEmbed(ini), "http://127.0.0.1:8461/embed/");
    // This file is never written, so the existence check below fails if reading the embed address
    // stores its default.
    const IniFile fresh(folder / "other.Ini");
    EXPECT_EQ(YoutubeApiSettings::ReadEmbed(fresh), "https://www.youtube-nocookie.com/embed/");
    EXPECT_FALSE(fs::exists(fresh.Path()));
}

TEST(YoutubeApi, RequestAddressesSendTheTextAsUtf8) {
    YoutubeApiSettings api;
    api.key = "k&y";
    api.host = "http://127.0.0.1:8461";
    // Outer blanks are trimmed before encoding and inner ones become %20. The & and # of the text,
    // and the & of the key, must be escaped or they would end the parameter early. The empty page
    // token leaves the pageToken parameter out.
    EXPECT_EQ(SearchAddress(api, T("  çay & şeker# "), ""),
              "http://127.0.0.1:8461/youtube/v3/search?part=snippet&type=video&maxResults=50"
              "&q=%C3%A7ay%20%26%20%C5%9Feker%23&key=k%26y");
    EXPECT_EQ(SearchAddress(api, "a", "CDIQAA"),
              "http://127.0.0.1:8461/youtube/v3/search?part=snippet&type=video&maxResults=50"
              "&q=a&key=k%26y&pageToken=CDIQAA");
    // The ids travel as one parameter joined by an escaped comma, and maxResults stays at 50 even
    // for two ids.
    EXPECT_EQ(VideosAddress(api, {"abc", "def"}),
              "http://127.0.0.1:8461/youtube/v3/videos?part=snippet%2CcontentDetails%2Cstatistics"
              "&id=abc%2Cdef&maxResults=50&key=k%26y");
}

// Items without a usable video id are passed over one by one, but an answer whose overall shape is
// wrong is refused as a whole.
TEST(YoutubeApi, SearchAnswers) {
    // Five items, of which two count: the channel has no videoId, one id is a string and not an
    // object, and one item is a bare number.
    const auto read = ReadSearchAnswer(R"({"kind": "youtube#searchListResponse",
        "nextPageToken": "CDIQAA", "items": [
          {"id": {"kind": "youtube#video", "videoId": "aaaaaaaaaaa"}},
          {"id": {"kind": "youtube#channel", "channelId": "UCx"}},
          {"id": "not an object"}, 7,
          {"id": {"videoId": "bbbbbbbbbbb"}}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ids, (std::vector<std::string>{"aaaaaaaaaaa", "bbbbbbbbbbb"}));
    EXPECT_EQ(read->nextPageToken, "CDIQAA");
    // An answer without nextPageToken is still valid; the empty token marks the last page, and an
    // empty list is not an error.
    const auto last = ReadSearchAnswer(R"({"items": []})");
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->ids.empty());
    EXPECT_EQ(last->nextPageToken, "");
    // "items" has to be present and a list, so well-formed JSON such as {"kind": "x"} fails just
    // as a cut-off or an HTML text does.
    for (const char* bad : {"", "<html>", "[]", R"({"items": 3})", R"({"kind": "x"})", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ReadSearchAnswer(bad));
    }
}

// Of a page, the first ApiLimits::kIdsPerPage distinct ids; of an answer,
// no more than ApiLimits::kJsonDepth levels.
TEST(YoutubeApi, AnswersAreReadWithinTheLimits) {
    std::string items;
    std::vector<std::string> expected;
    // 200 distinct ids, each sent three times in a row. If repeats used up places, the result
    // would hold only about a third of the expected ids.
    for (int i = 0; i < 200; ++i) {
        const std::string id = "id" + std::to_string(i);
        if (expected.size() < ApiLimits::kIdsPerPage) expected.push_back(id);
        for (int copy = 0; copy < 3; ++copy) {
            items += R"({"id": {"videoId": ")" + id + R"("}},)";
        }
    }
    // The loop leaves a comma after its last item; the empty object closes the list properly and
    // is itself passed over for want of an id.
    const auto read = ReadSearchAnswer(R"({"items": [)" + items + R"({}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ids, expected);

    // The outer object is one level, so depth - 1 brackets make up the rest: nested(3) gives
    // {"items": [], "x": [[]]}, three levels deep.
    const auto nested = [](int depth) {
        return R"({"items": [], "x": )" + std::string(depth - 1, '[') +
               std::string(depth - 1, ']') + "}";
    };
    // The limit itself still passes and one level more fails, in both readers.
    EXPECT_TRUE(ReadSearchAnswer(nested(ApiLimits::kJsonDepth)));
    EXPECT_FALSE(ReadSearchAnswer(nested(ApiLimits::kJsonDepth + 1)));
    EXPECT_FALSE(ReadVideosAnswer(nested(ApiLimits::kJsonDepth + 1)));
    // Eight million open brackets have to be turned down by the depth limit; a reader that
    // recursed once per bracket could run out of stack first.
    EXPECT_FALSE(ReadSearchAnswer(std::string(8 * 1024 * 1024, '[')));

    // A description keeps its first characters as sent, whatever their size.
    const std::string text = std::string(4990, 'a') + "ş🙂" + std::string(100, 'b');
    const auto videos = ReadVideosAnswer(R"({"items": [{"id": "v", "snippet": {"description": ")" +
                                         text + R"("}}]})");
    ASSERT_TRUE(videos);
    ASSERT_EQ(videos->size(), 1u);
    // The cut counts characters, not bytes: 4990 + ş + 🙂 + 8 makes 5000. A cut at 5000 bytes would
    // keep fewer of the b's, as the two other characters take 2 and 4 bytes in UTF-8.
    EXPECT_EQ((*videos)[0].description, std::string(4990, 'a') + "ş🙂" + std::string(8, 'b'));
}

// Missing or unusable fields leave their member empty or zero and keep the video; only an item
// without an id is dropped.
TEST(YoutubeApi, VideoAnswers) {
    const auto read = ReadVideosAnswer(R"({"items": [
        {"id": "aaaaaaaaaaa",
         "snippet": {"title": "Çay &amp; şeker 🙂", "description": "İyi\nvideo",
                     "tags": ["kedi", 4, "ağaç"], "channelTitle": "Kedi Dünyası",
                     "channelId": "UCkedi", "publishedAt": "2024-05-01T10:20:30Z",
                     "thumbnails": {"default": {"url": "https://i.ytimg.com/vi/a/default.jpg"},
                                    "medium": {"url": "https://i.ytimg.com/vi/a/mqdefault.jpg"}}},
         "contentDetails": {"duration": "PT4M13S"},
         "statistics": {"viewCount": "3000000000"}},
        {"id": "bbbbbbbbbbb", "snippet": {"title": "no views"}, "statistics": {}},
        {"snippet": {"title": "no id"}},
        {"id": "ccccccccccc", "statistics": {"viewCount": "12abc"}}]})");
    ASSERT_TRUE(read);
    // Four items were sent; the third has no id, so index 2 below is the "ccccccccccc" video.
    ASSERT_EQ(read->size(), 3u);
    const LiveVideo& a = (*read)[0];
    EXPECT_EQ(a.id, "aaaaaaaaaaa");
    EXPECT_EQ(a.title, "Çay &amp; şeker 🙂");  // entities are left as sent
    EXPECT_EQ(a.description, "İyi\nvideo");
    // The number among the tags is skipped, and the rest are joined without a trailing comma.
    EXPECT_EQ(a.tags, "kedi,ağaç");
    EXPECT_EQ(a.thumbnail, "https://i.ytimg.com/vi/a/default.jpg");
    EXPECT_EQ(a.largeThumbnail, "https://i.ytimg.com/vi/a/mqdefault.jpg");
    EXPECT_EQ((*read)[1].largeThumbnail, "");
    // The duration stays in its ISO form here; DurationText is a separate step.
    EXPECT_EQ(a.duration, "PT4M13S");
    EXPECT_EQ(a.views, 3000000000);  // above 2^31
    EXPECT_EQ(a.channel, "Kedi Dünyası");
    EXPECT_EQ(a.channelId, "UCkedi");
    EXPECT_EQ(a.published, "2024-05-01T10:20:30Z");
    EXPECT_EQ((*read)[1].channel, "");
    EXPECT_EQ((*read)[1].published, "");
    EXPECT_EQ((*read)[1].views, 0);
    EXPECT_EQ((*read)[1].tags, "");
    // A count with letters after its digits is rejected whole: "12abc" gives 0, not 12.
    EXPECT_EQ((*read)[2].views, 0);
    EXPECT_FALSE(ReadVideosAnswer("not json"));
}

TEST(YoutubeApi, ErrorAnswers) {
    // Builds an error body that repeats the status as its code and carries one reason, so a case
    // needs to name only what differs.
    const auto error = [](long status, const std::string& reason, const std::string& message) {
        return ReadErrorAnswer(status, R"({"error": {"code": )" + std::to_string(status) +
                                           R"(, "message": ")" + message +
                                           R"(", "errors": [{"reason": ")" + reason + R"("}]}})");
    };
    using Kind = ApiError::Kind;
    EXPECT_EQ(error(400, "keyInvalid", "Bad key").kind, Kind::KeyInvalid);
    // The reason here is too general to tell, so the kind has to come from the message text.
    EXPECT_EQ(error(400, "badRequest", "API key not valid. Please pass a valid API key.").kind,
              Kind::KeyInvalid);
    EXPECT_EQ(error(403, "quotaExceeded", "The request cannot be completed").kind,
              Kind::QuotaExceeded);
    const ApiError other = error(500, "backendError", "Backend Error");
    EXPECT_EQ(other.kind, Kind::Other);
    EXPECT_EQ(other.code, 500);
    EXPECT_EQ(other.message, "Backend Error");
    const ApiError longOne = error(503, "x", std::string(300, 'a'));
    EXPECT_EQ(longOne.message.size(), 200u);
    // Without JSON there is no code in the body, so 502 can only come from the status passed in,
    // and the message stays empty.
    const ApiError notJson = ReadErrorAnswer(502, "<html>Bad gateway</html>");
    EXPECT_EQ(notJson.kind, Kind::Other);
    EXPECT_EQ(notJson.code, 502);
    EXPECT_EQ(notJson.message, "");
}

}  // namespace
}  // namespace pelorin
