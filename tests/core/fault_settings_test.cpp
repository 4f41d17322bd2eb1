// The settings file under bad conditions: a folder the program may not write
// to, and files that are not what an INI file should be.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "search/SearchRun.h"
#include "settings/Error.h"
#include "settings/IniFile.h"
#include "settings/PageLoaderSettings.h"
#include "tests/core/FaultProcess.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The executable's folder is read-only: every write fails with the exact
// message, reads of stored texts go on working, and the file is untouched.
TEST(FaultSettings, ReadOnlyFolderRefusesWritesAndKeepsTheFileWhole) {
    test::TempFolder folder;
    const fs::path path = folder / "pelorin.Ini";
    const std::string original = "[LANG]\r\nLANGUAGE=TR\r\n\r\n[LTR]\r\nStart=Ba\xFEl\xFDyor\r\n";
    test::WriteFileBytes(path, original);
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);

    bool dropped = false;
    const std::string report = test::RunUnprivileged(
        [&] {
            const IniFile ini(path);
            const std::string expected = "Unable to write to " + path.string();
            std::string problems;
            const auto mustFail = [&](const char* what, const std::function<void()>& write) {
                try {
                    write();
                    problems += std::string(what) + " succeeded; ";
                } catch (const PelorinError& e) {
                    if (e.what() != expected) problems += what + ": '"s + e.what() + "'; ";
                }
            };
            if (ini.ReadOrStoreDefault("LANG", "LANGUAGE", "ENG") != "TR")
                problems += "read failed; ";
            mustFail("WriteIni", [&] { ini.WriteIni("LANG", "LANGUAGE", "ENG"); });
            mustFail("storing a default",
                     [&] { ini.ReadOrStoreDefault("LTR", "Find", "Bulunan"); });
            if (ini.ReadOrStoreDefault("LTR", "Start", "x") != "Ba\xFEl\xFDyor")
                problems += "read after; ";
            return problems;
        },
        dropped);
    if (report == test::kCannotDrop) GTEST_SKIP() << "root here cannot switch to nobody";
    EXPECT_EQ(report, "") << (dropped ? "as nobody" : "as the owner");
    EXPECT_EQ(test::ReadFileBytes(path), original);
    EXPECT_EQ(test::EntriesIn(folder.Path()), 1) << "a temporary file was left behind";
}

std::string RandomBytes(std::size_t size) {
    std::mt19937 random(8);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Damaged files are read without a crash, and a write leaves a file whose
// entries, old and new, read back.
TEST(FaultSettings, CorruptFilesStayReadableAfterAWrite) {
    const std::string longValue(3 << 20, 'k');
    const struct {
        const char* name;
        std::string content;
        std::string language;  // what [LANG] LANGUAGE reads before and after the write
    } cases[] = {
        {"binary garbage", RandomBytes(64 << 10), "TR"},
        {"very long line", "[LTR]\r\nFind=" + longValue + "\r\n[LANG]\r\nLANGUAGE=ENG\r\n", "ENG"},
        {"no line ends", Repeat("[LANG] LANGUAGE=ENG ", 50000), "TR"},
        {"lone CRs", "[LANG]\rLANGUAGE=ENG\r[LTR]\rFind=Bul\r", "ENG"},
        {"NULs", "[LANG]\0\r\nLANGUAGE=ENG\0\r\n\0\0"s, "ENG\0"s},
        {"only brackets", std::string(1 << 20, '['), "TR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const IniFile ini(folder / "pelorin.Ini");
        test::WriteFileBytes(ini.Path(), c.content);
        EXPECT_EQ(ini.ReadOrStoreDefault("LANG", "LANGUAGE", "TR"), c.language);
        ASSERT_NO_THROW(ini.WriteIni("HOSTS", "Youtube", "127.0.0.1:8461"));
        EXPECT_EQ(ini.ReadOrStoreDefault("HOSTS", "Youtube", "x"), "127.0.0.1:8461");
        EXPECT_EQ(ini.ReadOrStoreDefault("LTR", "Stop", "Bitti"), "Bitti");
        EXPECT_EQ(ini.ReadOrStoreDefault("LTR", "Stop", "other"), "Bitti");
        EXPECT_EQ(ini.ReadOrStoreDefault("LANG", "LANGUAGE", "TR"), c.language);
        if (std::string(c.name) == "very long line") {
            EXPECT_EQ(ini.ReadOrStoreDefault("LTR", "Find", "x"), longValue);
        }
        EXPECT_GE(test::ReadFileBytes(ini.Path()).size(), c.content.size());
    }
}

// The hosts and the loader's limits are read at start-up and their missing
// entries written back; a settings file that cannot be written must not end
// the start-up there: the entries that are stored count, the rest are the
// defaults. Each case fails to write for root as well.
TEST(FaultSettings, HostsAndLoaderLimitsFallBackToDefaultsWhenTheWriteBackFails) {
    const struct {
        const char* name;
        std::function<fs::path(const test::TempFolder&)> make;  // gives the settings path
        std::string google;                                     // Hosts::Read's google
        long seconds;                                           // TimeLimit read
    } cases[] = {
        {"a folder in the file's place",
         [](const test::TempFolder& folder) {
             fs::create_directory(folder / "pelorin.Ini");
             return folder / "pelorin.Ini";
         },
         "127.0.0.1:8461", 30},
        {"a plain file in the folder's place",
         [](const test::TempFolder& folder) {
             test::WriteFileBytes(folder / "bin", "x");
             return folder / "bin" / "pelorin.Ini";
         },
         "127.0.0.1:8461", 30},
        {"a read-only file with some entries",
         [](const test::TempFolder& folder) {
             const fs::path path = folder / "pelorin.Ini";
             test::WriteFileBytes(path,
                                  "[HOSTS]\r\nGoogle=10.0.0.1:80\r\n[LOADER]\r\n"
                                  "TimeLimit=7\r\n");
             fs::permissions(
                 path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return path;
         },
         "10.0.0.1:80", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const IniFile ini(c.make(folder));
        ASSERT_THROW(ini.WriteIni("HOSTS", "Maker", "x"), PelorinError) << "the write must fail";
        Hosts hosts;
        ASSERT_NO_THROW(hosts = Hosts::Read(ini));
        EXPECT_EQ(hosts.maker, Hosts::kDemoDefault);
        EXPECT_EQ(hosts.Site("Youtube"), Hosts::kDemoDefault);
        EXPECT_EQ(hosts.Site("Google"), c.google);
        EXPECT_EQ(hosts.Site("Milliyet"), Hosts::kDemoDefault);
        PageLoaderLimits limits;
        ASSERT_NO_THROW(limits = ReadPageLoaderLimits(ini));
        EXPECT_EQ(limits.timeLimit, std::chrono::seconds(c.seconds));
        EXPECT_EQ(limits.sizeLimit, PageLoaderLimits().sizeLimit);
    }
}

}  // namespace
}  // namespace pelorin
