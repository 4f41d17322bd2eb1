#pragma once
// The PeerTube source: the search API of a PeerTube instance or of a search
// index over many (SepiaSearch by default), which answers without a key.
// Its settings, the address of its one request, the reading of its answers
// (JSON) into rows and errors, and its search. Every answer is outside
// input, read with a JSON library and checked field by field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/LiveSearch.h"

namespace pelorin {

class IniFile;

inline constexpr std::string_view kPeerTubeSource = "PeerTube";

// Section PEERTUBE of the settings file.
struct PeerTubeSettings {
    static constexpr int kMaxPages = 10;
    static constexpr int kPageSize = 50;

    std::string host = "https://sepiasearch.org";  // Host
    int pages = 2;                                 // Pages, 1..kMaxPages

    // Missing or unusable values read as their defaults; a Host that is not
    // https (http only for a loopback host) counts as missing.
    static PeerTubeSettings Read(const IniFile& settings);
    // The player's and the watch page's starts (Host + "/videos/embed/",
    // Host + "/w/"), without writing anything back.
    static std::string ReadEmbed(const IniFile& settings);
    static std::string ReadWatch(const IniFile& settings);
};

// The embed start of the instance a watch page "https://HOST/w/ID" names
// (http for a loopback host): "https://HOST/videos/embed/"; empty for any
// other address. A video a search index found lives on its own instance.
std::string PeerTubeEmbedFromWatch(std::string_view watch, std::string_view id);
// The watch page "https://HOST/w/ID" of a player address
// "https://HOST/videos/embed/ID?autoplay=1" with a plain ID (letters,
// digits, "-", "_"); empty for any other address.
std::string PeerTubeWatchFromEmbed(std::string_view shown);

// The search for `text` (code page 1254, sent as UTF-8, trimmed) from result
// `start` (0, 50, 100, …), with the filters' parameters.
std::string PeerTubeAddress(const PeerTubeSettings& settings, std::string_view text, int start,
                            const LiveFilters& filters = {});

struct PeerTubePage {
    // The items with a string uuid, the first distinct ones of the page;
    // texts in UTF-8, `duration` as the grid shows it, `watch` as the row
    // keeps it.
    struct Item {
        std::string uuid;
        LiveVideo video;
    };
    std::vector<Item> items;
    std::size_t count = 0;              // the items of `data`, read or not
    std::optional<std::int64_t> total;  // when a whole number
};
// Nothing when the answer is not the expected JSON (or nests deeper than
// ApiLimits::kJsonDepth). `host` completes relative addresses.
std::optional<PeerTubePage> ReadPeerTubeAnswer(std::string_view json, std::string_view host);

// The message of an error answer (its detail, else error, else title) as
// UTF-8 text of at most 200 characters; empty when the body holds none.
std::string ReadPeerTubeError(std::string_view json);

// The search for `text` (code page 1254): at most settings.pages pages,
// while the answers say there are more. A uuid gives one row a search.
std::unique_ptr<ApiSteps> PeerTubeSearch(SearchContext& context, const PeerTubeSettings& settings,
                                         std::string_view text);

}  // namespace pelorin
