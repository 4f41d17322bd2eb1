#pragma once
// BrowseURL on the desktop: the default browser that xdg names, started by
// Qt without a shell, the page address its only argument.
#include <string>

#include "library/BrowseUrl.h"

namespace pelorin {

class QtLauncher : public Launcher {
  public:
    // `program` is a file-system path; `url` is code page 1254.
    void Launch(const std::string& program, const std::string& url) override;
};

// BrowseURL(url) with the desktop's default-browser command; false when the
// desktop names none and there is no xdg-open.
bool OpenInDefaultBrowser(const std::string& url);

}  // namespace pelorin
