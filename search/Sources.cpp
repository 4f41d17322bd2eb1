/*
 * Builds the constant table that tells the rest of the program how a source is searched, played
 * and downloaded from, and answers lookups in it. A result-page source plugs in a PageClient,
 * which pairs an address builder with a parser. A live source plugs in a function that reads its
 * settings and builds its search as steps; SearchAlone wraps that function so the source can also
 * run by itself. The table is checked while it is compiled, so a malformed entry stops the build.
 * Lookups give out references and pointers into this static table, so callers own nothing and may
 * keep them.
 */
#include "search/Sources.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "search/AllLive.h"
#include "search/ApiFields.h"
#include "search/Archive.h"
#include "search/Dailymotion.h"
#include "search/LiveSearch.h"
#include "search/Parsers.h"
#include "search/PeerTube.h"
#include "search/SearchRun.h"
#include "search/YoutubeApi.h"
#include "settings/Codec.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

// Adds up the lengths first so the result is allocated once. The parts are views, so a temporary
// such as std::to_string(k) has to live until the copy is made; in a braced list inside the call
// it does, as it lasts to the end of the full expression.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string out;
    out.reserve(size);
    for (const std::string_view part : parts) out += part;
    return out;
}

// --- Youtube: result pages -------------------------------------------------

constexpr std::string_view kYoutubeKeys[] = {"Youtube"};

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// PageClient. This is the one page client with a parser of its own for a page that a stop cut
// short.
constexpr PageClient kYoutubePages = {
    [](std::string_view host, std::string_view encoded, std::string_view, int k) {
        // The text goes in without further escaping because it arrives as EncodeQuery's output.
        // The page number is passed as it is, so k = 2 ends the address in "&page=2".
        return Join({"http://", host, "/results?search_type=search_videos&search_query=", encoded,
                     "&search_sort=&search_category=0&page=", std::to_string(k)});
    },
    &SayfaCoz,
    &SayfaCozCut,
};

// --- Milliyet: result pages ------------------------------------------------

constexpr std::string_view kMilliyetKeys[] = {"Milliyet"};

// Takes the typed text and leaves the encoded form unnamed, since that one carries letters as
// UTF-8 while this address needs code page bytes. The null at the end sends a cut page to the
// ordinary parser.
constexpr PageClient kMilliyetPages = {
    [](std::string_view host, std::string_view, std::string_view typed, int k) {
        // The box as typed, letters as code page bytes that the loader
        // escapes; only the query's own delimiters are encoded here.
        return Join({"http://", host, "/videolar.asp?page=", std::to_string(k),
                     "&kanal=&aranacak=", EncodeDelimiters(TrimControls(typed))});
    },
    &Analiz_Milliyet,
    nullptr,
};

// --- Google: result pages --------------------------------------------------

constexpr std::string_view kGoogleKeys[] = {"Google"};

// As for Milliyet, the null leaves a cut page to the ordinary parser.
constexpr PageClient kGooglePages = {
    [](std::string_view host, std::string_view encoded, std::string_view, int k) {
        // The address counts results from 0, not pages from 1, in steps of ten: k = 1 gives
        // start=0, k = 2 gives start=10 and k = 3 gives start=20.
        return Join({"http://", host, "/videosearch?q=", encoded,
                     "&so=0&start=", std::to_string((k - 1) * 10)});
    },
    &Analiz_Google,
    nullptr,
};

// --- YoutubeLive: the YouTube Data API -------------------------------------

constexpr std::string_view kYoutubeApiKeys[] = {"Key", "Host", "Pages", "Embed", "Watch"};

// Has the ApiStepsClient signature, so it serves the table's steps member directly and its api
// member through SearchAlone. The settings are read anew whenever a search is built.
std::unique_ptr<ApiSteps> YoutubeLiveSteps(SearchContext& context, const IniFile& settings,
                                           std::string_view text) {
    settings.KeepSecretsPrivate();  // before the key goes anywhere
    return YoutubeSearch(context, YoutubeApiSettings::Read(settings), text);
}

// Read takes the watch start from the same section and key but falls back to the struct's own
// value, so a change of the default address here has to be made there too.
constexpr EmbedPlayer kYoutubeLivePlayer = {
    &YoutubeApiSettings::ReadEmbed,
    [](const IniFile& settings) {
        return PeekAddressStart(settings, "YOUTUBEAPI", "Watch",
                                "https://www.youtube.com/watch?v=");
    },
};

// --- Dailymotion: its data API ---------------------------------------------

constexpr std::string_view kDailymotionKeys[] = {"Host", "Pages", "Embed", "Watch"};

