// Reading the download tool's JSON answer, with small hand-written answers,
// and the argument vector that asks for it.
#include "library/ResolveAnswer.h"

#include <gtest/gtest.h>

#include <chrono>

#include "library/ToolVersion.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using Kind = ResolveError::Kind;
using test::TempFolder;

// Feeds JSON text through ParseResolveAnswer and compares the media or the error kind that comes
// out, then checks the request side: the tool's arguments, the player settings, the tool's age and
// the error texts. The answer tests go through Parse, which leaves sound only and automatic
// captions off unless a test asks for them. An outcome holds media or an error, so tests assert
// the media before they look inside it. The cases share no state except in the settings test,
// where each write replaces the value before it in one ini file.
ResolveOutcome Parse(std::string_view json, bool soundOnly = false, bool captions = false) {
    return ParseResolveAnswer(json, soundOnly, captions);
}

// An absent stream reads as "-", so the tables below can state in one string that a stream must be
// missing, which an empty text would not tell apart from a stream with an empty address.
std::string UrlOf(const std::optional<MediaStream>& stream) { return stream ? stream->url : "-"; }

// The requested formats win over the top-level "formats" list, whose address must not show up.
// Headers are not merged: the sound stream has its own, so it gets no User-Agent from the answer,
// while the video stream has none and takes the answer's whole set.
TEST(ResolveAnswerTest, TakesTheRequestedStreamsWithTheirOwnHeadersElseTheAnswers) {
    const auto outcome = Parse(R"({
        "title": "Kedi ğüş", "duration": 61.6,
        "http_headers": {"User-Agent": "UA", "Accept": "*/*"},
        "formats": [{"url": "https://h/ignored"}],
        "requested_formats": [
            {"url": "https://h/v.m3u8", "vcodec": "avc1", "acodec": "none", "height": 720},
            {"url": "https://h/a.m3u8", "vcodec": "none", "acodec": "mp4a",
             "http_headers": {"Cookie": "c=1", "Accept": "audio/*"}}]})");
    ASSERT_TRUE(outcome.media);
    const ResolvedMedia& media = *outcome.media;
    EXPECT_EQ(media.title, "Kedi ğüş");  // UTF-8 as it came
    // 61.6 seconds is rounded to the nearest whole second, not cut to 61.
    EXPECT_EQ(media.durationSeconds, 62);
    ASSERT_TRUE(media.video && media.audio);
    // The answer lists User-Agent first, yet the headers are expected in order of name.
    EXPECT_EQ(*media.video,
              (MediaStream{"https://h/v.m3u8", {{"Accept", "*/*"}, {"User-Agent", "UA"}}}));
    EXPECT_EQ(*media.audio,
              (MediaStream{"https://h/a.m3u8", {{"Accept", "audio/*"}, {"Cookie", "c=1"}}}));
}

// A stream with both picture and sound counts as video, unless only sound is wanted; then the same
// address is handed over as audio. A codec of "none" rules a side out, but a missing codec does
// not, so a plain file with no codecs named is taken as video.
TEST(ResolveAnswerTest, OneStreamGoesWhereItsPictureAndSoundSay) {
    struct Case {
        const char* json;
        bool soundOnly;
        std::string video, audio;
    } cases[] = {
        {R"({"url": "http://h/both.mp4", "vcodec": "avc1", "acodec": "mp4a"})", false,
         "http://h/both.mp4", "-"},
        {R"({"url": "http://h/both.mp4", "vcodec": "avc1", "acodec": "mp4a"})", true, "-",
         "http://h/both.mp4"},
        {R"({"url": "http://h/sound.m4a", "vcodec": "none", "acodec": "mp4a"})", false, "-",
         "http://h/sound.m4a"},
        // The generic reader names no codec for a plain file.
        {R"({"url": "http://h/file.flv"})", false, "http://h/file.flv", "-"},
        // Of the requested formats only those with picture or sound count.
        {R"({"requested_formats": [{"url": "http://h/a", "vcodec": "none", "acodec": "none"},
                                   {"url": "http://h/b", "vcodec": "none", "acodec": "opus"}]})",
         false, "-", "http://h/b"},
        // A list that names no stream of its own: its first entry.
        {R"({"_type": "playlist", "entries": [{"url": "http://h/1.mp4", "title": "one"},
                                              {"url": "http://h/2.mp4"}]})",
         false, "http://h/1.mp4", "-"},
    };
    for (const Case& c : cases) {
        const auto outcome = Parse(c.json, c.soundOnly);
        ASSERT_TRUE(outcome.media) << c.json;
        EXPECT_EQ(UrlOf(outcome.media->video), c.video) << c.json;
        EXPECT_EQ(UrlOf(outcome.media->audio), c.audio) << c.json;
    }
}

