#pragma once
// What a YouTube download is made of: the row it downloads and the token
// rule. The player address "/v/<video>" is loaded first; the token comes
// from the address where that load ended, and the file address is
// "/get_video?video_id=<video>&t=<token>".
#include <string>
#include <string_view>

namespace pelorin {

struct DownloadRow {
    std::string video;       // identifier, inserted into both addresses as is
    std::string source;      // the source's download rule decides what "İndir" does
    std::string title;       // the tool's downloads propose it as the file's name
    std::string watch = {};  // a live row's own watch address; empty: made from the id
};

// The text after the first "&t=" of an address, to its end; with no "&t=",
// the address from its third character on.
std::string DownloadToken(std::string_view locationUrl);

}  // namespace pelorin
