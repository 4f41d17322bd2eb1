// The settings files the program ships: the build folder's default and the
// installed one made from it. A section or key written twice would leave the
// first one winning and the second one dead (an older text in place of the
// newer one).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "library/ProcessSpawn.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/Text.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

// Every section or key met twice, as "[SECTION]" or "SECTION/key".
std::vector<std::string> Repeated(const std::string& bytes) {
    std::vector<std::string> repeated;
    std::set<std::string> sections;
    std::map<std::string, std::set<std::string>> keys;
    std::string section;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            if (!sections.insert(section).second) repeated.push_back("[" + section + "]");
            continue;
        }
        const std::string key = line.substr(0, line.find('='));
        if (!keys[section].insert(key).second) repeated.push_back(section + "/" + key);
    }
    return repeated;
}

TEST(ShippedSettings, NoSectionOrKeyTwiceInAnyShippedFile) {
    test::TempFolder folder;
    const std::filesystem::path source = PELORIN_SOURCE_DIR "/app/data/pelorin.Ini";
    const std::filesystem::path installed = folder / "pelorin.Ini";
    const pid_t child = SpawnChild(
        {PELORIN_BIN_DIR "/pelorin-installed-settings", source.string(), installed.string()},
        CurrentEnvironment(), {});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The desktop entry is a file of sections and keys too.
    const std::filesystem::path desktop =
        PELORIN_SOURCE_DIR "/app/desktop/org.pelorin.Pelorin.desktop";
    for (const std::filesystem::path& file : {source, installed, desktop}) {
        SCOPED_TRACE(file.string());
        const auto bytes = ReadWholeFile(file);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(Repeated(*bytes), std::vector<std::string>{});
    }
}

// The text that names the settings file keeps the path apart from its
// sentence, and points to the settings page, in both languages.
TEST(ShippedSettings, NoKeyTextSetsThePathApart) {
    const IniFile ini(PELORIN_SOURCE_DIR "/app/data/pelorin.Ini");
    for (const char* lang : {"TR", "ENG"}) {
        SCOPED_TRACE(lang);
        const std::string text = PeekLangText(ini, lang, "apinokey");
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), ": ");
        EXPECT_NE(text.find(lang == std::string("TR") ? codec::T("Ayarlar") : "Settings"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace pelorin