// Same pattern as YoutubeLiveSteps, without the call that protects a key: this source's list of
// keys has none.
std::unique_ptr<ApiSteps> DailymotionSteps(SearchContext& context, const IniFile& settings,
                                           std::string_view text) {
    return DailymotionSearch(context, DailymotionSettings::Read(settings), text);
}

// The two optional members stay null, so the embed start from the settings plays every row of this
// source.
constexpr EmbedPlayer kDailymotionPlayer = {
    &DailymotionSettings::ReadEmbed,
    &DailymotionSettings::ReadWatch,
};

// --- PeerTube: an instance's or a search index's API ------------------------

constexpr std::string_view kPeerTubeKeys[] = {"Host", "Pages"};

// The settings are read here, before any request, and handed over together with the text.
std::unique_ptr<ApiSteps> PeerTubeSteps(SearchContext& context, const IniFile& settings,
                                        std::string_view text) {
    return PeerTubeSearch(context, PeerTubeSettings::Read(settings), text);
}

// The order must follow EmbedPlayer's members: embed and watch have the same type, so swapping
// them would still compile. The last two handle rows from different hosts, one finding the embed
// start from a row's watch page, the other going back from the address shown to that watch page.
constexpr EmbedPlayer kPeerTubePlayer = {
    &PeerTubeSettings::ReadEmbed,
    &PeerTubeSettings::ReadWatch,
    &PeerTubeEmbedFromWatch,
    &PeerTubeWatchFromEmbed,
};

// --- Archive: the Internet Archive's advanced search --------------------------

constexpr std::string_view kArchiveKeys[] = {"Host", "Pages"};

// Serves both the search of this source alone and the aggregate, through the same table entry.
std::unique_ptr<ApiSteps> ArchiveSteps(SearchContext& context, const IniFile& settings,
                                       std::string_view text) {
    return ArchiveSearch(context, ArchiveSettings::Read(settings), text);
}

// No host of a row's own here either, so the two starts read from the settings apply to every row.
constexpr EmbedPlayer kArchivePlayer = {
    &ArchiveSettings::ReadEmbed,
    &ArchiveSettings::ReadWatch,
};

// A live source searched on its own: its steps, one request at a time.
template <ApiStepsClient kSteps>
void SearchAlone(SearchContext& context, const IniFile& settings, std::string_view text,
                 ApiFetcher& fetcher) {
    // The steps function is a template argument, not a parameter, so each instantiation has
    // exactly the ApiClient signature. The steps are built before RunSteps begins, so an exception
    // such as SourceNotReady leaves before a request is made. The object is a temporary that lives
    // until RunSteps returns.
    RunSteps(*kSteps(context, settings, text), context, fetcher);
}

// ----------------------------------------------------------------------------

constexpr Source kSources[] = {
    {
        .name = "Youtube",
        .kind = SourceKind::ResultPages,
        .section = "HOSTS",
        .keys = kYoutubeKeys,
        .hostKey = "Youtube",
        .node =
            {
                .caption = "Youtube",
                .icon = "menu5-youtube",
                .pictureOption = true,
            },
        .pictures = PictureRoute::BrowserCapture,
        .download = {.route = DownloadRoute::SiteFiles},
        .pages = &kYoutubePages,
    },
    {
        .name = "Milliyet",
        .kind = SourceKind::ResultPages,
        .section = "HOSTS",
        .keys = kMilliyetKeys,
        .hostKey = "Milliyet",
        .node =
            {
                .caption = "Milliyet",
                .icon = "menu6-milliyet",
            },
        .pictures = PictureRoute::BrowserCapture,
        .pages = &kMilliyetPages,
    },
    {
        .name = "Google",
        .kind = SourceKind::ResultPages,
        .section = "HOSTS",
        .keys = kGoogleKeys,
        .hostKey = "Google",
        .node =
            {
                .caption = "Google",
                .icon = "menu7-google",
            },
        .pictures = PictureRoute::BrowserCapture,
        .pages = &kGooglePages,
    },
    {
        .name = kLiveSource,
        .kind = SourceKind::Api,
        .section = "YOUTUBEAPI",
        .keys = kYoutubeApiKeys,
        .hostKey = "Host",
        .node =
            {
                .captionKey = "LiveNode",
                .icon = "menu9-live",
                .pictureOption = true,
            },
        .pictures = PictureRoute::DirectFetch,
        .player = &kYoutubeLivePlayer,
        .download = {.route = DownloadRoute::ToolAtWatchPage},
        .api = &SearchAlone<&YoutubeLiveSteps>,
        .steps = &YoutubeLiveSteps,
    },
    {
        .name = kDailymotionSource,
        .kind = SourceKind::Api,
        .section = "DAILYMOTION",
        .keys = kDailymotionKeys,
        .hostKey = "Host",
        .node =
            {
                .caption = "Dailymotion",
                .icon = "menu10-dailymotion",
                .pictureOption = true,
            },
        .pictures = PictureRoute::DirectFetch,
        .player = &kDailymotionPlayer,
        .download = {.route = DownloadRoute::ToolAtWatchPage},
        .api = &SearchAlone<&DailymotionSteps>,
        .steps = &DailymotionSteps,
    },
    {
        .name = kPeerTubeSource,
        .kind = SourceKind::Api,
        .section = "PEERTUBE",
        .keys = kPeerTubeKeys,
        .hostKey = "Host",
        .node =
            {
                .caption = "PeerTube",
                .icon = "menu12-peertube",
                .pictureOption = true,
            },
        .pictures = PictureRoute::DirectFetch,
        .player = &kPeerTubePlayer,
        .download = {.route = DownloadRoute::ToolAtWatchPage},
        .api = &SearchAlone<&PeerTubeSteps>,
        .steps = &PeerTubeSteps,
    },
    {
        .name = kArchiveSource,
        .kind = SourceKind::Api,
        .section = "ARCHIVE",
        .keys = kArchiveKeys,
        .hostKey = "Host",
        .node =
            {
                .caption = "Internet Archive",
                .icon = "menu13-archive",
                .pictureOption = true,
            },
        .pictures = PictureRoute::DirectFetch,
        .player = &kArchivePlayer,
        .download = {.route = DownloadRoute::ToolAtWatchPage},
        .api = &SearchAlone<&ArchiveSteps>,
        .steps = &ArchiveSteps,
    },
    {
        .name = kAllLiveSource,
        .kind = SourceKind::Api,
        .aggregate = true,
        .node =
            {
                .captionKey = "AllLiveNode",
                .icon = "menu11-alllive",
                .pictureOption = true,
            },
        .pictures = PictureRoute::DirectFetch,
        .api = &SearchAllLive,
    },
};

