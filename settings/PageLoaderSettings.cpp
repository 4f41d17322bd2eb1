#include "settings/PageLoaderSettings.h"

#include <charconv>
#include <string>
#include <string_view>

#include "settings/Error.h"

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

// The stored value, or `def` when there is none. A missing entry is written
// back as a template for the user; when that write fails (a folder or file
// that may not be written) the default is used all the same, since the
// limits are not worth ending the start-up for.
std::string ReadOrDefault(const IniFile& ini, std::string_view key, long def) {
    const std::string text = std::to_string(def);
    try {
        return ini.ReadOrStoreDefault("LOADER", key, text);
    } catch (const PelorinError&) {
        return text;
    }
}

}  // namespace

PageLoaderLimits ReadPageLoaderLimits(const IniFile& ini) {
    const PageLoaderLimits defaults;
    const long defSeconds = static_cast<long>(defaults.timeLimit.count() / 1000);
    const long defMiB = static_cast<long>(defaults.sizeLimit / (1024 * 1024));
    const long seconds =
        WholeNumber(ReadOrDefault(ini, "TimeLimit", defSeconds), defSeconds, kMaxTimeLimitSeconds);
    const long mib = WholeNumber(ReadOrDefault(ini, "SizeLimit", defMiB), defMiB, kMaxSizeLimitMiB);
    PageLoaderLimits limits;
    limits.timeLimit = std::chrono::seconds(seconds);
    limits.sizeLimit = static_cast<std::size_t>(mib) * 1024 * 1024;
    return limits;
}

}  // namespace pelorin
