/*
 * Takes the program out of the finder's command text and hands it, with the address, to the
 * launcher.
 */
#include "library/desktop/BrowseUrl.h"

namespace pelorin {

std::string ProgramFromCommand(std::string_view commandText) {
    std::string_view rest = commandText;
    if (const auto open = rest.find('"'); open != std::string_view::npos) {
        rest.remove_prefix(open + 1);
    }
    // With no quote at all, `rest` is still the whole text, so this search fails too and the
    // result is empty.
    const auto close = rest.find('"');
    if (close == std::string_view::npos) return {};
    return std::string(rest.substr(0, close));
}

bool BrowseURL(const std::string& url, BrowserCommandFinder& finder, Launcher& launcher) {
    const std::string command = finder.CommandText();
    if (command.empty()) return false;
    launcher.Launch(ProgramFromCommand(command), url);
    return true;
}

}  // namespace pelorin
