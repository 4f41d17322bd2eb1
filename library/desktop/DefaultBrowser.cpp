/*
 * Builds a new runner and finder at each call, so no lookup is kept here between calls.
 */
#include "library/desktop/DefaultBrowser.h"

#include "library/desktop/ProcessSpawn.h"

namespace pelorin {

bool DefaultBrowser::Open(const std::string& url) {
    SpawnRunner runner(desktop_.path);
    XdgBrowserFinder finder(runner, desktop_);
    return BrowseURL(url, finder, launcher_);
}

}  // namespace pelorin
