// The followed channels' feeds: the three documents read from small
// hand-written texts, the addresses, the refresh against the demo server and
// against a server that counts what runs at once, and the channel files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "library/feeds/ChannelFiles.h"
#include "library/feeds/FeedDocuments.h"
#include "library/feeds/FeedRefresh.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using testing::ElementsAre;

// Wraps a test's body in a feed root that declares the yt, media and default Atom namespaces, so
// bodies can use those prefixes as they are. The body goes in unescaped: a test that wants a
// readable feed must pass well-formed XML.
std::string Atom(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<feed xmlns:yt=\"http://www.youtube.com/xml/schemas/2015\" "
           "xmlns:media=\"http://search.yahoo.com/mrss/\" xmlns=\"http://www.w3.org/2005/Atom\">" +
           body + "</feed>";
}

// An entry with decoys: an author inside the entry and a media:title, neither of which may replace
// the feed's own author or the entry's title. The description holds a real line break, which must
// survive the reading.
constexpr const char* kFullEntry = R"(
<author><name>Kanal &amp; Co</name></author>
<entry>
  <yt:videoId>abc123</yt:videoId>
  <title>Ka&#231;an &lt;kedi&gt; &#x1F408;</title>
  <link rel="alternate" href="https://www.youtube.com/watch?v=abc123"/>
  <author><name>not the channel</name></author>
  <published>2026-12-01T10:00:00+00:00</published>
  <media:group>
    <media:title>ignored</media:title>
    <media:thumbnail url="https://i.ytimg.com/vi/abc123/hqdefault.jpg" width="480"/>
    <media:description>Line one
line two</media:description>
    <media:community><media:statistics views="12345"/></media:community>
  </media:group>
</entry>)";

// Reads one complete entry. The second argument is the prefix for a watch address; it must stay
// unused here, because the entry carries its own link.
TEST(YoutubeFeed, EveryFieldOfAnEntryAndTheChannelsName) {
    const auto page = ReadYoutubeFeed(Atom(kFullEntry), "https://w/?v=");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->channelTitle, "Kanal & Co");
    ASSERT_EQ(page->videos.size(), 1u);
    const FeedVideo& v = page->videos[0];
    EXPECT_EQ(v.video, "abc123");
    // Named, decimal and hexadecimal references are all resolved: &#231; becomes ç, and &#x1F408;
    // becomes the four UTF-8 bytes F0 9F 90 88.
    EXPECT_EQ(v.title, "Kaçan <kedi> \xF0\x9F\x90\x88");
    EXPECT_EQ(v.watch, "https://www.youtube.com/watch?v=abc123");
    EXPECT_EQ(v.published, "2026-12-01T10:00:00+00:00");
    // Seconds since 1970 in UTC: 20788 days times 86400 is 1796083200, and ten hours add 36000.
    EXPECT_EQ(v.at, 1796119200);
    EXPECT_EQ(v.picture, "https://i.ytimg.com/vi/abc123/hqdefault.jpg");
    EXPECT_EQ(v.description, "Line one\nline two");
    EXPECT_EQ(v.views, 12345);
}

// Four entries go in and two come out: the first has no identifier, and the last repeats "only".
TEST(YoutubeFeed, MissingElementsReadAsEmptyAndAnEntryWithoutIdIsLeftOut) {
    const auto page = ReadYoutubeFeed(Atom(R"(
<entry><title>no id</title></entry>
<entry><yt:videoId>only</yt:videoId></entry>
<entry><yt:videoId>views</yt:videoId><media:group><media:community>
  <media:statistics views="-5"/></media:community></media:group></entry>
<entry><yt:videoId>only</yt:videoId><title>again</title></entry>)"),
                                      "https://w/?v=");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->channelTitle, "");
    ASSERT_EQ(page->videos.size(), 2u);
    EXPECT_EQ(page->videos[0].video, "only");
    // The empty title also shows which copy was kept: the repeated entry is titled "again", so the
    // first one wins and the later one does not fill its gaps.
    EXPECT_EQ(page->videos[0].title, "");
    EXPECT_EQ(page->videos[0].watch, "https://w/?v=only");  // from the setting
    EXPECT_EQ(page->videos[0].at, 0);
    // The feed said -5; a negative count is read as 0 and does not cost the entry its place.
    EXPECT_EQ(page->videos[1].views, 0);
}

