#pragma once
// The sources a search can ask, in one table: what the search run, the
// command-line tool, the tree, the demo-server child, the downloads, the
// player and the favourites know of each source comes from its entry here,
// and none of them compares source names itself. A source is one entry plus
// its client: a result-page parser with its page addresses, or an API client.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace pelorin {

class ApiFetcher;
class ApiSteps;
class IniFile;
class SearchContext;

enum class SourceKind {
    ResultPages,  // result pages loaded by the page loader and read by a parser
    Api,          // a service's API, asked through an ApiFetcher
};

// How a row of the source gets its picture when Ch1 is ticked.
enum class PictureRoute {
    BrowserCapture,  // the maker's picture page, captured in a hidden browser
    DirectFetch,     // the picture's own address, fetched as it is
};

// The source's node under "Video Ara" in the tree. Members left out of an
// entry keep the defaults below, so an entry says only what is its own.
struct TreeNode {
    // An interface text's key: the caption follows the language. When
    // empty, `caption` (UTF-8) is shown in every language.
    std::string_view captionKey = {};
    std::string_view caption = {};
    std::string_view icon;       // the picture's name among the program's resources
    bool pictureOption = false;  // Ch1 offered while the source is chosen
};

// A result-page source's client.
struct PageClient {
    // Page k's address (k from 1) on `host` ("host" or "host:port").
    // `encoded` is the search box as EncodeQuery gives it, `typed` the box
    // as it is (code page 1254).
    std::string (*address)(std::string_view host, std::string_view encoded, std::string_view typed,
                           int k);
    bool (*parse)(SearchContext&);  // whether the next page is to be loaded
    // For a page that a stop cut short while it loaded; null: `parse`.
    bool (*parseCut)(SearchContext&);
};

// An API source's client: the whole search for `text` (code page 1254) with
// the source's settings, rows into the context. Errors are PelorinErrors
// with the user's text.
using ApiClient = void (*)(SearchContext& context, const IniFile& settings, std::string_view text,
                           ApiFetcher& fetcher);
// A live source's search as steps that can run beside other sources' (all
// live sources in one search). Throws SourceNotReady when the source cannot
// search with these settings.
using ApiStepsClient = std::unique_ptr<ApiSteps> (*)(SearchContext& context,
                                                     const IniFile& settings,
                                                     std::string_view text);

// A source whose videos play from an embed address of its own (embed + id +
// "?autoplay=1") and whose watch page is the watch start + id; the two
// starts as the settings give them. A source without it plays on the
// maker's player page, and the link under that opens the page as it is.
struct EmbedPlayer {
    std::string (*embed)(const IniFile& settings);
    std::string (*watch)(const IniFile& settings);
    // For a source whose videos live on many hosts: the embed start of the
    // host a row's own watch page (`watch`, kept by the row) names; empty
    // when that page says none, and then `embed` plays it. Null: `embed`
    // always.
    std::string (*ownEmbed)(std::string_view watch, std::string_view id) = nullptr;
    // The other way: the watch page of an address ownEmbed's start gave
    // (with the id and "?autoplay=1"); empty for another address.
    std::string (*ownWatch)(std::string_view shown) = nullptr;
};

// How "İndir" keeps a row's video.
enum class DownloadRoute {
    None,       // it does not: the refusal is said, and nothing else
    SiteFiles,  // the host's player and file addresses, loaded in Web3
    // The download tool ([DOWNLOAD] Tool) at the video's watch page: the
    // watch start of the source's player + id. Needs `player`.
    ToolAtWatchPage,
};

// What "İndir" does with a row of the source.
struct DownloadRule {
    DownloadRoute route = DownloadRoute::None;
    // For DownloadRoute::None: the interface text's key said. Empty:
    // "onlyyoutube" (as for a source the table does not know).
    std::string_view refusal = {};
};

struct Source {
    std::string_view name;  // SOURCE of its rows, SearchSource, --source
    SourceKind kind;
    // A pseudo-source that runs other sources: its rows carry their own
    // sources' names, it has no settings of its own and no rows' rules.
    bool aggregate = false;
    // Its settings: the section and the keys it reads there, and the key
    // that names its host. A result-page source's host is "host:port" in
    // section HOSTS (a missing one reads as the demo address); an API
    // source's is an address with its scheme.
    std::string_view section = {};
    std::span<const std::string_view> keys = {};
    std::string_view hostKey = {};
    TreeNode node;
    PictureRoute pictures;
    const EmbedPlayer* player = nullptr;  // null: the maker's player page
    DownloadRule download = {};
    const PageClient* pages = nullptr;  // for SourceKind::ResultPages
    ApiClient api = nullptr;            // for SourceKind::Api
    // For a live source: its search, run by the aggregate with the others.
    ApiStepsClient steps = nullptr;
};

// The favourites keep a source's name in this many characters (the SOURCE
// column of the favourites file); every name in the table fits.
inline constexpr std::size_t kSourceNameLimit = 20;

// Every source, in the tree's order; the first is the default source (the
// one a start-up chooses, and the one the tree's group node stands for).
std::span<const Source> Sources();
const Source& DefaultSource();
// The entry named exactly `name`; null for a name the table does not know.
const Source* FindSource(std::string_view name);
// The source's caption as the tree shows it, in code page 1254: the text of
// its caption's key as `text` reads it, or its fixed caption.
std::string NodeCaption(const Source& source,
                        const std::function<std::string(std::string_view key)>& text);

}  // namespace pelorin
