#include "library/DownloadTool.h"

#include <algorithm>

#include "library/ProcessSpawn.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/Text.h"

namespace pelorin {

std::string FindDownloadTool(const IniFile& settings, const std::string& pathVariable) {
    const std::string value = settings.ReadIni(kDownloadSection, kToolKey, kDefaultTool);
    const std::string_view tool = TrimControls(value);
    return FindProgram(std::string(tool.empty() ? kDefaultTool : tool), pathVariable);
}

bool WatchAddressAllowed(std::string_view address) {
    std::string_view rest;
    if (StartsWithNoCase(address, "http://")) {
        rest = address.substr(7);
    } else if (StartsWithNoCase(address, "https://")) {
        rest = address.substr(8);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
        return false;
    }
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

std::optional<std::vector<std::string>> ToolArguments(const std::string& toolPath,
                                                      const std::string& output,
                                                      std::string_view watchAddress) {
    if (!WatchAddressAllowed(watchAddress)) return std::nullopt;
    return std::vector<std::string>{toolPath,
                                    "--ignore-config",
                                    "--no-playlist",
                                    "--newline",
                                    "--no-part",
                                    "-f",
                                    std::string(kToolFormat),
                                    "-o",
                                    output,
                                    "--",
                                    codec::Utf8FromCp1254(watchAddress)};
}

}  // namespace pelorin