// Separates a valid feed without entries, which gives a page with no videos, from text that is no
// usable feed, which gives no page at all. A caller can so tell a quiet channel from a bad answer.
TEST(YoutubeFeed, WhatIsNoFeedReadsAsNothing) {
    const struct {
        const char* what;
        std::string text;
        bool read;
        std::size_t videos;
    } cases[] = {
        {"no entries", Atom("<title>t</title>"), true, 0},
        {"empty", "", false, 0},
        {"HTML", "<html><body>Not found</body></html>", false, 0},
        {"JSON", "{\"error\":404}", false, 0},
        {"cut off", Atom(kFullEntry).substr(0, 300), false, 0},
        {"another namespace",
         "<feed xmlns=\"urn:other\"><entry><videoId>x</videoId></entry></feed>", false, 0},
        {"an undeclared entity", Atom("<entry><yt:videoId>a&nbsp;</yt:videoId></entry>"), false, 0},
        // A document type could define entities that blow a small text up.
        {"a document type",
         "<?xml version=\"1.0\"?><!DOCTYPE feed [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
             Atom("<entry><yt:videoId>&b;</yt:videoId></entry>"),
         false, 0},
    };
    for (const auto& c : cases) {
        const auto page = ReadYoutubeFeed(c.text, "https://w/?v=");
        EXPECT_EQ(page.has_value(), c.read) << c.what;
        // The number of videos can be asked only of a page that exists; for refused text the check
        // above is the whole test.
        if (page) {
            EXPECT_EQ(page->videos.size(), c.videos) << c.what;
        }
    }
}

// The identifiers v0 to v19999 all differ, so it is the limit and not the removal of repeats that
// shortens the list. The sizes used here must stay above the FeedLimits values, or the test would
// prove nothing.
TEST(YoutubeFeed, AHugeDocumentKeepsABoundedPart) {
    std::string body;
    const std::string longTitle(100000, 'T');
    for (int i = 0; i < 20000; ++i) {
        body += "<entry><yt:videoId>v" + std::to_string(i) + "</yt:videoId><title>" +
                (i == 0 ? longTitle : "t") + "</title></entry>";
    }
    const auto page = ReadYoutubeFeed(Atom(body), "https://w/?v=");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->videos.size(), FeedLimits::kVideos);
    // The title is plain ASCII, one byte a character, so its size in bytes can be compared with a
    // limit on characters.
    EXPECT_EQ(page->videos[0].title.size(), FeedLimits::kTitleChars);
}

