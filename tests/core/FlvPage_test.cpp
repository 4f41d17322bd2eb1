/*
 * Checks the small HTML page that plays a local video in a Flash player, and the choice of files
 * that count as videos. FlvPageText escapes a path into the page, and WriteFlvPage puts the text
 * on disk, replacing what was there. Page builds the expected text from a path already escaped,
 * while AsThePlayerSeesIt undoes the escapes to show that the original path arrives.
 * ListVideoFiles and IsVideoFileName are tested on names in mixed letter case and on near misses.
 */
#include "library/player/FlvPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "settings/Error.h"
#include "settings/text/Codec.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using codec::T;

// The path is inserted as given, with no escaping, so callers pass the form they expect in the
// page. Texts are compared byte for byte, including the missing space before bgcolor and the CRLF
// line ends.
std::string Page(const std::string& path) {
    return "<body style=\"overflow:hidden;\"bgcolor=\"#000000\" topmargin=\"5\" "
           "leftmargin=\"5\">\r\n"
           "<object type=\"application/x-shockwave-flash\" width=\"380\" height=\"322\" "
           "wmode=\"transparent\" data=\"tarvesk.swf?file=" +
           path + "&autoStart=true\"><param name=\"movie\" value=\"tarvesk.swf?file=" + path +
           "&autoStart=true\" /><param name=\"wmode\" value=\"transparent\" /></object>\r\n"
           "</body>";
}

// What the player ends up with: the browser undoes the HTML escapes of the
// attribute, the player percent-decodes its "file" parameter.
std::string AsThePlayerSeesIt(std::string text) {
    // &amp; must come last: "&amp;lt;" stands for the text "&lt;", and undoing the ampersand first
    // would turn it into "<".
    for (const auto& [from, to] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, std::string(from).size(), to);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decodes once from left to right: "%2541" gives "%" from "%25", then "41" is copied, so
        // the result is "%41" and not "A". The two digits are skipped here and the percent sign by
        // the loop.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(FlvPage, PlainPathIsWrittenTwiceInThreeLines) {
    EXPECT_EQ(FlvPageText("/home/ali/Videos/klip.flv"),
              "<body style=\"overflow:hidden;\"bgcolor=\"#000000\" topmargin=\"5\" "
              "leftmargin=\"5\">\r\n<object type=\"application/x-shockwave-flash\" width=\"380\" "
              "height=\"322\" wmode=\"transparent\" data=\"tarvesk.swf?file=/home/ali/Videos/"
              "klip.flv&autoStart=true\"><param name=\"movie\" value=\"tarvesk.swf?file=/home/ali/"
              "Videos/klip.flv&autoStart=true\" /><param name=\"wmode\" value=\"transparent\" "
              "/></object>\r\n</body>");
}

// An & would end the player's file parameter and a quote would end the attribute, so both are
// percent-encoded, as is the percent sign itself. Angle brackets become HTML escapes, and letters
// outside ASCII stay as they are.
TEST(FlvPage, PathsThatCouldBreakThePageAreEscaped) {
    const struct {
        std::string path, inPage;
    } cases[] = {
        {"", ""},
        {"/v/my clip.flv", "/v/my%20clip.flv"},
        {"/v/a&b#c%41.flv", "/v/a%26b%23c%2541.flv"},
        {"/v/\"x\" onload=\"y.flv", "/v/%22x%22%20onload=%22y.flv"},
        {"/v/<script>.flv", "/v/&lt;script&gt;.flv"},
        {T("/v/Şarkı ğüç.FLV"), T("/v/Şarkı%20ğüç.FLV")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FlvPageText(c.path), Page(c.inPage));
        // Tests the table's own expected text: undoing its escapes must give back the path.
        EXPECT_EQ(AsThePlayerSeesIt(c.inPage), c.path);
    }
}

class FlvFiles : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    // Declared after folder_ because members are initialised in that order and this one reads
    // folder_.
    const fs::path dir_ = folder_.Path();
};

TEST_F(FlvFiles, WritingAgainLeavesOnlyTheSecondPage) {
    const fs::path page = dir_ / "Tarvesk.htm";
    WriteFlvPage(page, FlvPageText("/videos/a much longer first name.flv"));
    // The second page is shorter than the first, so writing over the old bytes without cutting the
    // file would leave a tail.
    WriteFlvPage(page, FlvPageText("/v/b.flv"));
    EXPECT_EQ(test::ReadFileBytes(page), Page("/v/b.flv"));
}

// A link planted where the page goes is replaced, and the file it points to
// keeps its content.
TEST_F(FlvFiles, APlantedLinkIsReplacedNotFollowed) {
    const fs::path page = dir_ / "Tarvesk.htm";
    const fs::path victim = dir_ / "victim.txt";
    test::WriteFileBytes(victim, "keep me");
    fs::create_symlink(victim, page);
    WriteFlvPage(page, FlvPageText("/v/b.flv"));
    EXPECT_FALSE(fs::is_symlink(page));
    EXPECT_EQ(test::ReadFileBytes(page), Page("/v/b.flv"));
    EXPECT_EQ(test::ReadFileBytes(victim), "keep me");
}

TEST_F(FlvFiles, AFailedWriteNamesTheFileAndTheReason) {
    // The parent folder does not exist, so the system's reason is the one for a missing file or
    // directory.
    const fs::path page = dir_ / "missing" / "Tarvesk.htm";
    try {
        WriteFlvPage(page, "x");
        // Reached when nothing was thrown, which would otherwise pass unnoticed.
        FAIL();
    } catch (const PelorinError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + page.string() + "\". No such file or directory");
    }
}

TEST_F(FlvFiles, ListsVideoFilesInAnyLetterCase) {
    // The files are not created in sorted order, while the list is expected sorted. "flv" and
    // "kts" have no dot and so no extension, and in "d.flv.txt" the last extension decides.
    for (const char* name : {"b.flv", "a.FLV", "c.Flv", "d.flv.txt", "e.MP4", "flv", "f.webm",
                             "g.Ts", "h.mpeg", "i.txt", "j.mp3", "kts", "l.m4v", "m.3GP"}) {
        std::ofstream(dir_ / name) << "x";
    }
    // A folder is left out even if its name ends like a video's.
    fs::create_directory(dir_ / "folder.flv");
    EXPECT_EQ(ListVideoFiles(dir_),
              (std::vector<std::string>{"a.FLV", "b.flv", "c.Flv", "e.MP4", "f.webm", "g.Ts",
                                        "h.mpeg", "l.m4v", "m.3GP"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListVideoFiles(dir_ / "none").empty());
}

TEST(VideoFileNames, EveryListedExtension) {
    for (const char* name : {"a.flv", "a.mp4", "a.m4v", "a.mkv", "a.webm", "a.avi", "a.mov",
                             "a.ogv", "a.3gp", "a.wmv", "a.mpg", "a.mpeg", "a.ts", "A.MKV"}) {
        EXPECT_TRUE(IsVideoFileName(name)) << name;
    }
    // The whole last extension has to match: "tsx" merely begins with "ts", and "a.flv.part" ends
    // in "part".
    for (const char* name : {"a.ogg", "a.mp3", "a.flv.part", "a.tsx", "mkv", ""}) {
        EXPECT_FALSE(IsVideoFileName(name)) << name;
    }
}

}  // namespace
}  // namespace pelorin
