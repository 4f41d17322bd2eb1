/*
 * Reads the page loader's time and size limits from the settings.
 */
#include "settings/PageLoaderSettings.h"

#include "settings/SettingsTable.h"

namespace pelorin {

PageLoaderLimits ReadPageLoaderLimits(const IniFile& ini) {
    const long seconds = ReadNumber(ini, SettingRow("LOADER", "TimeLimit"));
    const long mib = ReadNumber(ini, SettingRow("LOADER", "SizeLimit"));
    PageLoaderLimits limits;
    limits.timeLimit = std::chrono::seconds(seconds);
    // Converted before multiplying, so the product is formed in size_t: 2 MiB gives 2097152.
    limits.sizeLimit = static_cast<std::size_t>(mib) * 1024 * 1024;
    return limits;
}

}  // namespace pelorin
