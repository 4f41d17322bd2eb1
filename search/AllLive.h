#pragma once
// All live sources in one search: every live source that can search with
// its settings runs at the same time, each with its own pages, its rows
// into the one table as they come (each keeping its own SOURCE). One
// source's error ends that source alone.
#include <memory>
#include <string_view>

namespace pelorin {

class ApiFetcher;
class ApiSearch;
class IniFile;
class SearchContext;

inline constexpr std::string_view kAllLiveSource = "AllLive";

// The sources' table's live sources for `text` (code page 1254). A source
// that is not ready (no key) is left out, and the status text says so once,
// before the counts (and the context's run note holds it). When all have
// ended, throws SourceErrors when any failed (AllFailed when every one that
// searched did); a stop ends them all.
void SearchAllLive(SearchContext& context, const IniFile& settings, std::string_view text,
                   ApiFetcher& fetcher);
// The same search as steps for a caller that runs them itself; its Ended
// throws the SourceErrors.
std::unique_ptr<ApiSearch> AllLiveSearch(SearchContext& context, const IniFile& settings,
                                         std::string_view text);

}  // namespace pelorin