// The JSON answers of the two other kinds of channel. As with the Atom feed, items without an
// identifier and repeats are left out, and unusable values read as empty or 0 without losing the
// item.
TEST(ChannelLists, DailymotionAndPeerTubeAnswers) {
    const auto dm = ReadDailymotionVideos(
        R"({"list":[{"id":"x1","title":"T","description":null,"duration":3725,
            "views_total":42,"thumbnail_120_url":"https://p/x1.jpg","owner.screenname":"Ow",
            "created_time":1796119200},{"id":"x1"},{"title":"no id"},{"id":"x2","duration":-3,
            "views_total":"many"}]})",
        "https://dm/video/");
    ASSERT_TRUE(dm);
    EXPECT_EQ(dm->channelTitle, "Ow");
    ASSERT_EQ(dm->videos.size(), 2u);
    EXPECT_EQ(dm->videos[0].watch, "https://dm/video/x1");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; below the hour, minutes and seconds are
    // padded to two digits.
    EXPECT_EQ(dm->videos[0].duration, "1:02:05");
    EXPECT_EQ(dm->videos[0].views, 42);
    EXPECT_EQ(dm->videos[0].at, 1796119200);
    // The second video kept is x2, whose duration of -3 gives an empty text and whose view count
    // "many", a string, gives 0.
    EXPECT_EQ(dm->videos[1].duration, "");
    EXPECT_EQ(dm->videos[1].views, 0);

    const auto pt = ReadPeerTubeVideos(
        R"({"total":3,"data":[
            {"uuid":"u-1","shortUUID":"s1","name":"N","duration":65,"views":7,
             "thumbnailPath":"/static/t.jpg","url":"http://insecure/w/s1",
             "publishedAt":"2026-12-01T10:00:00.000Z","channel":{"displayName":"Chan"}},
            {"uuid":"u-2","thumbnailUrl":"https://cdn/t2.jpg","url":"https://tube/w/u-2"},
            {"uuid":"u-1"}]})",
        "https://tube.example");
    ASSERT_TRUE(pt);
    EXPECT_EQ(pt->channelTitle, "Chan");
    // The last item has the first one's uuid but no shortUUID. It must not become a third video,
    // although its identifier would read "u-1" and not "s1".
    ASSERT_EQ(pt->videos.size(), 2u);
    // With both identifiers present the short one is taken; the next video has only a uuid and is
    // known by that.
    EXPECT_EQ(pt->videos[0].video, "s1");
    EXPECT_EQ(pt->videos[0].watch, "https://tube.example/w/s1");  // an http url is not taken
    // A thumbnailPath is relative and is put after the server's origin, while the other video's
    // thumbnailUrl is already complete and is kept as it is.
    EXPECT_EQ(pt->videos[0].picture, "https://tube.example/static/t.jpg");
    // 65 seconds have no hour part, and the leading minutes are not padded.
    EXPECT_EQ(pt->videos[0].duration, "1:05");
    EXPECT_EQ(pt->videos[0].at, 1796119200);
    EXPECT_EQ(pt->videos[1].video, "u-2");
    EXPECT_EQ(pt->videos[1].watch, "https://tube/w/u-2");
    EXPECT_EQ(pt->videos[1].picture, "https://cdn/t2.jpg");

    // Every text goes to both readers. Some are no JSON, others are JSON of the wrong shape, such
    // as an object or null where the list belongs; none may yield a page.
    for (const char* bad : {"", "[]", "{\"list\":{}}", "<html>", "{\"data\":null}"}) {
        EXPECT_FALSE(ReadDailymotionVideos(bad, "w")) << bad;
        EXPECT_FALSE(ReadPeerTubeVideos(bad, "o")) << bad;
    }
    // An empty list is a good answer from a channel without videos, so there is a page to look
    // into.
    EXPECT_TRUE(ReadDailymotionVideos(R"({"list":[]})", "w")->videos.empty());
}

// The channel identifier becomes part of an address, so characters that would change the request,
// such as & or a slash, make FeedAddress refuse it. A PeerTube channel is a name and a host joined
// by a single @, and the address goes to that host: https for tube.example, plain http for
// 127.0.0.1.
TEST(FeedAddress, EachSourceAndTheIdsItRefuses) {
    FeedSettings s;
    s.youtubeFeed = "https://yt/feeds/videos.xml?channel_id=";
    s.dailymotionHost = "https://api.dm";
    const struct {
        const char* source;
        const char* channel;
        const char* address;  // empty: refused
    } cases[] = {
        {"YoutubeLive", "UCabc-_9", "https://yt/feeds/videos.xml?channel_id=UCabc-_9"},
        {"YoutubeLive", "UC&key=x", ""},
        {"YoutubeLive", "", ""},
        {"Dailymotion", "x2kedi",
         "https://api.dm/user/x2kedi/videos?fields=id%2Ctitle%2Cdescription%2Cduration%2Cviews_"
         "total%2Cthumbnail_120_url%2Ctags%2Cowner.id%2Cowner.screenname%2Ccreated_time&sort="
         "recent&limit=50"},
        {"Dailymotion", "../admin", ""},
        {"PeerTube", "chan@tube.example",
         "https://tube.example/api/v1/video-channels/chan/videos?sort=-publishedAt&count=50"},
        {"PeerTube", "chan@127.0.0.1:9000",
         "http://127.0.0.1:9000/api/v1/video-channels/chan/videos?sort=-publishedAt&count=50"},
        {"PeerTube", "chan@evil.example/x?", ""},
        {"PeerTube", "chan@user@host", ""},
        {"PeerTube", "nohost", ""},
        {"Youtube", "UCabc", ""},
    };
    for (const auto& c : cases) {
        const FeedRequest r = FeedAddress(s, c.source, c.channel);
        // A refused request is compared as an empty address, which lets one column of the table
        // hold both outcomes.
        EXPECT_EQ(r.ok ? r.address : "", c.address) << c.source << " " << c.channel;
    }
}

