#pragma once
// BrowseURL on a Linux desktop: the browser that the desktop names as the
// http handler (xdg-open when it names none), started by `launcher` with the
// page address as its only argument.
#include <string>

#include "library/desktop/BrowseUrl.h"
#include "library/desktop/XdgBrowserFinder.h"

namespace pelorin {

class DefaultBrowser {
  public:
    // `launcher` must outlive this object.
    DefaultBrowser(XdgEnvironment desktop, Launcher& launcher)
        : desktop_(std::move(desktop)), launcher_(launcher) {}

    // False when the desktop names no browser and there is no xdg-open.
    bool Open(const std::string& url);

  private:
    XdgEnvironment desktop_;
    Launcher& launcher_;
};

}  // namespace pelorin
