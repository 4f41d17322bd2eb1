/*
 * Checks the steps around one run of yt-dlp without starting it: the name for the file, the
 * address and the argument list, the search for the program, and the reading of its output and of
 * file errors. Most tests are tables of inputs with their expected results. Text made with T() is
 * in Windows-1254, one byte a letter, as the program holds it; paths and arguments leave in UTF-8,
 * and the tool's UTF-8 output is turned back. Only the search for the program needs files, which
 * it makes in a temporary folder.
 */
#include "library/DownloadTool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "library/FileErrorText.h"
#include "library/SafeVideoFileName.h"
#include "library/ToolOutput.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using codec::T;
using test::TempFolder;
using test::WriteFileBytes;

TEST(SafeVideoFileNameTest, StaysInTheFolderIsNoOptionAndKeepsTurkishLetters) {
    // Only leading dots and hyphens are replaced: "../../etc/passwd" gives two underscores for its
    // first dots and one for each slash, while the second ".." stays. The string with a NUL needs
    // its length, 9, or it would end after the "a". A name is cut at 120 letters and trimmed after
    // that: 119 x, two blanks and a y lose the y and then the blank left at the end.
    const struct {
        std::string title, name;
    } cases[] = {
        {T("Komik kediler 2008"), T("Komik kediler 2008.mp4")},
        {T("Şarkı: Çiğdem İğneada'da ğüşıöç"), T("Şarkı: Çiğdem İğneada'da ğüşıöç.mp4")},
        {"a/b\\c", "a_b_c.mp4"},
        {"../../etc/passwd", "___.._etc_passwd.mp4"},
        {"..", "__.mp4"},
        {".hidden", "_hidden.mp4"},
        {"-rf", "_rf.mp4"},
        {"--help me", "__help me.mp4"},
        {"", "video.mp4"},
        {"   ", "video.mp4"},
        {"  padded  ", "padded.mp4"},
        {std::string("a\0b\tc\x7F\nd\x81", 9), "a_b_c__d_.mp4"},
        {std::string(200, 'x'), std::string(120, 'x') + ".mp4"},
        {std::string(119, 'x') + "  y", std::string(119, 'x') + ".mp4"},
        // Taken whole by a file dialogue: no quoted part to read as a name.
        {T("Kedi \"alıntı\" *yıldız* ? küçük | boru: iki nokta"),
         T("Kedi 'alıntı' *yıldız* ? küçük | boru: iki nokta.mp4")},
    };
    for (const auto& c : cases) {
        // The title is turned into UTF-8 for the message, as a terminal could not show its own
        // bytes.
        EXPECT_EQ(SafeVideoFileName(c.title), c.name) << codec::Utf8FromCp1254(c.title);
    }
}

TEST(SafeVideoFileNameTest, ThePathIsInTheFolderInUtf8) {
    const fs::path folder = "/home/ayse/Videolar";
    const fs::path path = VideoFilePath(folder, T("Çiğdem/.."));
    EXPECT_EQ(path.parent_path(), folder);
    // The two dots at the end stay, since after the slash became "_" they no longer name a folder;
    // ".mp4" follows them.
    EXPECT_EQ(path.filename().string(), "Çiğdem_...mp4");
    // 120 two-byte letters stay within the file system's 255 bytes a name.
    const fs::path longest = VideoFilePath(folder, std::string(200, T("ş")[0]));
    // The cut to 120 letters comes before the change to UTF-8, where "ş" takes two bytes: 240 and
    // 4 for ".mp4" make 244.
    EXPECT_EQ(longest.filename().string().size(), 120 * 2 + 4);
}

TEST(ToolArgumentsTest, ExactVectorWithTheAddressLast) {
    // The result is optional, and comparing it with a plain vector fails for an empty one too. The
    // "--" before the address ends the options, so nothing in the address can be read as one.
    const auto args = ToolArguments("/usr/bin/yt-dlp", "video", "http://127.0.0.1:8461/watch?v=-o");
    const std::vector<std::string> want = {"/usr/bin/yt-dlp",
                                           "--ignore-config",
                                           "--no-playlist",
                                           "--newline",
                                           "-f",
                                           "b[height<=720][ext=mp4]/b[height<=720]/b",
                                           "-o",
                                           "video",
                                           "--",
                                           "http://127.0.0.1:8461/watch?v=-o"};
    EXPECT_EQ(args, want);
    // Options given take the one-file format's place.
    const auto chosen = ToolArguments("/t", "v.%(ext)s", "https://h/w", {"-f", "ba", "-x"});
    const std::vector<std::string> wantChosen = {
        "/t", "--ignore-config", "--no-playlist", "--newline", "-f", "ba", "-x", "-o", "v.%(ext)s",
        "--", "https://h/w"};
    EXPECT_EQ(chosen, wantChosen);
}

