#pragma once
// The Internet Archive source: the archive's advanced search over its films
// (media type "movies"), which answers without a key. Its settings, the
// address of its one request, the reading of its answers (JSON) into rows
// and errors, and its search. Every answer is outside input, read with a
// JSON library and checked field by field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/LiveSearch.h"

namespace pelorin {

class IniFile;

inline constexpr std::string_view kArchiveSource = "Archive";

// Section ARCHIVE of the settings file.
struct ArchiveSettings {
    static constexpr int kMaxPages = 10;
    static constexpr int kPageSize = 50;

    std::string host = "https://archive.org";  // Host
    int pages = 2;                             // Pages, 1..kMaxPages

    // Missing or unusable values read as their defaults; a Host that is not
    // https (http only for a loopback host) counts as missing.
    static ArchiveSettings Read(const IniFile& settings);
    // The player's and the watch page's starts (Host + "/embed/", Host +
    // "/details/"), without writing anything back.
    static std::string ReadEmbed(const IniFile& settings);
    static std::string ReadWatch(const IniFile& settings);
};

// Page `page` (from 1) of the search for `text` (code page 1254, sent as
// UTF-8, trimmed) among the films, with the filters' date and order (the
// duration filter is the reader's: see ArchiveSearch).
std::string ArchiveAddress(const ArchiveSettings& settings, std::string_view text, int page,
                           const LiveFilters& filters = {});

// A description as plain text: HTML tags left out, the five XML entities
// and numeric character references decoded, each run of white space one
// blank, no blank at either end. UTF-8.
std::string PlainDescription(std::string_view html);
// A run time "H:MM:SS", "M:SS", "MM:SS" or a whole number of seconds as the
// grid shows it (m:ss, h:mm:ss); empty for anything else.
std::string ArchiveRuntime(std::string_view runtime);

struct ArchivePage {
    // The docs with a string identifier, the first distinct ones of the
    // page; texts in UTF-8, `duration` as the grid shows it.
    std::vector<LiveVideo> videos;
    std::size_t count = 0;                 // the docs, read or not
    std::optional<std::int64_t> numFound;  // when a whole number
};
// Nothing when the answer is not the expected JSON (or nests deeper than
// ApiLimits::kJsonDepth). `host` makes the picture's and the watch page's
// addresses.
std::optional<ArchivePage> ReadArchiveAnswer(std::string_view json, std::string_view host);

// The `error` text of an error answer, at most 200 characters of UTF-8;
// empty when the body holds none.
std::string ReadArchiveError(std::string_view json);

// The search for `text` (code page 1254): at most settings.pages pages,
// while the answers say there are more. An identifier gives one row a
// search; with a duration filter, a row whose known run time is outside it
// is left out.
std::unique_ptr<ApiSteps> ArchiveSearch(SearchContext& context, const ArchiveSettings& settings,
                                        std::string_view text);

}  // namespace pelorin
