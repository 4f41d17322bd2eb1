#include "settings/PageLoaderSettings.h"

#include <charconv>
#include <string>

namespace pelorin {
namespace {

long WholeNumber(const std::string& text, long def, long max) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > max) {
        return def;
    }
    return value;
}

}  // namespace

PageLoaderLimits ReadPageLoaderLimits(const IniFile& ini) {
    const PageLoaderLimits defaults;
    const long defSeconds = static_cast<long>(defaults.timeLimit.count() / 1000);
    const long defMiB = static_cast<long>(defaults.sizeLimit / (1024 * 1024));
    const long seconds = WholeNumber(ini.ReadIni("LOADER", "TimeLimit", std::to_string(defSeconds)),
                                     defSeconds, kMaxTimeLimitSeconds);
    const long mib = WholeNumber(ini.ReadIni("LOADER", "SizeLimit", std::to_string(defMiB)), defMiB,
                                 kMaxSizeLimitMiB);
    PageLoaderLimits limits;
    limits.timeLimit = std::chrono::seconds(seconds);
    limits.sizeLimit = static_cast<std::size_t>(mib) * 1024 * 1024;
    return limits;
}

}  // namespace pelorin
