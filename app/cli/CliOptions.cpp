/*
 * Turns an argument list into CliOptions in a single pass, then checks the source against the
 * sources' table, so options that come back name a known source the command may use. The same
 * test, Offered, builds the list of names for the usage text, which keeps the two in step.
 * DefaultIniPath works apart from this: it finds the file layout from the running executable's
 * place and may create the user's files on the way.
 */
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
        // A single dash makes no option: -x is kept as an operand.
        if (optionsEnded || !arg.starts_with("--")) {
            options.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json" && apiSources) {
            options.json = true;
        } else if ((arg == "--sort" || arg == "--date" || arg == "--duration") && apiSources &&
                   i + 1 < args.size()) {
            // arg still refers to the option after ++i, since it is bound to the element and not
            // to the index. The value is taken as it stands, even when it begins with two dashes.
            const std::string& value = args[++i];
            bool known = false;
            if (arg == "--sort") {
                const auto sort = ParseLiveSort(value);
                if ((known = sort.has_value())) options.filters.sort = *sort;
            } else if (arg == "--date") {
                const auto date = ParseLiveDate(value);
                if ((known = date.has_value())) options.filters.date = *date;
            } else {
                const auto duration = ParseLiveDuration(value);
                if ((known = duration.has_value())) options.filters.duration = *duration;
            }
            if (!known) return std::nullopt;
            // Set even when the value equals the default, so a filter that was given can be told
            // from one left out.
            options.filtersGiven = true;
        } else if ((arg == "--source" || arg == "--ini") && i + 1 < args.size()) {
            if (arg == "--source") {
                options.source = args[++i];
            } else {
                options.ini = args[++i];
            }
        } else {
            // Also reached by a known option with no value after it, or one that apiSources rules
            // out, such as --json for parse.
            return std::nullopt;
        }
    }
    const Source* source = FindSource(options.source);
    if (!source || !Offered(*source, apiSources)) return std::nullopt;
    return options;
}

bool TakesLiveFilters(std::string_view source) {
    const Source* entry = FindSource(source);
    return entry && entry->kind == SourceKind::Api;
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
    // Without a readable link the current folder takes the executable's place, and the lookup goes
    // on.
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
