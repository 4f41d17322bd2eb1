/*
 * Runs the commands that keep a list of followed channels in a library file and show their videos.
 * RunLibraryCommand parses the options, reads the settings, opens the library and hands one
 * Subscriptions object to the function that does the command's work. Feed refreshes the channels,
 * stores each outcome and only then prints rows from the library. Names and ids are handled as
 * UTF-8, while the shared printing functions expect code page 1254, so such text is converted on
 * its way out. Rows go to out, notes and errors to err.
 */
#include "app/cli/LibraryCommands.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/cli/CliOptions.h"
#include "app/cli/CliOutput.h"
#include "library/FileLayout.h"
#include "library/LibraryTexts.h"
#include "library/db/LibraryDb.h"
#include "library/db/LibraryStores.h"
#include "library/feeds/ChannelFiles.h"
#include "library/feeds/FeedRefresh.h"
#include "library/feeds/FeedRows.h"
#include "search/Sources.h"
#include "settings/Codec.h"
#include "settings/Error.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/SafeFile.h"

namespace pelorin::cli {
namespace {

// db and ini stay unset when not given, and RunLibraryCommand then takes the paths from its
// defaults.
struct Options {
    std::optional<std::filesystem::path> db, ini;
    std::string source, title;
    bool json = false;
    std::vector<std::string> operands;
};

// --db, --ini, and for the commands that take them --source, --title and
// --json; nothing on a usage error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, bool source, bool title,
                                    bool json) {
    Options options;
    bool ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option in the last place has no value, so it matches no branch below and ends as a
        // usage error.
        const bool hasValue = i + 1 < args.size();
        if (ended || !arg.starts_with("--")) {
            options.operands.push_back(arg);
        } else if (arg == "--") {
            ended = true;
        } else if (arg == "--db" && hasValue) {
            options.db = args[++i];
        } else if (arg == "--ini" && hasValue) {
            options.ini = args[++i];
        } else if (source && arg == "--source" && hasValue) {
            // The parameters source, title and json say which options the command takes. Where one
            // is false its option counts as unknown: unsubscribe with --title is a usage error.
            options.source = args[++i];
        } else if (title && arg == "--title" && hasValue) {
            options.title = args[++i];
        } else if (json && arg == "--json") {
            options.json = true;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

void LibraryUsage(std::ostream& err) {
    err << "usage: pelorin-cli subscribe --source SOURCE [--title TEXT] [--db FILE] [--ini FILE] "
           "CHANNELID\n"
           "       pelorin-cli unsubscribe --source SOURCE [--db FILE] [--ini FILE] CHANNELID\n"
           "       pelorin-cli subscriptions [--db FILE] [--ini FILE]\n"
           "       pelorin-cli import [--db FILE] [--ini FILE] FILE\n"
           "       pelorin-cli export [--db FILE] [--ini FILE] FILE\n"
           "       pelorin-cli feed [--json] [--db FILE] [--ini FILE]\n";
}

// Uses the same FollowsChannels test as Subscribe, so the hint after a usage error names no source
// that Subscribe would refuse.
std::string Followable() {
    std::string names;
    for (const Source& source : Sources()) {
        if (!FollowsChannels(source.name)) continue;
        if (!names.empty()) names += '|';
        names += source.name;
    }
    return names;
}

// A field of the library (UTF-8) as the search's rows print it.
std::string Shown(std::string_view utf8) { return Escaped(codec::Cp1254FromUtf8(utf8)); }

// The tab form repeats the columns of PrintRows, and the two must be changed together. Only the
// JSON form tells whether a video was seen, through the extra key new.
void PrintFeedRow(std::ostream& out, const FeedVideo& video, bool json) {
    const ResultRow row = FeedResultRow(video);
    if (!json) {
        out << Escaped(row.VIDEO) << '\t' << Escaped(row.BASLIK) << '\t' << Escaped(row.SURE)
            << '\t' << Escaped(row.TANIM) << '\t' << Escaped(row.TAGS) << '\t' << row.HIT << '\t'
            << Escaped(row.RESIM) << '\t' << Escaped(row.SOURCE) << '\n';
        return;
    }
    const auto u = [](const std::string& cp1254) { return codec::Utf8FromCp1254(cp1254); };
    nlohmann::ordered_json line = {
        {"video", u(row.VIDEO)},       {"title", u(row.BASLIK)},      {"duration", u(row.SURE)},
        {"description", u(row.TANIM)}, {"tags", u(row.TAGS)},         {"views", row.HIT},
        {"picture", u(row.RESIM)},     {"source", u(row.SOURCE)},     {"watch", u(row.IZLE)},
        {"channel", u(row.KANAL)},     {"channelId", u(row.KANALID)}, {"published", u(row.YAYIN)},
        {"new", !video.seen},
    };
    // As the search's rows: DEL as an escape too, so that no control byte
    // reaches a terminal.
    for (const char c : line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {
        if (c == '\x7F') {
            out << "\\u007f";
        } else {
            out << c;
        }
    }
    out << '\n';
}

// Owns the database that Subscriptions works on, so it has to outlive that object. Db is meant for
// use after Open has returned true.
class Library {
  public:
    // Opens the library, or says why not on err (the usable message of a
    // replaced file too).
    bool Open(const std::filesystem::path& file, const IniFile& ini, std::ostream& err) {
        const LibraryOpenResult result = db_.Open(file);
        const std::string message = LibraryOpenMessage(result, file, ini, ReadLangCode(ini));
        // An unusable library ends the command. A usable one may still come with a message, which
        // is printed as a note while the command goes on.
        if (!result.Usable()) {
            err << "pelorin-cli: " << Escaped(message) << "\n";
            return false;
        }
        if (!message.empty()) err << "pelorin-cli: " << Escaped(message) << "\n";
        return true;
    }
    LibraryDb& Db() { return db_; }

  private:
    LibraryDb db_;
};

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Serves both subscribe and unsubscribe, told apart by follow. A source that cannot be followed or
// an id of the wrong form gives status 2, unfollowing a channel that is not followed gives 1, and
// following one twice gives 0 with a note.
int Subscribe(const Options& o, Subscriptions& subs, std::ostream& err, bool follow) {
    if (o.operands.size() != 1 || !FollowsChannels(o.source)) {
        LibraryUsage(err);
        err << "SOURCE is one of " << Followable() << "\n";
        return kExitUsage;
    }
    const std::string channel = o.operands[0];
    // Unfollowing skips the check of the id's form below: the pair of source and channel is looked
    // up as given.
    if (!follow) {
        if (subs.Unfollow(o.source, channel)) return 0;
        PrintError(err, "not followed: " + codec::Cp1254FromUtf8(o.source + " " + channel));
        return kExitError;
    }
    // Only the ok flag is used: building a feed address with default settings tests the id's form
    // before anything is stored, and the address itself is dropped.
    if (!FeedAddress(FeedSettings{}, o.source, channel).ok) {
        PrintError(err, "not a channel id of " + o.source + ": " + codec::Cp1254FromUtf8(channel));
        return kExitUsage;
    }
    if (!subs.Follow(o.source, channel, o.title, Now()))
        err << "already followed: " << Shown(o.source + " " + channel) << "\n";
    return 0;
}

int Import(const Options& o, Subscriptions& subs, std::ostream& err) {
    if (o.operands.size() != 1) {
        LibraryUsage(err);
        return kExitUsage;
    }
    const ChannelFile file = ReadChannelFile(o.operands[0]);
    // A file that cannot be read counts as bad input, so it gives the usage status, but with the
    // reason in place of the usage text.
    if (!file.error.empty()) {
        err << "pelorin-cli: cannot read " << Shown(o.operands[0]) << ": " << Shown(file.error)
            << "\n";
        return kExitUsage;
    }
    std::vector<Subscriptions::Wanted> wanted;
    // Entries whose source cannot be followed, or whose id gives no feed address, are passed over
    // without a message of their own.
    for (const ChannelRef& c : file.channels) {
        if (FollowsChannels(c.source) && FeedAddress(FeedSettings{}, c.source, c.channel).ok)
            wanted.push_back({c.source, c.channel, c.title});
    }
    const int added = subs.FollowAll(wanted, Now());
    // The total counts all entries of the file, those passed over too. With 10 entries, 8 of them
    // accepted above and 5 reported by FollowAll, the line reads "imported: 5 of 10 channels".
    err << "imported: " << added << " of " << file.channels.size() << " channels\n";
    return 0;
}

int Export(const Options& o, Subscriptions& subs, std::ostream& err) {
    if (o.operands.size() != 1) {
        LibraryUsage(err);
        return kExitUsage;
    }
    std::vector<ChannelRef> channels;
    // With nothing followed the file is still written, from an empty list, and the count printed
    // is 0.
    for (const Channel& c : subs.List()) channels.push_back({c.source, c.channel, c.title});
    // WriteSafely gives a value only on failure; its error is a system error number, which
    // strerror turns into words.
    if (const auto failure = WriteSafely(o.operands[0], ChannelsOpml(channels), SafeWrite{})) {
        err << "pelorin-cli: cannot write " << Shown(o.operands[0]) << ": "
            << std::strerror(failure->error) << "\n";
        return kExitError;
    }
    err << "exported: " << channels.size() << " channels\n";
    return 0;
}

int Feed(const Options& o, Subscriptions& subs, const IniFile& ini, std::ostream& out,
         std::ostream& err) {
    if (!o.operands.empty()) {
        LibraryUsage(err);
        return kExitUsage;
    }
    const std::string lang = ReadLangCode(ini);
    // The settings' texts are code page 1254. They are turned into UTF-8 here because the errors
    // of a refresh are printed with Shown, which expects UTF-8.
    const auto text = [&](std::string_view key) {
        return codec::Utf8FromCp1254(LibraryText(ini, lang, key));
    };
    FeedTexts texts{text("libfeedstatus"), text("libfeedreach"), text("libfeedbad"),
                    text("libfeedbadid")};
    // Keyed by source and channel id, so walking the map gives the ids of one source in sorted
    // order.
    std::map<std::pair<std::string, std::string>, std::string> failures;
    // Each outcome goes into the library as it is handed over: a page brings videos and the
    // channel's title, a missing page an error text. A failure is only noted here, so the rows are
    // still printed afterwards.
    FeedRefresh(FeedSettings::Read(ini), texts).Run(subs.List(), [&](FeedOutcome& outcome) {
        const std::int64_t id = outcome.channel.id;
        if (outcome.page) {
            subs.StoreVideos(id, outcome.page->videos, outcome.page->channelTitle, Now());
        } else {
            subs.StoreError(id, outcome.error, Now());
            failures[{outcome.channel.source, outcome.channel.channel}] = outcome.error;
        }
    });
    // The rows are read back from the subscriptions once the refresh has ended, not taken from the
    // pages just fetched.
    for (const FeedVideo& video : subs.Feed()) PrintFeedRow(out, video, o.json);
    out.flush();
    // In the sources' table order, then by id.
    for (const Source& source : Sources()) {
        // The map alone would order the sources by name; picking out one source's failures at a
        // time gives the table's order instead.
        for (const auto& [key, error] : failures) {
            if (key.first != source.name) continue;
            err << "error: " << Shown(key.first) << " " << Shown(key.second) << ": " << Shown(error)
                << "\n";
        }
    }
    // One failed channel is enough for status 1, even though rows were printed.
    return failures.empty() ? 0 : kExitError;
}

}  // namespace

// Ask this before RunLibraryCommand, which lists the subscriptions for a name it does not compare.
// A new command has to be added in both places.
bool IsLibraryCommand(const std::string& command) {
    for (const char* name :
         {"subscribe", "unsubscribe", "subscriptions", "import", "export", "feed"}) {
        if (command == name) return true;
    }
    return false;
}

int RunLibraryCommand(const std::string& command, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err, const LibraryDefaults& defaults) {
    const bool withSource = command == "subscribe" || command == "unsubscribe";
    const auto options = ParseOptions(args, withSource, command == "subscribe", command == "feed");
    if (!options) {
        LibraryUsage(err);
        return kExitUsage;
    }
    // The settings are read before the library is opened, because the message about opening it
    // needs them and their language.
    const IniFile ini(options->ini.value_or(defaults.ini));
    Library library;
    if (!library.Open(options->db.value_or(defaults.db), ini, err)) return kExitError;
    Subscriptions subs(library.Db());
    // An exception thrown while a command works ends as one error line and status 1.
    try {
        if (command == "subscribe") return Subscribe(*options, subs, err, true);
        if (command == "unsubscribe") return Subscribe(*options, subs, err, false);
        if (command == "import") return Import(*options, subs, err);
        if (command == "export") return Export(*options, subs, err);
        if (command == "feed") return Feed(*options, subs, ini, out, err);
        // What is left here is subscriptions, which takes no operands.
        if (!options->operands.empty()) {
            LibraryUsage(err);
            return kExitUsage;
        }
        for (const Channel& c : subs.List())
            out << Shown(c.source) << '\t' << Shown(c.channel) << '\t' << Shown(c.title) << '\n';
        return 0;
    } catch (const std::exception& e) {
        PrintError(err, e.what());
        return kExitError;
    }
}

LibraryDefaults DefaultLibraryPaths() {
    LibraryDefaults defaults;
    // DefaultIniPath may create the user's files but returns only the settings path, so the layout
    // is worked out again below to find the library file.
    defaults.ini = DefaultIniPath();
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto folder = ec ? std::filesystem::current_path(ec) : self.parent_path();
    const FileLayout layout =
        ChooseFileLayout(folder / "pelorin", UserFolders::FromProcess(), InstallPaths::Built());
    defaults.db = LibraryFileIn(layout);
    return defaults;
}

}  // namespace pelorin::cli