// Builds channels with the ids 1, 2, 3 and so on in the order given. The texts are copied, so the
// pointers need to last only for the call.
std::vector<Channel> Channels(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<Channel> channels;
    std::int64_t id = 0;
    for (const auto& [source, channel] : list) {
        Channel c;
        c.id = ++id;
        c.source = source;
        c.channel = channel;
        channels.push_back(c);
    }
    return channels;
}

// Points the sources with a configured address at the demo server. The feed and watch settings are
// prefixes that an identifier is appended to, while dailymotionHost has no path, since FeedAddress
// adds it. PeerTube needs no setting, as its channels name their own host.
FeedSettings DemoSettings(const test::DemoServer& demo) {
    FeedSettings s;
    s.youtubeFeed = demo.Url("/feeds/videos.xml?channel_id=");
    s.youtubeWatch = demo.Url("/watch?v=");
    s.dailymotionHost = "http://" + demo.HostPort();
    s.dailymotionWatch = demo.Url("/video/");
    s.timeLimit = std::chrono::seconds(10);
    return s;
}

// Each kind against the demo server, with a failing channel beside them:
// its error is its own, the others' videos all come.
TEST(FeedRefresh, EveryKindFromTheDemoServerAndAFailingChannelBesideThem) {
    test::DemoServer demo;
    FeedRefresh refresh(DemoSettings(demo), {});
    std::map<std::string, FeedOutcome> outcomes;
    // The string behind c_str() is a temporary that lives until the end of this statement, long
    // enough for Channels to copy it.
    const auto channels = Channels({{"YoutubeLive", "UCkediDunyasi0000000000"},
                                    {"Dailymotion", "x2muzik"},
                                    {"PeerTube", ("gezgin@" + demo.HostPort()).c_str()},
                                    {"YoutubeLive", "UCnobody"},
                                    {"Dailymotion", "bad/id"}});
    // Run returns true although two channels fail: the result tells that the refresh went to its
    // end, and each failure is in its own outcome. The map has no lock, so the test depends on the
    // callback not being run by two threads at once.
    EXPECT_TRUE(refresh.Run(channels, [&](FeedOutcome& o) {
        // std::move is just a cast here; the outcome is moved by the assignment itself, after the
        // key has been built from it.
        outcomes[o.channel.source + " " + o.channel.channel] = std::move(o);
    }));
    // Stops the test if an outcome is missing; otherwise operator[] below would quietly insert an
    // empty one.
    ASSERT_EQ(outcomes.size(), 5u);
    const auto& yt = outcomes["YoutubeLive UCkediDunyasi0000000000"];
    ASSERT_TRUE(yt.page) << yt.error;
    EXPECT_EQ(yt.page->channelTitle, "Kedi Dünyası");
    EXPECT_EQ(yt.page->videos.size(), 15u);
    EXPECT_THAT(yt.page->videos[0].watch, testing::StartsWith(demo.Url("/stream/watch?v=")));
    // The newest video comes first.
    EXPECT_GT(yt.page->videos[0].at, yt.page->videos[1].at);
    const auto& dm = outcomes["Dailymotion x2muzik"];
    ASSERT_TRUE(dm.page) << dm.error;
    EXPECT_EQ(dm.page->channelTitle, "Müzik Kutusu");
    EXPECT_GT(dm.page->videos.size(), 20u);
    EXPECT_FALSE(dm.page->videos[0].duration.empty());
    const auto& pt = outcomes["PeerTube gezgin@" + demo.HostPort()];
    ASSERT_TRUE(pt.page) << pt.error;
    EXPECT_EQ(pt.page->channelTitle, "Gezgin");
    EXPECT_EQ(pt.page->videos[0].watch, demo.Url("/w/") + pt.page->videos[0].video);
    // The first error carries the server's status. The second is about the identifier itself,
    // whose slash makes it unusable in an address.
    EXPECT_EQ(outcomes["YoutubeLive UCnobody"].error, "Kanal listesi hatası 404");
    EXPECT_EQ(outcomes["Dailymotion bad/id"].error, "Kanal kimliği geçersiz.");
}