TEST(ToolArgumentsTest, OnlyHttpAndHttpsAddressesWithAHostGo) {
    // The scheme counts in either case, a host must follow the two slashes, and blanks and control
    // characters are refused anywhere in the address. Letters beyond ASCII are allowed.
    const struct {
        std::string address;
        bool allowed;
    } cases[] = {
        {"https://www.youtube.com/watch?v=abc", true},
        {"HTTP://www.dailymotion.com/video/x8", true},
        {T("http://örnek.com.tr/video/ğ"), true},
        {"ftp://host/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--exec=rm", false},
        {"//host/watch", false},
        {"", false},
        {"http://", false},
        {"https:///path", false},
        {"http://host/a b", false},
        {"http://host/a\nb", false},
        {"http://host/a\x7F", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WatchAddressAllowed(c.address), c.allowed) << c.address;
        // The argument list makes the same check itself, so a caller that did not ask first gets
        // no command for a refused address.
        EXPECT_EQ(ToolArguments("/t", "video", c.address).has_value(), c.allowed) << c.address;
    }
    // The bytes of Windows-1254 become UTF-8 on the way to the tool.
    EXPECT_EQ(ToolArguments("/t", "video", T("http://örnek.com.tr/ğ"))->back(),
              "http://örnek.com.tr/ğ");
}

