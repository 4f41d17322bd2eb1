#pragma once
// Loading a player page into a view: an embed player's address inside the
// program's own framing page (EmbedFrame.h), any other address as it is.
#include <string>

namespace pelorin {

class IniFile;
class WebView;

void ShowPlayerPage(WebView& view, const IniFile& settings, const std::string& address);

}  // namespace pelorin
