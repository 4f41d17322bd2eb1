#pragma once
// The Dailymotion source: the service's public data API, which answers a
// search without a key. Its settings, the address of its one request, the
// reading of its answers (JSON) into rows and errors, and its search. Every
// answer is outside input, read with a JSON library and checked field by
// field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/LiveSearch.h"

namespace pelorin {

class IniFile;

inline constexpr std::string_view kDailymotionSource = "Dailymotion";

// Section DAILYMOTION of the settings file.
struct DailymotionSettings {
    std::string host = "https://api.dailymotion.com";  // Host
    int pages = 2;                                     // Pages (its range: the settings' table)
    std::string embed = "https://www.dailymotion.com/embed/video/";  // Embed
    std::string watch = "https://www.dailymotion.com/video/";        // Watch
    // The window also asks for the larger picture (thumbnail_240_url), for
    // screens of two device pixels a pixel; the command-line tool does not.
    bool largePictures = false;

    // Missing or unusable values read as their defaults; a Host that is not
    // https (http only for a loopback host) counts as missing.
    static DailymotionSettings Read(const IniFile& settings);
    // Embed and Watch alone, as Read gives them, without writing anything
    // back: a player or a link needs no settings written.
    static std::string ReadEmbed(const IniFile& settings);
    static std::string ReadWatch(const IniFile& settings);
};

// Page `page` (from 1) of the search for `text` (code page 1254, sent as
// UTF-8, trimmed), with the filters' parameters after the page's.
std::string DailymotionAddress(const DailymotionSettings& settings, std::string_view text, int page,
                               const LiveFilters& filters = {});

struct DailymotionPage {
    // The items with a string id, the first ApiLimits::kIdsPerPage distinct
    // ones; texts in UTF-8, the description cut to its first
    // ApiLimits::kDescriptionChars code points, `duration` as the grid
    // shows it.
    std::vector<LiveVideo> videos;
    bool hasMore = false;  // true only for a has_more that is true
};
// Nothing when the answer is not the expected JSON (or nests deeper than
// ApiLimits::kJsonDepth).
std::optional<DailymotionPage> ReadDailymotionAnswer(std::string_view json);

// The message of an error answer as plain UTF-8 text of at most 200
// characters; empty when the body holds none.
std::string ReadDailymotionError(std::string_view json);

// The search for `text` (code page 1254): at most settings.pages pages,
// while the answers say there are more. An id gives one row a search.
std::unique_ptr<ApiSteps> DailymotionSearch(SearchContext& context,
                                            const DailymotionSettings& settings,
                                            std::string_view text);

}  // namespace pelorin
