// pelorin-cli's library commands: following channels, their files and the
// feed, against the demo server, with the output contract's row forms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/cli/CliOutput.h"
#include "app/cli/LibraryCommands.h"
#include "library/SqliteStatement.h"
#include "library/db/LibraryStores.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"

namespace pelorin::cli {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// All runs in a test share the database and settings file in folder_, so a channel followed by one
// command is there for the next. GoogleTest makes a new fixture object for each test, which
// therefore starts with an empty library.
class CliLibrary : public testing::Test {
  protected:
    // Sends feed, watch and Dailymotion addresses to the demo server, so this has to be written
    // before the first Run. PeerTube needs no entry, because its channel names carry their host
    // after the @.
    void SetUp() override {
        std::ofstream(folder_ / "pelorin.Ini")
            << "[YOUTUBEAPI]\nFeed=" << demo_.Url("/feeds/videos.xml?channel_id=")
            << "\nWatch=" << demo_.Url("/watch?v=") << "\n[DAILYMOTION]\nHost=http://"
            << demo_.HostPort() << "\nWatch=" << demo_.Url("/video/") << "\n";
    }

    // Empties both streams first, so Out and Err hold the last command only. Copy the text before
    // the next Run if it is needed later.
    int Run(const std::string& command, std::vector<std::string> args) {
        out_.str("");
        err_.str("");
        return RunLibraryCommand(command, args, out_, err_,
                                 {folder_ / "library.sqlite", folder_ / "pelorin.Ini"});
    }
    std::string Out() const { return out_.str(); }
    std::string Err() const { return err_.str(); }
    // getline drops the line ends and gives no empty line after the last one: "a\nb\n" becomes two
    // entries, so the size is the number of rows.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    test::DemoServer demo_;
    test::TempFolder folder_;
    std::ostringstream out_, err_;
};

TEST_F(CliLibrary, SubscribeListAndUnsubscribe) {
    EXPECT_EQ(Run("subscribe", {"--source", "YoutubeLive", "--title", "Kedi Dünyası",
                                "UCkediDunyasi0000000000"}),
              0);
    EXPECT_EQ(Run("subscribe", {"--source", "Dailymotion", "x2muzik"}), 0);
    // Following a channel twice still succeeds. Only the note on stderr tells, and the list below
    // shows no second row.
    EXPECT_EQ(Run("subscribe", {"--source", "Dailymotion", "x2muzik"}), 0);
    EXPECT_THAT(Err(), HasSubstr("already followed"));
    EXPECT_EQ(Run("subscriptions", {}), 0);
    // Without --title the third field is empty, but its tab stays, so a row keeps its three
    // fields.
    EXPECT_EQ(Out(),
              "YoutubeLive\tUCkediDunyasi0000000000\tKedi Dünyası\nDailymotion\tx2muzik\t\n");
    EXPECT_EQ(Run("unsubscribe", {"--source", "Dailymotion", "x2muzik"}), 0);
    // Removing a channel that is not followed is an error, unlike following one twice.
    EXPECT_EQ(Run("unsubscribe", {"--source", "Dailymotion", "x2muzik"}), kExitError);
    EXPECT_EQ(Run("subscriptions", {}), 0);
    EXPECT_EQ(OutLines().size(), 1u);

    // Each entry breaks another rule: a source or a channel id that is refused, a missing channel,
    // an option the command does not take, a missing file. All must give the usage status and not
    // kExitError.
    const struct {
        const char* command;
        std::vector<std::string> args;
    } usage[] = {
        {"subscribe", {"--source", "Google", "x"}},
        {"subscribe", {"--source", "YoutubeLive"}},
        {"subscribe", {"--source", "YoutubeLive", "UC/../x"}},
        {"subscriptions", {"--json"}},
        {"feed", {"--title", "x"}},
        {"import", {}},
    };
    for (const auto& c : usage) EXPECT_EQ(Run(c.command, c.args), kExitUsage) << c.command;
}

TEST_F(CliLibrary, FeedPrintsEveryChannelsVideosNewestFirstAndTheFailuresAfter) {
    ASSERT_EQ(Run("subscribe", {"--source", "YoutubeLive", "UCkediDunyasi0000000000"}), 0);
    ASSERT_EQ(Run("subscribe", {"--source", "Dailymotion", "x2muzik"}), 0);
    ASSERT_EQ(Run("subscribe", {"--source", "PeerTube", "gezgin@" + demo_.HostPort()}), 0);
    // One channel the server does not know, so that a failure happens among three channels that
    // work.
    ASSERT_EQ(Run("subscribe", {"--source", "YoutubeLive", "UCgone"}), 0);

    // One failing channel is enough for kExitError, yet the rows of the others are still printed.
    EXPECT_EQ(Run("feed", {}), kExitError);
    const auto rows = OutLines();
    EXPECT_GT(rows.size(), 40u);
    // Seven tabs make eight fields. A raw tab inside a title or description would raise the count.
    for (const std::string& row : rows)
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 7) << row;
    EXPECT_EQ(Err(), "error: YoutubeLive UCgone: Kanal listesi hatası 404\n");

