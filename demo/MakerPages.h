#pragma once
// The pages of the program maker's web site: home, side panel, help, the
// player pages, the picture page and the files the program downloads.
#include <string>
#include <string_view>

#include "demo/Catalog.h"

namespace pelorin::demo {

// A whole UTF-8 page in the site's look around the given body.
std::string PelorinPage(std::string_view title, std::string_view body,
                        std::string_view extraStyle = {});

std::string HomePage();
std::string AdPage();
std::string HelpPage();
// Values are UTF-8 as decoded from the address; video is the catalogue entry
// they name, if any. A page given the address of the video's file names it
// in a video element, where download tools look for it.
std::string PlayerPage(std::string_view id, std::string_view source, std::string_view caption,
                       const Video* video, std::string_view fileAddress = {});
std::string PlayerWelcomePage();
// Shows the picture at address at 120 x 90, filling the page.
std::string PicturePage(std::string_view address);
std::string WatchPage(std::string_view id);
std::string NotFoundPage(std::string_view path);
std::string SetupProgram();

}  // namespace pelorin::demo
