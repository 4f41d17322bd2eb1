#pragma once
// The default browser on a Linux desktop: the desktop entry that
// `xdg-mime query default x-scheme-handler/http` names, and the program of
// its Exec line; xdg-open when no handler is registered or its Exec line is
// more than a program that takes the address.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library/desktop/BrowseUrl.h"
#include "library/desktop/ProcessSpawn.h"

namespace pelorin {

struct XdgEnvironment {
    std::string path;                             // PATH value
    std::vector<std::filesystem::path> dataDirs;  // XDG_DATA_HOME, then each of XDG_DATA_DIRS

    // From this process's environment, with the XDG defaults
    // ($HOME/.local/share; /usr/local/share:/usr/share).
    static XdgEnvironment FromProcess();
};

class XdgBrowserFinder : public BrowserCommandFinder {
  public:
    // `runner` runs xdg-mime; it must outlive the finder.
    XdgBrowserFinder(CommandRunner& runner, XdgEnvironment env)
        : runner_(runner), env_(std::move(env)) {}

    // "\"/absolute/program\" %1", or empty when neither the handler's
    // program nor xdg-open can be found.
    std::string CommandText() override;

    // Absolute path of the http handler's program, or empty.
    std::string HandlerProgram();

  private:
    CommandRunner& runner_;
    XdgEnvironment env_;
};

// The program of the Exec key in the [Desktop Entry] group of a desktop
// file's text, read as the desktop entry rules read it (the file's escapes,
// then the Exec quoting and field codes). Empty unless the line is that
// program, options if any, and a field code for the address last: the
// program opens the address given alone. Any other line is for xdg-open to
// run.
std::string DesktopEntryProgram(std::string_view desktopFile);

}  // namespace pelorin
