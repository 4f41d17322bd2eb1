#pragma once
// Options shared by the commands: --source NAME, --ini FILE and operands.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "search/LiveFilters.h"

namespace pelorin::cli {

struct CliOptions {
    std::string source;                        // a source's name in the sources' table
    std::optional<std::filesystem::path> ini;  // --ini FILE
    std::vector<std::string> operands;
    // The search command's: --json, and the live sources' --sort, --date
    // and --duration (each of them given or not).
    bool json = false;
    LiveFilters filters;
    bool filtersGiven = false;
};

// `args` excludes the command's name. Nothing on a usage error: an unknown
// option, an option without its value, or a missing or unknown source (an
// API source only where `apiSources` allows it: it has no pages to parse).
// "--" ends the options. --json, --sort relevance|views|date, --date
// any|hour|today|week|month|year and --duration any|short|medium|long only
// where `apiSources` allows them; another value is a usage error.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args,
                                          bool apiSources = false);

// Whether the source may take --sort, --date and --duration: a live source,
// or all of them in one search.
bool TakesLiveFilters(std::string_view source);

// The names --source takes, in the sources' table's order, joined by '|'.
std::string SourceChoices(bool apiSources);

// The settings file of the `pelorin` program installed with this executable:
// beside it, or the user's when its folder may not be written (made from the
// installed defaults when missing; see FileLayout).
std::filesystem::path DefaultIniPath();

}  // namespace pelorin::cli