// Whatever an id holds, it stays one part of the address.
TEST(WatchPageAddressTest, TheIdGoesPercentEncoded) {
    // Characters such as "&", "#" and "/" would begin another part of the address. Letters,
    // digits, "-", "_" and "." stay as they are. A "ğ" is turned into UTF-8 first, so its one byte
    // becomes two encoded ones, C4 and 9F.
    const struct {
        std::string id, address;
    } cases[] = {
        {"dQw4w9WgXcQ", "http://h/watch?v=dQw4w9WgXcQ"},
        {"x8_-Ab", "http://h/watch?v=x8_-Ab"},
        {"a&list=b#t", "http://h/watch?v=a%26list%3Db%23t"},
        {"../../x y", "http://h/watch?v=..%2F..%2Fx%20y"},
        {T("ğ"), "http://h/watch?v=%C4%9F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WatchPageAddress("http://h/watch?v=", c.id), c.address) << c.id;
    }
}

// A live row's own watch page goes to the tool when it is an allowed
// address; else the source's watch start and the id.
TEST(WatchPageAddressTest, ARowsOwnWatchPageFirst) {
    // The id "kk 9" has a blank so that the fallback shows it encoded, "kk%209". A row's own page
    // with a blank is not mended in the same way but dropped for the fallback.
    const struct {
        std::string watch, address;
    } cases[] = {
        {"https://peertube.example/w/kk9", "https://peertube.example/w/kk9"},
        {"http://127.0.0.1:8461/details/pelorin-film-1",
         "http://127.0.0.1:8461/details/pelorin-film-1"},
        {"", "https://sepiasearch.org/w/kk%209"},
        {"javascript:alert(1)", "https://sepiasearch.org/w/kk%209"},
        {"https://peertube.example/w/a b", "https://sepiasearch.org/w/kk%209"},
        {"file:///etc/passwd", "https://sepiasearch.org/w/kk%209"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolWatchAddress("https://sepiasearch.org/w/", "kk 9", c.watch), c.address)
            << c.watch;
    }
}

TEST(EnvironmentValueTest, TheNamedVariableOnly) {
    // "PATHX" only begins like the name, and "PATH" without "=" has no value. Of the two real
    // entries the first one counts.
    const std::vector<std::string> env = {"PATHX=/x", "PATH", "PATH=/a:/b", "PATH=/later"};
    EXPECT_EQ(EnvironmentValue(env, "PATH"), "/a:/b");
    EXPECT_EQ(EnvironmentValue(env, "HOME"), "");
    EXPECT_EQ(EnvironmentValue({}, "PATH"), "");
}

TEST(FindDownloadToolTest, TheSettingsProgramOnPathOrItsAbsolutePath) {
    TempFolder folder;
    const fs::path bin = folder / "bin", empty = folder / "empty";
    fs::create_directories(bin);
    fs::create_directories(empty);
    for (const char* name : {"yt-dlp", "own-copy"}) {
        WriteFileBytes(bin / name, "#!/bin/sh\n");
        fs::permissions(bin / name, fs::perms(0755));
    }
    WriteFileBytes(bin / "not-executable", "");
    const struct {
        // Not set and set to blanks are different inputs with the same result, the usual "yt-dlp".
        std::optional<std::string> setting;  // none: not set
        fs::path path;
        std::string found;
    } cases[] = {
        {std::nullopt, bin, (bin / "yt-dlp").string()},
        {"  ", bin, (bin / "yt-dlp").string()},
        {"own-copy", bin, (bin / "own-copy").string()},
        {(bin / "own-copy").string(), empty, (bin / "own-copy").string()},
        {std::nullopt, empty, ""},
        {"not-executable", bin, ""},
        {"/no/such/yt-dlp", bin, ""},
        {"bin/yt-dlp", folder.Path(), ""},
    };
    for (const auto& c : cases) {
        const IniFile ini(folder / "pelorin.Ini");
        // Cleared for each case, or the setting of the one before would still be read where none
        // is set.
        fs::remove(ini.Path());
        if (c.setting) ini.WriteIni("DOWNLOAD", "Tool", *c.setting);
        EXPECT_EQ(FindDownloadTool(ini, c.path.string()), c.found)
            << c.setting.value_or("(not set)");
    }
}

TEST(ParseProgressLineTest, PercentageSizeSpeedAndTimeLeft) {
    const struct {
        const char* line;
        std::optional<double> percent;
        const char *size, *speed, *timeLeft;
    } cases[] = {
        {"[download]  42.3% of ~ 3.20MiB at  1.23MiB/s ETA 00:03", 42.3, "3.20MiB", "1.23MiB/s",
         "00:03"},
        {"[download]  31.7% of    3.16KiB at  Unknown B/s ETA Unknown", 31.7, "3.16KiB", "", ""},
        {"[download] 100% of    3.16KiB in 00:00:00 at 9.04KiB/s", 100, "3.16KiB", "9.04KiB/s", ""},
        {"[download]  12.5% of ~  50.00MiB at  2.00MiB/s ETA 01:20 (frag 3/24)", 12.5, "50.00MiB",
         "2.00MiB/s", "01:20"},
        {"[download]    1.00MiB at  500.00KiB/s (00:00:02)", std::nullopt, "", "500.00KiB/s", ""},
    };
    for (const auto& c : cases) {
        const std::optional<ToolProgress> progress = ParseProgressLine(c.line);
        ASSERT_TRUE(progress) << c.line;
        EXPECT_EQ(*progress, (ToolProgress{c.percent, c.size, c.speed, c.timeLeft})) << c.line;
    }
    // Neither the "[download]" mark nor a percentage is enough alone; a progress line needs the
    // mark and figures after it.
    for (const char* line :
         {"[download] Destination: video", "[download] video has already been downloaded",
          "[download]", "[info] 42.3% of 3.20MiB at 1.23MiB/s", "ERROR: 50% of it", ""}) {
        EXPECT_FALSE(ParseProgressLine(line)) << line;
    }
}

TEST(ToolOutputTest, LinesEndAtEitherBreakEvenAcrossReads) {
    ToolOutput output;
    // False although a percentage has arrived: its line has not ended, and half a line is held
    // back for the next read.
    EXPECT_FALSE(output.Take("[download] Destination: video\n[download]  10.0% of 1KiB"));
    // The start of this read completes the 10.0% line, which the carriage return ends. The 20.0%
    // line is held back in turn, so Progress() still says 10.
    EXPECT_TRUE(output.Take(" at 1KiB/s ETA 00:09\r[download]  20.0% of 1KiB at 2KiB/s ETA 00:04"));
    EXPECT_EQ(output.Progress()->percent, 10.0);
    // Takes the held-back text as a last line, and the progress moves on to 20.
    EXPECT_TRUE(output.End());  // the last line needs no line end
    EXPECT_EQ(output.Progress(), (ToolProgress{20.0, "1KiB", "2KiB/s", "00:04"}));
}

TEST(ToolOutputTest, TheLastErrorLineAsPlainTextCutAtTheLineLimit) {
    ToolOutput output;
    output.Take("ERROR: first\n");
    // Colour codes and the bell go, the tab becomes a blank, and the two bytes of "ğ" become one.
    // The codes must go before the line is judged, since it does not begin with "ERROR:" as it
    // stands.
    output.Take("\x1B[0;31mERROR:\x1B[0m [generic] HTTP Error 404:\tNot Found \xC4\x9F\x07\n");
    EXPECT_EQ(output.LastError(), T("ERROR: [generic] HTTP Error 404: Not Found ğ"));
    output.Take("WARNING: not an error\n");
    EXPECT_EQ(output.LastError(), T("ERROR: [generic] HTTP Error 404: Not Found ğ"));

    // Three times the limit, so text well beyond the cut has to be thrown away until the line
    // ends. The limit counts the whole line, "ERROR: " included.
    const std::string longLine = "ERROR: " + std::string(3 * kToolLineLimit, 'x');
    output.Take(longLine + "\n[download]  50.0% of 1KiB at 1KiB/s ETA 00:01\n");
    EXPECT_EQ(output.LastError(), longLine.substr(0, kToolLineLimit));
    EXPECT_EQ(output.Progress()->percent, 50.0) << "the line after a cut one is whole";
}

// The usual file system errors in either language; any other in the
// system's words.
TEST(FileErrorTextTest, TheUsualErrorsInTheInterfacesLanguage) {
    const struct {
        int error;
        const char *turkish, *english;
    } cases[] = {
        {EROFS, "dosya sistemi salt okunur", "read-only file system"},
        {EACCES, "izin yok", "permission denied"},
        {ENOSPC, "diskte yer kalmadı", "no space left on the device"},
        {ENAMETOOLONG, "dosya adı çok uzun", "the file name is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(FileErrorText(c.error, "TR"), T(c.turkish));
        EXPECT_EQ(FileErrorText(c.error, "ENG"), c.english);
    }
    // An error outside the table gives strerror's text even when the interface is Turkish.
    EXPECT_EQ(FileErrorText(ETXTBSY, "TR"), std::strerror(ETXTBSY));
}

}  // namespace
}  // namespace pelorin