// What every entry must hold, checked when the table is compiled.
constexpr bool Sound(const Source& source) {
    // The client's functions themselves are checked by the tests: whether a
    // function's address is null is no constant expression in the
    // sanitizer builds.
    const bool client = source.kind != SourceKind::ResultPages || source.pages != nullptr;
    // The comparison works as an exclusive or: an entry with both captions, or with neither,
    // fails. NodeCaption relies on this, since it looks at the key alone to choose between them.
    const bool node = source.node.captionKey.empty() != source.node.caption.empty();
    // The tool's address is the player's watch start plus the id, so this route cannot work with a
    // null player. The other routes pass without one.
    const bool download =
        source.download.route != DownloadRoute::ToolAtWatchPage || source.player != nullptr;
    // An aggregate may leave out the host's key because it has no settings of its own; the sources
    // it runs bring theirs.
    return !source.name.empty() && source.name.size() <= kSourceNameLimit && client && node &&
           download && (source.aggregate || !source.hostKey.empty());
}

// Compares each pair once by starting j after i; the eight entries need 28 comparisons at most.
// FindSource stops at the first match, so the second of two equal names could never be reached by
// name.
constexpr bool NamesUnique() {
    for (std::size_t i = 0; i < std::size(kSources); ++i) {
        for (std::size_t j = i + 1; j < std::size(kSources); ++j) {
            if (kSources[i].name == kSources[j].name) return false;
        }
    }
    return true;
}

static_assert(std::all_of(std::begin(kSources), std::end(kSources), Sound),
              "a source needs a name of at most kSourceNameLimit characters, its client, "
              "one caption, a player when the tool downloads at its watch page and, unless it "
              "is an aggregate, its host's key");
static_assert(NamesUnique(), "two sources of one name");
// DefaultSource returns entry 0, so moving another entry to the front changes the default as well
// as the tree's order.
static_assert(!kSources[0].aggregate, "the default source is a real one");

}  // namespace

std::span<const Source> Sources() { return kSources; }

const Source& DefaultSource() { return kSources[0]; }

// The match is exact, case included: "Youtube" is found, "youtube" is not. An empty name gives
// null, since Sound admits no entry without a name.
const Source* FindSource(std::string_view name) {
    const auto found = std::find_if(std::begin(kSources), std::end(kSources),
                                    [&](const Source& source) { return source.name == name; });
    // Callers must test for null before use, as a name kept in a file may no longer be in the
    // table.
    return found == std::end(kSources) ? nullptr : &*found;
}

// The fixed caption is UTF-8 and is converted here, while the answer of `text` is returned
// untouched, so that function must already give code page 1254. It is not called for a fixed
// caption.
std::string NodeCaption(const Source& source,
                        const std::function<std::string(std::string_view key)>& text) {
    const TreeNode& node = source.node;
    return node.captionKey.empty() ? codec::Cp1254FromUtf8(node.caption) : text(node.captionKey);
}

}  // namespace pelorin
