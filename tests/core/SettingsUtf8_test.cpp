// A settings file saved as UTF-8 by an editor, turned back into code page
// 1254 at start-up; and the several-keys write that start-up and the
// settings page use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/text/Codec.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(SettingsUtf8, TellsUtf8FromCodePage1254) {
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"[LTR]\r\nHelp=Yard\xC4\xB1m\r\n", true},        // ı in UTF-8
        {"\xEF\xBB\xBF[LANG]\r\nLANGUAGE=TR\r\n", true},  // byte order mark, ASCII after it
        {"[LTR]\r\nHelp=Yard\xFDm\r\n", false},           // ı in code page 1254
        {"[LANG]\r\nLANGUAGE=TR\r\n", false},             // ASCII only: nothing to convert
        {"a=\xC4\xB1 b=\xFD", false},                     // UTF-8 and one byte that is not
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LooksLikeUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(SettingsUtf8, ConvertsOnceKeepingModeAndLineEnds) {
    test::TempFolder folder;
    const auto path = folder / "pelorin.Ini";
    // A Turkish text, a character code page 1254 lacks (the euro sign is in
    // it, the snowman is not), and LF line ends as an editor may leave them.
    WriteFileBytes(path,
                   "\xEF\xBB\xBF[LTR]\nHelp=Yard\xC4\xB1m \xE2\x82\xAC \xE2\x98\x83\nFind=x\n");
    ::chmod(path.c_str(), 0640);

    EXPECT_EQ(ConvertFromUtf8(path), Utf8Conversion::kConverted);
    EXPECT_EQ(ReadFileBytes(path), "[LTR]\nHelp=Yard\xFDm \x80 ?\nFind=x\n");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(ConvertFromUtf8(path), Utf8Conversion::kNone);  // now it is code page 1254

    const IniFile ini(path);
    EXPECT_EQ(ini.Lookup("LTR", "Help"), codec::T("Yardım € ?"));
    EXPECT_EQ(PeekLangText(ini, "TR", "Find"), "x");
}

TEST(SettingsUtf8, AKeyInTheFileKeepsItPrivate) {
    test::TempFolder folder;
    const auto path = folder / "pelorin.Ini";
    WriteFileBytes(path, "[YOUTUBEAPI]\r\nKey=abc\r\n[LTR]\r\nHelp=Yard\xC4\xB1m\r\n");
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(ConvertFromUtf8(path), Utf8Conversion::kConverted);
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(SettingsUtf8, AReadOnlyFileIsLeftAsItIs) {
    test::TempFolder folder;
    const auto path = folder / "pelorin.Ini";
    const std::string bytes = "[LTR]\r\nHelp=Yard\xC4\xB1m\r\n";
    WriteFileBytes(path, bytes);
    ::chmod(path.c_str(), 0444);  // marked read-only by its owner: refused even for root
    EXPECT_EQ(ConvertFromUtf8(path), Utf8Conversion::kFailed);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST(SettingsUtf8, MissingFileIsNoConversion) {
    test::TempFolder folder;
    EXPECT_EQ(ConvertFromUtf8(folder / "none.Ini"), Utf8Conversion::kNone);
}

TEST(IniFileEntries, WritesSeveralKeysOfOneSectionInOneReplacement) {
    test::TempFolder folder;
    const auto path = folder / "pelorin.Ini";
    WriteFileBytes(path, "; keep\r\n[STATE]\r\nWidth=1\r\n[HOSTS]\r\nMaker=a\r\n");
    const IniFile ini(path);
    ini.WriteIni("STATE", {{"Width", "800"}, {"Height", "600"}, {"Node", ""}});
    EXPECT_EQ(ReadFileBytes(path),
              "; keep\r\n[STATE]\r\nWidth=800\r\nHeight=600\r\nNode=\r\n[HOSTS]\r\nMaker=a\r\n");
    ini.WriteIni("NEW", {{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(ini.Lookup("NEW", "b"), "2");
}

}  // namespace
}  // namespace pelorin
