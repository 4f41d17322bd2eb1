#include "app/cli/CliOptions.h"

#include <system_error>

#include "library/FileLayout.h"
#include "library/ProcessSpawn.h"

namespace pelorin::cli {

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, bool live) {
    CliOptions options;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !arg.starts_with("--")) {
            options.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if ((arg == "--source" || arg == "--ini") && i + 1 < args.size()) {
            if (arg == "--source") {
                options.source = args[++i];
            } else {
                options.ini = args[++i];
            }
        } else {
            return std::nullopt;
        }
    }
    const auto& s = options.source;
    const bool known =
        s == "Youtube" || s == "Google" || s == "Milliyet" || (live && s == "YoutubeLive");
    if (!known) return std::nullopt;
    return options;
}

std::filesystem::path DefaultIniPath() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto folder = ec ? std::filesystem::current_path(ec) : self.parent_path();
    const FileLayout layout =
        ChooseFileLayout(folder / "pelorin", UserFolders::FromProcess(), InstallPaths::Built());
    // An installed tool's first run makes the user's files as the program's
    // first start would; what fails shows as the settings file's own error.
    if (!layout.besideProgram && !std::filesystem::exists(layout.settingsFile, ec)) {
        SpawnRunner runner("");
        PrepareFiles(layout, runner);
    }
    return layout.settingsFile;
}

}  // namespace pelorin::cli
