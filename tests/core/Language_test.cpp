/*
 * Checks the built-in language texts, the choice of INI section for a language code, and what
 * reading does to the INI file. A read has a side effect here: a key the file lacks is stored with
 * the text returned for it. The file tests therefore compare the bytes on disk as well as the
 * returned texts, each in a temporary folder of its own, so that nothing stored by one test is
 * found by another.
 */
#include "settings/Language.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

TEST(Language, DefaultsAreTheTurkishTextsInCodePage1254) {
    const struct {
        const char* key;
        // Hex escapes keep the expected bytes independent of this source's encoding. A hex escape
        // runs on as long as hex digits follow, so the next letter must not be one: in "Ba\xFEl"
        // the l ends it.
        const char* cp1254;
    } cases[] = {
        {"Help", "Yard\xFDm"},
        {"download", "\xDDndir"},
        {"caption", "Ba\xFEl\xFDk"},
        {"thumbnail", "\xD6nizleme"},
        {"Find", "Bulunan: "},  // letter case tells these two apart
        {"find", "Bulunan"},
        {"Stop", "Arama Tamamland\xFD"},
        {"browser", "G\xF6r\xFCnt\xFCy\xFC browser\xFDn\xFDzda a\xE7mak i\xE7in t\xFDklay\xFDn"},
        {"nosuchkey", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LangDefault(c.key), c.cp1254) << c.key;
    // Pins row positions: "Start" is the first row past the twenty that the next test walks.
    EXPECT_EQ(kLangTexts[20].key, "Start");
    EXPECT_EQ(kLangTexts[26].key, "onlyyoutube");
}

TEST(Language, LoadingIntoAnEmptyFileStoresTheDistinctKeysInTableOrder) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    const std::string code = ReadLangCode(ini);
    EXPECT_EQ(code, "TR");
    for (int row = 0; row < 20; ++row) ReadLangText(ini, code, kLangTexts[row].key);

    std::string expected = "[LANG]\nLANGUAGE=TR\n[LTR]\n";
    std::set<std::string_view> seen;
    for (int row = 0; row < 20; ++row) {
        // A key met again is already in the file, so its second read adds no line; twenty rows
        // give 18 entries.
        if (!seen.insert(kLangTexts[row].key).second) continue;
        expected +=
            std::string(kLangTexts[row].key) + "=" + LangDefault(kLangTexts[row].key) + "\n";
    }
    EXPECT_EQ(seen.size(), 18u);
    EXPECT_EQ(test::ReadFileBytes(ini.Path()), expected);
}

TEST(Language, FindAndfindAreOneEntry) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    EXPECT_EQ(ReadLangText(ini, "ENG", "find"), "Bulunan");
    // The entry stored by the read of "find" answers this one too, so the text comes back without
    // the ": " of the default for "Find".
    EXPECT_EQ(ReadLangText(ini, "ENG", "Find"), "Bulunan");
    EXPECT_EQ(test::ReadFileBytes(ini.Path()), "[LENG]\nfind=Bulunan\n");
}

// A code is TR or ENG; any other value names the Turkish section, so a value
// with "]" in it cannot make a section of its own that every read adds anew.
TEST(Language, SectionIsLTROrLENG) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"TR", "LTR"}, {"ENG", "LENG"}, {"eng", "LENG"},   {"", "LTR"},
        {"DE", "LTR"}, {"TR]", "LTR"},  {"x]\n[y", "LTR"}, {"ENG ", "LTR"},
    };
    for (const auto& [code, section] : cases) EXPECT_EQ(LangSection(code), section) << code;
}

TEST(Language, CodeWithABracketDoesNotGrowTheFile) {
    test::TempFolder folder;
    const IniFile ini(folder / "pelorin.Ini");
    ini.WriteIni("LANG", "LANGUAGE", "X]");
    const std::string code = ReadLangCode(ini);
    EXPECT_EQ(ReadLangText(ini, code, "Stop"), LangDefault("Stop"));
    // Taken after the first read, which may add the section and the key; later reads must leave
    // these bytes as they are.
    const std::string once = test::ReadFileBytes(ini.Path());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadLangText(ini, code, "Stop"), LangDefault("Stop"));
    EXPECT_EQ(test::ReadFileBytes(ini.Path()), once);
    EXPECT_NE(once.find("[LTR]"), std::string::npos);
}

}  // namespace
}  // namespace pelorin
