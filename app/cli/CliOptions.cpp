#include "app/cli/CliOptions.h"

#include <system_error>

#include "library/FileLayout.h"
#include "library/ProcessSpawn.h"
#include "search/Sources.h"

namespace pelorin::cli {
namespace {

bool Offered(const Source& source, bool apiSources) {
    return source.kind == SourceKind::ResultPages || apiSources;
}

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, bool apiSources) {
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
    const Source* source = FindSource(options.source);
    if (!source || !Offered(*source, apiSources)) return std::nullopt;
    return options;
}

std::string SourceChoices(bool apiSources) {
    std::string choices;
    for (const Source& source : Sources()) {
        if (!Offered(source, apiSources)) continue;
        if (!choices.empty()) choices += '|';
        choices += source.name;
    }
    return choices;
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
        static_cast<void>(PrepareFiles(layout, runner));
    }
    return layout.settingsFile;
}

}  // namespace pelorin::cli
