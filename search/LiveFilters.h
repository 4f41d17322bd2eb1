#pragma once
// The order and filters a live search asks its source for, and where each
// live source's next page starts when a search is continued ("more
// results"). Each source words them its own way in its requests; these are
// the choices as the user made them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

class ResultTable;

enum class LiveSort { Relevance, Views, Date };
enum class LiveDate { Any, Hour, Today, Week, Month, Year };
enum class LiveDuration { Any, Short, Medium, Long };

struct LiveFilters {
    LiveSort sort = LiveSort::Relevance;
    LiveDate date = LiveDate::Any;
    LiveDuration duration = LiveDuration::Any;
    std::int64_t now = 0;  // the search's time, Unix seconds

    // The defaults: no filter asks for anything.
    bool Plain() const {
        return sort == LiveSort::Relevance && date == LiveDate::Any &&
               duration == LiveDuration::Any;
    }
    // The start of the date filter's period (the search's time less the
    // period), Unix seconds; nothing for LiveDate::Any.
    std::optional<std::int64_t> Since() const;
    // Whether a duration of `seconds` (-1: unknown) stays under the duration
    // filter: short below 4 minutes, medium 4 to 20, long above 20; an
    // unknown one always does.
    bool DurationFits(std::int64_t seconds) const;
};

// The names the command line and the settings use: relevance|views|date,
// any|hour|today|week|month|year, any|short|medium|long. Nothing for
// another name.
std::optional<LiveSort> ParseLiveSort(std::string_view name);
std::optional<LiveDate> ParseLiveDate(std::string_view name);
std::optional<LiveDuration> ParseLiveDuration(std::string_view name);
std::string_view LiveSortName(LiveSort sort);
std::string_view LiveDateName(LiveDate date);
std::string_view LiveDurationName(LiveDuration duration);

// Unix seconds as "YYYY-MM-DDTHH:MM:SSZ" (UTC).
std::string Rfc3339(std::int64_t seconds);
// A published time as the services write it, as Unix seconds: Unix
// seconds themselves, or "YYYY-MM-DD[THH:MM:SS[.fff]][Z|±hh:mm]". Nothing for
// anything else.
std::optional<std::int64_t> PublishedSeconds(std::string_view text);

// One live search's lasting state, kept from a search to the "more
// results" that continue it: its text and filters, and for every source
// that has more, where its next page starts (a page number, an offset or a
// token, each source its own). A search that continues the last one finds
// `continuing` set; every source without an entry then asks nothing.
struct LiveRun {
    std::string source;  // the source searched (an aggregate's name for all)
    std::string text;    // code page 1254
    LiveFilters filters;
    std::map<std::string, std::string, std::less<>> next;  // by source name
    bool continuing = false;

    bool HasMore() const { return !next.empty(); }
};

// The order a live search's filters give the grid: by published time,
// newest first, for LiveSort::Date; else by views, as for every search.
void ApplyLiveOrder(ResultTable& table, const LiveFilters& filters);

}  // namespace pelorin
