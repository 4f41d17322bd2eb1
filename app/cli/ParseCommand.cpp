/*
 * Feeds saved result pages to the chosen source's parser. RunParse checks the arguments, reads the
 * files, then lets RunPages drive the parser over one context, which holds the settings, the
 * current page and the rows found so far. Once parsing has begun, PrintOutcome prints the rows and
 * picks the exit status, whether or not a parser threw.
 */
#include "app/cli/ParseCommand.h"

#include <iostream>
#include <optional>
#include <utility>

#include "app/cli/CliOptions.h"
#include "app/cli/CliOutput.h"
#include "app/cli/Commands.h"
#include "search/SearchContext.h"
#include "search/Sources.h"
#include "settings/Language.h"
#include "settings/Text.h"

namespace pelorin::cli {
namespace {

using Parser = bool (*)(SearchContext&);

// Runs the pages as one search: the counters carry over, and the run stops
// after the first page whose parser answers false.
void RunPages(BasicSearchContext& context, Parser parser, std::vector<std::string>& pages,
              std::ostream& err) {
    context.SetLangCode(ReadLangCode(context.Settings()));
    // Done once, before the loop, so that rows and counts build up over the pages.
    context.Results().Close();
    context.Results().Open();
    context.TotalFound() = 0;
    context.MilliyetTaken() = 0;
    for (size_t k = 0; k < pages.size(); ++k) {
        // Moves the page's text out, which leaves an empty string in the caller's vector.
        context.Pages().Assign(std::exchange(pages[k], {}));
        const bool more = parser(context);
        PrintPage(err, static_cast<int>(k + 1), more);
        if (!more) return;
    }
}

}  // namespace

int RunParse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::filesystem::path& defaultIni) {
    const auto options = ParseCliOptions(args);
    if (!options || options->operands.empty()) {
        PrintUsage(err);
        return kExitUsage;
    }
    std::vector<std::string> pages;
    // All files are read before parsing starts: if the second of two cannot be read, the status is
    // 2 and no row is printed.
    for (const auto& file : options->operands) {
        auto bytes = ReadWholeFile(file);
        if (!bytes) {
            err << "pelorin-cli: cannot read " << file << ": " << bytes.Error() << std::endl;
            return kExitUsage;
        }
        pages.push_back(std::move(*bytes));
    }

    BasicSearchContext context{IniFile(options->ini.value_or(defaultIni))};
    context.SetSearchSource(options->source);
    std::optional<std::string> failure;
    try {
        // The options name a result-page source.
        RunPages(context, FindSource(options->source)->pages->parse, pages, err);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    return PrintOutcome(out, err, context.Results(), failure, context.StatusText());
}

int RunParseCommand(int argc, char** argv) {
    // Skips argv[0]; with argc 0 the range is empty.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunParse(args, std::cout, std::cerr, DefaultIniPath());
}

}  // namespace pelorin::cli