// Each stream is judged by itself: a refused video address leaves the sound beside it usable, and
// media is still returned.
TEST(ResolveAnswerTest, OnlyHttpAndHttpsStreamsAreTaken) {
    const auto some = Parse(R"({"requested_formats": [
        {"url": "file:///etc/passwd", "vcodec": "avc1", "acodec": "none"},
        {"url": "https://h/a.m4a", "vcodec": "none", "acodec": "mp4a"}]})");
    ASSERT_TRUE(some.media);
    EXPECT_FALSE(some.media->video);
    EXPECT_EQ(UrlOf(some.media->audio), "https://h/a.m4a");

    // These are all readable JSON objects, so the error is that nothing is playable, not that the
    // answer is bad. The address needs a host and may hold no blank or line break. The javascript
    // case uses the raw string delimiter j because its text contains the two characters that would
    // otherwise end the literal.
    for (const char* json : {
             R"({"url": "rtmp://h/live"})",
             R"j({"url": "javascript:alert(1)"})j",
             R"({"url": "http:///no-host"})",
             R"({"url": "http://h/with blank"})",
             R"({"url": "http://h/line\nbreak"})",
             R"({"url": 5})",
             R"({"title": "nothing"})",
             R"({})",
             R"({"requested_formats": []})",
         }) {
        const auto outcome = Parse(json);
        EXPECT_FALSE(outcome.media) << json;
        EXPECT_EQ(outcome.error.kind, Kind::kNothingPlayable) << json;
    }
}