// A server that holds each answer until four requests wait: the refresh
// must have four under way, and never more.
TEST(FeedRefresh, FourChannelsAtATime) {
    test::HttpServer server;
    std::mutex mutex;
    std::condition_variable cv;
    int now = 0, most = 0, served = 0;
    // Sixteen workers are more than the twelve requests, so a limit of four can come only from the
    // refresh and not from the server. httplib takes ownership of the pool.
    server.Http().new_task_queue = [] { return new httplib::ThreadPool(16); };
    server.Http().Get("/feed", [&](const httplib::Request&, httplib::Response& res) {
        // The lock guards now, most and served, which the server's threads share.
        std::unique_lock lock(mutex);
        most = std::max(most, ++now);
        // Twelve channels: each group of four is answered together.
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return now == 4 || served >= 8; });
        // The fourth request finds now == 4 and passes without blocking, so it has to wake the
        // three that wait.
        cv.notify_all();
        lock.unlock();
        // Keeps now at 4 while the woken requests test their condition. Were it lowered at once,
        // they could see 3 and go back to waiting. The pause also leaves time for a fifth request
        // to show up in most, if the refresh sent one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
        --now;
        // Once eight are answered, arriving requests pass the wait at once, as the last ones may
        // no longer fill a group of four.
        ++served;
        res.set_content(Atom(""), "application/atom+xml");
    });
    server.Start();
    FeedSettings s;
    s.youtubeFeed = server.Url("/feed?channel_id=");
    std::vector<Channel> channels;
    for (int i = 0; i < 12; ++i) {
        Channel c;
        c.source = "YoutubeLive";
        c.channel = "UC" + std::to_string(i);
        channels.push_back(c);
    }
    int done = 0;
    // A single wait that runs out takes 5 seconds, which alone breaks the limit of 4 checked at
    // the end.
    const auto start = std::chrono::steady_clock::now();
    FeedRefresh(s, {}).Run(channels, [&](FeedOutcome& o) {
        EXPECT_TRUE(o.page) << o.error;
        ++done;
    });
    EXPECT_EQ(done, 12);
    EXPECT_EQ(most, 4);
    // Had fewer than four been under way, each wait would have run out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// The flag rises after 50 ms while the server needs 300 ms for an answer, so no channel can be
// finished by then. Run must return false and report no outcome, not even an error, for the
// requests it gave up.
TEST(FeedRefresh, TheStopFlagEndsIt) {
    test::HttpServer server;
    server.Http().Get("/feed", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        res.set_content(Atom(""), "application/atom+xml");
    });
    server.Start();
    FeedSettings s;
    s.youtubeFeed = server.Url("/feed?channel_id=");
    // Atomic because the stopper thread writes it while Run reads it.
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop = true;
    });
    int done = 0;
    EXPECT_FALSE(FeedRefresh(s, {}).Run(
        Channels({{"YoutubeLive", "UCa"}, {"YoutubeLive", "UCb"}}), [&](FeedOutcome&) { ++done; },
        &stop));
    // The thread must be joined before it is destroyed, or the program would be terminated; it
    // also uses stop by reference.
    stopper.join();
    EXPECT_EQ(done, 0);
}

// Channel files