    EXPECT_EQ(Run("feed", {"--json"}), kExitError);
    // Starts at the largest value so that the first row passes. Each row then becomes the upper
    // bound of the next, and equal times are allowed.
    std::int64_t last = std::numeric_limits<std::int64_t>::max();
    std::set<std::string> sources;
    for (const std::string& line : OutLines()) {
        // ordered_json keeps the keys as they stand in the text. The plain json type sorts them by
        // name, which would hide a change of their order.
        const auto row = nlohmann::ordered_json::parse(line);
        std::vector<std::string> keys;
        for (const auto& item : row.items()) keys.push_back(item.key());
        EXPECT_THAT(keys, testing::ElementsAre("video", "title", "duration", "description", "tags",
                                               "views", "picture", "source", "watch", "channel",
                                               "channelId", "published", "new"));
        // The plain feed run above has already printed these videos, so printing alone does not
        // end their being new.
        EXPECT_TRUE(row["new"].get<bool>());
        sources.insert(row["source"].get<std::string>());
        // The published times of the three kinds in one order.
        const std::string published = row["published"].get<std::string>();
        const std::int64_t at = PublishedUnixSeconds(published);
        EXPECT_GT(at, 0) << line;
        EXPECT_LE(at, last) << line;
        last = at;
    }
    // The set is sorted and holds each source once, hence the alphabetical order here and not the
    // order of following.
    EXPECT_THAT(sources, testing::ElementsAre("Dailymotion", "PeerTube", "YoutubeLive"));
}

TEST_F(CliLibrary, ImportBothFormatsAndExportReadsBack) {
    std::ofstream(folder_ / "subs.csv")
        << "Channel Id,Channel Url,Channel Title\n"
           "UCkediDunyasi0000000000,http://www.youtube.com/channel/UCkediDunyasi0000000000,Kedi\n";
    // The channel id is in the channel_id part of the feed address. The second outline repeats the
    // CSV's id under another title, so it has to be recognised by its id.
    std::ofstream(folder_ / "feeds.opml") << "<opml version=\"1.0\"><body><outline text=\"Müzik\" "
                                             "xmlUrl=\"https://www.youtube.com/feeds/"
                                             "videos.xml?channel_id=UCmuzikKutusu0000000000\"/>"
                                             "<outline text=\"Kedi again\" "
                                             "xmlUrl=\"https://www.youtube.com/feeds/"
                                             "videos.xml?channel_id=UCkediDunyasi0000000000\"/>"
                                             "</body></opml>";
    std::ofstream(folder_ / "broken.opml") << "<opml><body><outline text=";
    EXPECT_EQ(Run("import", {(folder_ / "subs.csv").string()}), 0);
    EXPECT_EQ(Err(), "imported: 1 of 1 channels\n");
    EXPECT_EQ(Run("import", {(folder_ / "feeds.opml").string()}), 0);
    EXPECT_EQ(Err(), "imported: 1 of 2 channels\n");  // the duplicate skipped
    EXPECT_EQ(Run("import", {(folder_ / "broken.opml").string()}), kExitUsage);
    // Only the start is compared, since details of the XML error may follow.
    EXPECT_THAT(Err(), StartsWith("pelorin-cli: cannot read " + (folder_ / "broken.opml").string() +
                                  ": not well-formed XML"));
    // A channel that is not from YouTube, so that the export and the reading back cover its
    // address form too. With one channel from each import this makes the three exported.
    ASSERT_EQ(Run("subscribe", {"--source", "Dailymotion", "x2kedi"}), 0);

    EXPECT_EQ(Run("export", {(folder_ / "out.opml").string()}), 0);
    EXPECT_EQ(Err(), "exported: 3 channels\n");
    Run("subscriptions", {});
    // Kept as a copy, because the runs below empty the stream.
    const std::string before = Out();
    // Read back into an empty library: the same channels.
    test::TempFolder other;
    std::vector<std::string> args = {"--db", (other / "l.sqlite").string(),
                                     (folder_ / "out.opml").string()};
    EXPECT_EQ(Run("import", args), 0);
    // This run needs --db as well: without it the first library would be listed, and the
    // comparison would hold whatever the import did.
    EXPECT_EQ(Run("subscriptions", {"--db", (other / "l.sqlite").string()}), 0);
    EXPECT_EQ(Out(), before);
}

TEST_F(CliLibrary, ALibraryFromANewerProgramIsLeftAlone) {
    {
        // The block ends the connection's life before Run opens the same file.
        SqliteConnection c;
        c.Open(folder_ / "library.sqlite", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // user_version is a number that SQLite stores in the file for the application's own use.
        // It has to stay above the one the program knows, or the refusal below is no longer
        // reached.
        sqlite3_exec(c.Handle(), "PRAGMA user_version = 50", nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(Run("subscriptions", {}), kExitError);
    EXPECT_THAT(Err(), HasSubstr("daha yeni bir sürümden"));
}

}  // namespace
}  // namespace pelorin::cli