// An odd title or duration never costs the stream itself. A duration must be a JSON number, so
// "12" in quotes is not converted; negative and enormous values are dropped as well. Zero is kept
// as a real duration, distinct from no duration.
TEST(ResolveAnswerTest, MissingOrOddFieldsLeaveTitleAndDurationOut) {
    struct Case {
        const char* json;
        std::string title;
        std::optional<long> duration;
    } cases[] = {
        {R"({"url": "http://h/v"})", "", std::nullopt},
        {R"({"url": "http://h/v", "title": 7, "duration": "12"})", "", std::nullopt},
        {R"({"url": "http://h/v", "duration": -3})", "", std::nullopt},
        {R"({"url": "http://h/v", "duration": 1e300})", "", std::nullopt},
        {R"({"url": "http://h/v", "duration": 0})", "", 0},
        {R"({"url": "http://h/v", "title": "T", "duration": 3600})", "T", 3600},
    };
    for (const Case& c : cases) {
        const auto outcome = Parse(c.json);
        ASSERT_TRUE(outcome.media) << c.json;
        EXPECT_EQ(outcome.media->title, c.title) << c.json;
        EXPECT_EQ(outcome.media->durationSeconds, c.duration) << c.json;
    }
}

// Besides broken or cut-off JSON and values that are not objects, two things spoil a whole answer:
// a byte that is not valid UTF-8, and nesting that is too deep.
TEST(ResolveAnswerTest, AnAnswerThatIsNotAReadableObjectIsABadAnswer) {
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    // Here the outer object and its address are good and the deep value sits in a field nobody
    // reads, so only the depth can be the cause of the refusal.
    const std::string deepInside = R"({"url": "http://h/v", "x": )" + deep + "}";
    for (const std::string& json :
         {std::string(""), std::string("not json"), std::string("[1, 2]"), std::string("\"text\""),
          std::string(R"({"url": "http://h/v")"), deep, deepInside,
          std::string("{\"url\": \"http://h/\xff\"}")}) {
        const auto outcome = Parse(json);
        EXPECT_FALSE(outcome.media) << json;
        EXPECT_EQ(outcome.error.kind, Kind::kBadAnswer) << json;
    }
}

TEST(ResolveAnswerTest, AnAnswerUpToTheLimitIsReadAndOneByteMoreIsNot) {
    const std::string answer = R"({"url": "http://h/v"})";
    // Blanks after the closing brace are valid JSON, so padding changes the size and nothing else;
    // the text is now exactly kResolveAnswerLimit bytes long.
    std::string padded = answer + std::string(kResolveAnswerLimit - answer.size(), ' ');
    EXPECT_TRUE(Parse(padded).media);
    padded += ' ';
    EXPECT_EQ(Parse(padded).error.kind, Kind::kBadAnswer);
}

TEST(ResolveAnswerTest, SubtitlesByLanguageInAFormThePlayerReadsAutomaticOnlyWhenAsked) {
    const char* json = R"({"url": "http://h/v",
        "subtitles": {
            "tr": [{"url": "http://h/tr.json3", "ext": "json3"}, {"url": "http://h/tr.srt", "ext": "srt"},
                   {"url": "http://h/tr.vtt", "ext": "vtt"}],
            "en": [{"url": "http://h/en.ttml", "ext": "ttml"}, {"url": "http://h/en"}],
            "live_chat": [{"url": "http://h/chat", "ext": "json"}],
            "de": [{"url": "file:///de.vtt", "ext": "vtt"}],
            "fr": "not a list"},
        "automatic_captions": {
            "tr": [{"url": "http://h/auto-tr.vtt", "ext": "vtt"}],
            "az": [{"url": "http://h/auto-az.vtt", "ext": "vtt"}]}})";
    using Subtitles = std::vector<std::pair<std::string, std::string>>;
    // For "tr" the vtt entry wins although json3 and srt stand before it. For "en" the ttml entry
    // is passed over and the one without an "ext" is accepted. The other languages drop out: chat
    // only as json, a file address, and a value that is no list. The result is ordered by
    // language, not as listed.
    EXPECT_EQ(Parse(json).media->subtitles,
              (Subtitles{{"en", "http://h/en"}, {"tr", "http://h/tr.vtt"}}));
    // Automatic captions only fill gaps: "az" is added, while "tr" keeps its ordinary subtitles
    // instead of auto-tr.vtt.
    EXPECT_EQ(Parse(json, false, true).media->subtitles, (Subtitles{{"az", "http://h/auto-az.vtt"},
                                                                    {"en", "http://h/en"},
                                                                    {"tr", "http://h/tr.vtt"}}));
}

// A bad header is dropped alone and its neighbours stay. Refused are values with a line break or a
// NUL, values that are not text, and names that are empty or contain a blank. A tab or a comma
// inside a value is allowed.
TEST(ResolveAnswerTest, HeadersThatWouldBreakARequestAreLeftOut) {
    const auto outcome = Parse(R"({"url": "http://h/v", "http_headers": {
        "Referer": "http://h/", "X-Split": "a\r\nInjected: 1", "Bad Name": "v",
        "": "v", "Nul": "a\u0000b", "Tab": "a\tb", "Number": 5, "Accept": "a, b"}})");
    ASSERT_TRUE(outcome.media);
    EXPECT_EQ(outcome.media->video->headers,
              (HttpHeaders{{"Accept", "a, b"}, {"Referer", "http://h/"}, {"Tab", "a\tb"}}));
}

TEST(ResolveAnswerTest, AHugeAnswerKeepsBoundedTitleSubtitlesAndHeaders) {
    std::string json = R"({"url": "http://h/v", "title": ")";
    for (int i = 0; i < 5000; ++i) json += "ğ";
    json += R"(", "subtitles": {)";
    // The comma goes before every entry but the first, which keeps the JSON valid: "l0", then
    // ,"l1" and so on.
    for (int i = 0; i < 1000; ++i)
        json += (i ? "," : "") + std::string("\"l") + std::to_string(i) +
                R"(": [{"url": "http://h/s"}])";
    json += R"(}, "http_headers": {)";
    for (int i = 0; i < 1000; ++i)
        json += (i ? "," : "") + std::string("\"H") + std::to_string(i) + R"(": "v")";
    json += "}}";
    const auto outcome = Parse(json);
    ASSERT_TRUE(outcome.media);
    // The title is cut by code points, not bytes: of 5000 letters 1000 stay, which makes 2000
    // bytes and never splits a letter.
    EXPECT_EQ(outcome.media->title.size(), 1000u * 2);  // code points of two bytes
    EXPECT_EQ(outcome.media->subtitles.size(), 300u);
    EXPECT_EQ(outcome.media->video->headers.size(), 64u);
}

// After "--" the tool takes what follows as an address, never as an option. The format text asks
// for the best video up to the chosen height plus the best sound, else the best combined stream up
// to that height, else the best combined stream of any height.
TEST(ResolveArgumentsTest, TheToolIsAskedForOneVideosStreamsAfterDoubleDash) {
    StreamRequest request;
    request.tool = "/usr/bin/yt-dlp";
    request.watch = codec::T("https://h/watch?v=-x&t=ğ");
    request.quality = 720;
    EXPECT_EQ(ResolveArguments(request),
              (std::vector<std::string>{
                  "/usr/bin/yt-dlp", "--ignore-config", "--no-playlist", "--no-warnings", "-J",
                  "-f", "bv*[height<=720]+ba/b[height<=720]/b", "--", "https://h/watch?v=-x&t=ğ"}));
    request.soundOnly = true;
    // Index 6 is the value that follows "-f". The quality is still 720 here, but with sound only
    // the height no longer appears.
    EXPECT_EQ(ResolveArguments(request)->at(6), "ba/b");
    // For anything but a web address there is no argument vector at all, so the caller must check
    // the result before using it.
    for (const char* watch : {"ftp://h/v", "file:///etc/passwd", "-J", "", "http://h/a b"}) {
        request.watch = watch;
        EXPECT_FALSE(ResolveArguments(request)) << watch;
    }
}

// A height that is not on offer, or text that is not purely a number such as "720p", gives 1080;
// blanks around a number do no harm.
TEST(PlayerSettingsTest, QualityIsOneOfTheOfferedHeightsAndCaptionsOnlyWhenOne) {
    TempFolder folder;
    const IniFile ini(folder / "p.Ini");
    struct Case {
        const char* value;
        int quality;
    } cases[] = {{"360", 360}, {"480", 480},  {"720", 720},   {"1440", 1440}, {"2160", 2160},
                 {"", 1080},   {"999", 1080}, {"720p", 1080}, {"-1", 1080},   {" 480 ", 480}};
    for (const Case& c : cases) {
        ini.WriteIni("PLAYER", "Quality", c.value);
        EXPECT_EQ(ReadStreamQuality(ini), c.quality) << c.value;
    }
    // This must run before the loop below writes the key, since it checks the default for a
    // missing one.
    EXPECT_FALSE(ReadAutomaticCaptions(ini));
    // The table's rule for numbers: above the range the highest, anything
    // else the default.
    for (const auto& [value, on] : std::vector<std::pair<const char*, bool>>{
             {"1", true}, {"2", true}, {"0", false}, {"-1", false}, {"yes", false}}) {
        ini.WriteIni("PLAYER", "AutomaticCaptions", value);
        EXPECT_EQ(ReadAutomaticCaptions(ini), on) << value;
    }
}

TEST(ToolVersionTest, ADateVersionOlderThanTheLimitIsTooOld) {
    using namespace std::chrono;
    // A fixed day keeps the results independent of the clock. 180 days before it is 2026.07.08,
    // which still passes; 2026.07.07 is 181 days back and too old.
    const auto now = sys_days(year(2027) / January / 4);
    // tooOld matters only where read is true. To be read, the output must start with the date,
    // with month and day in two digits and a day that exists, so 2026.02.30 fails. A further
    // numeric part such as ".1" is accepted, other trailing text is not.
    struct Case {
        const char* output;
        bool read, tooOld;
    } cases[] = {
        {"2023.03.04\n", true, true},          {"2026.12.20\n", true, false},
        {"2026.07.08.1\n", true, false},  // 180 days to the day
        {"2026.07.07\n", true, true},          {"2026.02.30\n", false, false},
        {"yt-dlp 2023.03.04\n", false, false}, {"2023.3.4\n", false, false},
        {"2023.03.04x\n", false, false},       {"", false, false},
    };
    for (const Case& c : cases) {
        const auto version = ParseToolVersion(c.output);
        ASSERT_EQ(version.has_value(), c.read) << c.output;
        if (version) {
            EXPECT_EQ(ToolTooOld(*version, now), c.tooOld) << c.output;
        }
    }
}

TEST(ResolveErrorTextTest, SaysWhatToDoInEitherLanguage) {
    // With no tool configured the text names yt-dlp; with one configured it names that path, so
    // the user sees which program was looked for.
    const ResolveError missing{Kind::kToolMissing, "", ""};
    EXPECT_NE(ResolveErrorText(missing, "", true).find("yt-dlp"), std::string::npos);
    EXPECT_NE(ResolveErrorText(missing, "/opt/tool", false).find("/opt/tool"), std::string::npos);
    const ResolveError failed{Kind::kToolFailed, "ERROR: boom", ""};
    EXPECT_EQ(ResolveErrorText(failed, "", true), "The download tool failed: ERROR: boom");
    // When the tool is too old, its own error must still appear beside the version and the advice
    // to get a newer one.
    const ResolveError old{Kind::kToolTooOld, "ERROR: x", "2023.03.04"};
    const std::string text = ResolveErrorText(old, "", true);
    EXPECT_NE(text.find("2023.03.04"), std::string::npos);
    EXPECT_NE(text.find("ERROR: x"), std::string::npos);
    EXPECT_NE(text.find("newer"), std::string::npos);
}

}  // namespace
}  // namespace pelorin