TEST(ChannelFiles, OpmlOfAFeedReader) {
    // The outer outline has no address and serves as a folder, but what it holds is read. The
    // channel id is found even behind another query parameter, a missing title falls back to the
    // text, and the blog is passed over without an error.
    const auto file = ReadChannelText(R"(<?xml version="1.0" encoding="UTF-8"?>
<opml version="1.1"><head><title>subs</title></head><body>
<outline text="YouTube Subscriptions" title="YouTube Subscriptions">
  <outline text="Kedi &amp; K&#246;pek" title="Kedi &amp; K&#246;pek" type="rss"
     xmlUrl="https://www.youtube.com/feeds/videos.xml?channel_id=UCaaa"/>
  <outline text="Only text" type="rss" xmlUrl="https://www.youtube.com/feeds/videos.xml?foo=1&amp;channel_id=UCbbb"/>
  <outline text="dup" xmlUrl="https://www.youtube.com/feeds/videos.xml?channel_id=UCaaa"/>
  <outline text="a blog" xmlUrl="https://blog.example/rss"/>
</outline></body></opml>)");
    EXPECT_EQ(file.error, "");
    // UCaaa is listed twice; the first title is kept and "dup" is dropped.
    EXPECT_THAT(file.channels, ElementsAre(ChannelRef{"YoutubeLive", "UCaaa", "Kedi & Köpek"},
                                           ChannelRef{"YoutubeLive", "UCbbb", "Only text"}));
}

TEST(ChannelFiles, YoutubesOwnCsvExport) {
    // The lines end in CRLF, as in many CSV files. A quoted field may hold commas, and a doubled
    // quote inside it stands for one. The blank line is skipped, and the repeated UCaaa keeps its
    // first title.
    const auto file = ReadChannelText(
        "Channel Id,Channel Url,Channel Title\r\n"
        "UCaaa,http://www.youtube.com/channel/UCaaa,Plain\r\n"
        "UCbbb,http://www.youtube.com/channel/UCbbb,\"Quoted, with \"\"comma\"\"\"\r\n"
        "\r\n"
        "UCaaa,http://www.youtube.com/channel/UCaaa,Again\r\n");
    EXPECT_EQ(file.error, "");
    EXPECT_THAT(file.channels,
                ElementsAre(ChannelRef{"YoutubeLive", "UCaaa", "Plain"},
                            ChannelRef{"YoutubeLive", "UCbbb", "Quoted, with \"comma\""}));
}

TEST(ChannelFiles, WhatCannotBeReadSaysWhy) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"hello", "neither an OPML file nor a subscriptions CSV file"},
        {"<opml><body><outline", "not well-formed XML"},
        {"<rss><channel/></rss>", "not an OPML file"},
        {"<!DOCTYPE opml><opml/>", "the file declares a document type"},
        {"Channel Id,Url\nUCa,b\n", "not a subscriptions file"},
        {"Channel Id,Channel Url,Channel Title\nUCa,url\n", "line 2 has no title field"},
    };
    for (const auto& c : cases) {
        const auto file = ReadChannelText(c.text);
        // Just the start is compared, which leaves room for details after the reason.
        EXPECT_THAT(file.error, testing::StartsWith(c.error)) << c.text;
        EXPECT_TRUE(file.channels.empty()) << c.text;
    }
    test::TempFolder dir;
    // The wording for a missing file is left open; it has to be reported in the error field like
    // the other failures.
    EXPECT_THAT(ReadChannelFile(dir / "missing.opml").error, testing::Not(testing::IsEmpty()));
}

// The first title has characters that must be escaped in an XML attribute, and the last is empty
// and must come back empty, not replaced by the identifier.
TEST(ChannelFiles, ExportReadsBackWithEverySource) {
    const std::vector<ChannelRef> channels = {
        {"YoutubeLive", "UCaaa", "Kedi & <Köpek> \"1\""},
        {"Dailymotion", "x2kedi", "Kedi"},
        {"PeerTube", "gezgin@tube.example", ""},
    };
    const std::string opml = ChannelsOpml(channels);
    // YouTube channels are written with the public feed address, the same form the reader test
    // above takes them from.
    EXPECT_THAT(opml, testing::HasSubstr(
                          "xmlUrl=\"https://www.youtube.com/feeds/videos.xml?channel_id=UCaaa\""));
    const auto back = ReadChannelText(opml);
    EXPECT_EQ(back.error, "");
    EXPECT_THAT(back.channels, ElementsAre(channels[0], channels[1],
                                           ChannelRef{"PeerTube", "gezgin@tube.example", ""}));
}

}  // namespace
}  // namespace pelorin
