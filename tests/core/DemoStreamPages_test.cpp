// The demo server's stream pages: what the download tool reads there, the
// playlists and media a player then fetches, and the embed routes' log of
// the referrer they were given.
#include <gtest/gtest.h>

#include <string>

#include "tests/core/DemoServer.h"

namespace pelorin::test {
namespace {

// The 404 cases further down spell this same id out inside their paths, so change both together;
// otherwise those paths would name an unknown video and no longer test an unknown height or
// language.
constexpr char kVideo[] = "0B4KaEEhRh2";

// GoogleTest builds a new fixture object for each test, so every test talks to its own DemoServer
// instance.
class DemoStreamPagesTest : public ::testing::Test {
  protected:
    // The tail takes no leading slash, since one is added here: "subs/tr.vtt" becomes the path
    // /stream/0B4KaEEhRh2/subs/tr.vtt before server.Url turns it into a URL.
    std::string Stream(const std::string& tail) const {
        return server.Url(std::string("/stream/") + kVideo + "/" + tail);
    }
    DemoServer server;
};

TEST_F(DemoStreamPagesTest, BothPageShapesNameTheMasterTheFileAndTwoSubtitleTracks) {
    for (const std::string& path :
         {std::string("/stream/watch?v=") + kVideo, std::string("/stream/video/") + kVideo}) {
        const HttpReply page = HttpGet(server.Url(path));
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_NE(page.body.find("<title>Komik kediler derlemesi 2008"), std::string::npos);
        // The .flv is expected under /file/, not /stream/, and its pattern stops at the closing
        // quote of src, so the type attribute of that source is left unchecked.
        for (const std::string& part :
             {"<source src=\"" + Stream("master.m3u8") + "\" type=\"application/x-mpegURL\">",
              "<source src=\"" + server.Url(std::string("/file/") + kVideo + ".flv") + "\"",
              std::string("srclang=\"tr\""), "src=\"" + Stream("subs/tr.vtt") + "\"",
              std::string("srclang=\"en\""), "src=\"" + Stream("subs/en.vtt") + "\""}) {
            EXPECT_NE(page.body.find(part), std::string::npos) << path << ": " << part;
        }
    }
}

TEST_F(DemoStreamPagesTest, ThreeHeightsWithoutSoundShareOneSoundRendition) {
    const std::string master = HttpGetBytes(Stream("master.m3u8"));
    EXPECT_TRUE(master.starts_with("#EXTM3U\n"));
    EXPECT_EQ(Occurrences(master, "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\""), 1);
    EXPECT_EQ(Occurrences(master, "#EXT-X-STREAM-INF:"), 3);
    // The newline in the pattern requires AUDIO to be the last attribute on its line, and the
    // group name must equal the GROUP-ID declared above for a player to find the sound.
    EXPECT_EQ(Occurrences(master, ",AUDIO=\"aud\"\n"), 3);
    for (const char* part : {"RESOLUTION=640x360", "RESOLUTION=1280x720", "RESOLUTION=1920x1080"})
        EXPECT_NE(master.find(part), std::string::npos) << part;
    // The elements are std::string so that name + "/index.m3u8" concatenates; two char pointers
    // could not be added.
    for (const std::string name : {"v360", "v720", "v1080", "audio"}) {
        const std::string playlist = HttpGetBytes(Stream(name + "/index.m3u8"));
        EXPECT_NE(playlist.find("#EXT-X-ENDLIST"), std::string::npos) << name;
        const HttpReply media = HttpGet(Stream(name + "/0.ts"));
        EXPECT_EQ(media.status, 200) << name;
        EXPECT_EQ(media.contentType, "video/mp2t") << name;
        // MPEG-TS: 188-byte packets, each starting with the sync byte.
        ASSERT_GT(media.body.size(), 188u * 10) << name;
        EXPECT_EQ(media.body.size() % 188, 0u) << name;
        EXPECT_EQ(media.body[0], '\x47');
        EXPECT_EQ(media.body[188], '\x47');
    }
    // Larger pictures, larger files.
    EXPECT_LT(HttpGetBytes(Stream("v360/0.ts")).size(), HttpGetBytes(Stream("v1080/0.ts")).size());
}

TEST_F(DemoStreamPagesTest, SubtitlesInTurkishAndEnglishAndNothingForAnotherVideo) {
    const std::string tr = HttpGetBytes(Stream("subs/tr.vtt"));
    const std::string en = HttpGetBytes(Stream("subs/en.vtt"));
    EXPECT_TRUE(tr.starts_with("WEBVTT\n"));
    EXPECT_TRUE(en.starts_with("WEBVTT\n"));
    EXPECT_NE(tr, en);
    // The first four paths use an unknown id; the last two keep the known id but ask for a height
    // and a subtitle language that aren't offered.
    for (const char* path : {"/stream/watch?v=nosuchvideo", "/stream/video/nosuchvideo",
                             "/stream/nosuchvideo/master.m3u8", "/stream/nosuchvideo/v720/0.ts",
                             "/stream/0B4KaEEhRh2/v480/0.ts", "/stream/0B4KaEEhRh2/subs/de.vtt"}) {
        EXPECT_EQ(HttpGet(server.Url(path)).status, 404) << path;
    }
}

TEST_F(DemoStreamPagesTest, TheEmbedRoutesLogTheReferrerTheyGot) {
    HttpGet(server.Url(std::string("/embed/") + kVideo));
    HttpGet(server.Url(std::string("/embed/video/") + kVideo), {"Referer: https://site.example/"});
    const std::string log = server.Log();
    // Matching through the newline means nothing may follow the referrer, and the second request's
    // line can't satisfy this search because "video/" precedes the id there.
    EXPECT_NE(log.find(std::string("referer /embed/") + kVideo + ": (none)\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("referer /embed/video/") + kVideo + ": https://site.example/\n"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace pelorin::test
