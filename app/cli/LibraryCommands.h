#pragma once
// The library's commands of pelorin-cli: following channels (subscribe,
// unsubscribe, subscriptions), their lists as files (import, export) and
// their latest videos (feed). Each takes --db FILE (default: the program's
// library) and --ini FILE.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace pelorin::cli {

struct LibraryDefaults {
    std::filesystem::path db;
    std::filesystem::path ini;
};

// `command` is the command's name; `args` exclude it. False in *known when
// `command` is none of these.
int RunLibraryCommand(const std::string& command, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err, const LibraryDefaults& defaults);

bool IsLibraryCommand(const std::string& command);

// The program's own library and settings file, as the program finds them.
LibraryDefaults DefaultLibraryPaths();

}  // namespace pelorin::cli
