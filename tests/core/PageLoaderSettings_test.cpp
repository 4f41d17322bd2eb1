/*
 * Checks the time and size limits that ReadPageLoaderLimits takes from the LOADER section, first
 * with nothing set, then with pairs of texts written to the settings file and read back.
 */
#include "settings/PageLoaderSettings.h"

#include <gtest/gtest.h>

#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

TEST(PageLoaderSettings, ReadsWholeNumbersByTheTablesRule) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    const PageLoaderLimits defaults = ReadPageLoaderLimits(ini);
    EXPECT_EQ(defaults.timeLimit, std::chrono::seconds(30));
    EXPECT_EQ(defaults.sizeLimit, 64u << 20);
    // The default passed here is empty, so "30" can only be what the first read stored.
    EXPECT_EQ(ini.ReadOrStoreDefault("LOADER", "TimeLimit", ""),
              "30");  // written back as a template

    // Sizes are in units of 1 << 20 bytes. Zero, a negative number, a unit or a fraction gives the
    // default, while a number too long for 64 bits still counts as too high and gives the maximum.
    struct Case {
        const char* time;
        const char* size;
        long seconds;
        std::size_t bytes;
    } cases[] = {
        {"5", "1", 5, 1u << 20},
        {"0", "-3", 30, 64u << 20},
        {"10s", "1.5", 30, 64u << 20},
        // Above the range: its highest, as the settings page shows it.
        {"86401", "4097", 86400, std::size_t{4096} << 20},
        {"100000", "99999999999999999999", 86400, std::size_t{4096} << 20},
        {"86400", "4096", 86400, std::size_t{4096} << 20},
    };
    for (const auto& c : cases) {
        ini.WriteIni("LOADER", "TimeLimit", c.time);
        ini.WriteIni("LOADER", "SizeLimit", c.size);
        const PageLoaderLimits limits = ReadPageLoaderLimits(ini);
        EXPECT_EQ(limits.timeLimit, std::chrono::seconds(c.seconds)) << c.time;
        EXPECT_EQ(limits.sizeLimit, c.bytes) << c.size;
    }
}

}  // namespace
}  // namespace pelorin
