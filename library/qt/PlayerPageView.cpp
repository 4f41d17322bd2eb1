/*
 * EmbedFrameOrigin decides from settings and address: with an origin the framing page is shown,
 * without one the view navigates directly.
 */
#include "library/qt/PlayerPageView.h"

#include "library/EmbedFrame.h"
#include "settings/qt/WebView.h"

namespace pelorin {

void ShowPlayerPage(WebView& view, const IniFile& settings, const std::string& address) {
    if (const auto origin = EmbedFrameOrigin(settings, address)) {
        view.ShowFramed(address, *origin, EmbedFramePage(address));
    } else {
        view.Navigate(address);
    }
}

}  // namespace pelorin
