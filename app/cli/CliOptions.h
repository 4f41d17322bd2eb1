#pragma once
// Options shared by the commands: --source NAME, --ini FILE and operands.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::cli {

struct CliOptions {
    std::string source;                        // "Youtube", "Google" or "Milliyet"
    std::optional<std::filesystem::path> ini;  // --ini FILE
    std::vector<std::string> operands;
};

// `args` excludes the command's name. Nothing on a usage error: an unknown
// option, an option without its value, or a missing or unknown source. "--"
// ends the options.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args);

// The settings file of the `pelorin` program beside this executable.
std::filesystem::path DefaultIniPath();

}  // namespace pelorin::cli
