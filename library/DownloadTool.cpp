/*
 * Turns the tool setting and a video's id or watch address into what a download starts with: the
 * program's path and its argument vector. ToolWatchAddress picks the page, and ToolArguments tests
 * that page again before it builds the vector, so a caller cannot get arguments for an address
 * that is not allowed. The functions keep no state. Ids and watch addresses come in as code page
 * 1254 and become UTF-8 on their way into the tool's arguments.
 */
#include "library/DownloadTool.h"

#include "library/ProcessSpawn.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/RemoteAddress.h"
#include "settings/Text.h"

namespace pelorin {

std::string FindDownloadTool(const IniFile& settings, const std::string& pathVariable) {
    const std::string value = settings.ReadOrStoreDefault(kDownloadSection, kToolKey, kDefaultTool);
    // A setting that is there but blank is treated like a missing one: both end at kDefaultTool.
    const std::string_view tool = TrimControls(value);
    return FindProgram(std::string(tool.empty() ? kDefaultTool : tool), pathVariable);
}

std::string EnvironmentValue(const std::vector<std::string>& environment, std::string_view name) {
    for (const std::string& entry : environment) {
        // The '=' must follow the name at once, so PATH does not match "PATHEXT=x", while
        // "PATH=/bin" gives "/bin". The size test comes first because it makes the index valid.
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
            return entry.substr(name.size() + 1);
        }
    }
    return {};
}

std::string WatchPageAddress(std::string_view watchStart, std::string_view id) {
    return std::string(watchStart) + PercentEncodeComponent(codec::Utf8FromCp1254(id));
}

bool WatchAddressAllowed(std::string_view address) {
    // No blank anywhere: the address is one argument of the tool.
    return address.find(' ') == std::string_view::npos && IsWebAddress(address);
}

std::string ToolWatchAddress(std::string_view watchStart, std::string_view id,
                             std::string_view watch) {
    if (!watch.empty() && WatchAddressAllowed(watch)) return std::string(watch);
    return WatchPageAddress(watchStart, id);
}

std::optional<std::vector<std::string>> ToolArguments(const std::string& toolPath,
                                                      const std::string& output,
                                                      std::string_view watchAddress,
                                                      const std::vector<std::string>& options) {
    if (!WatchAddressAllowed(watchAddress)) return std::nullopt;
    std::vector<std::string> args{toolPath, "--ignore-config", "--no-playlist", "--newline"};
    // Options replace the one-file format altogether; the two are not combined.
    if (options.empty()) {
        args.insert(args.end(), {"-f", std::string(kToolFormat)});
    } else {
        args.insert(args.end(), options.begin(), options.end());
    }
    args.insert(args.end(), {"-o", output, "--", codec::Utf8FromCp1254(watchAddress)});
    return args;
}

}  // namespace pelorin
