/*
 * Runs the parse command over saved result pages and compares its rows on stdout, its progress and
 * errors on stderr, and its exit status. Most tests call RunParse in the test process through a
 * fixture, which empties the streams before each run and keeps the settings in a temporary folder.
 * The escaping of fields and the reading of options are also tested directly, without a page. One
 * test starts a copy of the built program through the shell, as only that shows the real exit
 * status and where the settings file goes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/cli/CliOptions.h"
#include "app/cli/CliOutput.h"
#include "app/cli/ParseCommand.h"
#include "tests/core/TempFolder.h"

namespace pelorin::cli {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// PELORIN_TEST_DATA is a macro that the build has to define as the folder of the example pages.
std::string Data(const std::string& name) { return std::string(PELORIN_TEST_DATA) + "/" + name; }

class CliParse : public ::testing::Test {
  protected:
    // The last argument is the settings path for a run without --ini. It differs from Ini(), so a
    // test that passes --ini works on its own file.
    int Run(std::vector<std::string> args) {
        out_.str({});
        err_.str({});
        return RunParse(args, out_, err_, folder_ / "default.Ini");
    }
    std::string Out() const { return out_.str(); }
    std::string Err() const { return err_.str(); }
    // No test writes this file beforehand: a run has to manage with a settings file that does not
    // exist yet.
    std::string Ini() const { return (folder_ / "t.Ini").string(); }

    test::TempFolder folder_;
    std::ostringstream out_, err_;
};

TEST_F(CliParse, PrintsRowsInUtf8AndProgressOnStderr) {
    EXPECT_EQ(Run({"--source", "Youtube", "--ini", Ini(), Data("youtube_example.html")}), 0);
    // Eight fields a row. The second video has no tags, which leaves two tabs in a row before its
    // 7 views.
    EXPECT_EQ(Out(),
              "AbCdEfGhIjK\tKedi oyunu\t3:25\tİki kedi oynuyor.\tkedi,oyun,\t12345\t"
              "/vi/AbCdEfGhIjK/2.jpg\tYoutube\n"
              "Xy98765432Q\tKöpek\t0:41\tHavlayan köpek\t\t7\t/vi/AbCdEfGhIjK/2.jpg\tYoutube\n");
    EXPECT_EQ(Err(), "page 1: true\nstatus: Bulunan: 2\n");
}

TEST_F(CliParse, PagesRunAsOneSearchAndStopAtTheFirstFalse) {
    // The first page is given again as a third one. Page 2 answers false, so it is not parsed:
    // stderr has no line for page 3, and the status counts the rows of the whole run.
    EXPECT_EQ(Run({"--ini", Ini(), "--source", "Milliyet", Data("milliyet_example.html"),
                   Data("milliyet_page2.html"), Data("milliyet_example.html")}),
              0);
    EXPECT_EQ(Err(), "page 1: true\npage 2: false\nstatus: Bulunan3\n");
    const std::string out = Out();
    EXPECT_EQ(out.substr(0, 4), "101\t");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
}

TEST_F(CliParse, FieldsAreEscaped) {
    const auto page = folder_ / "g.html";
    // The blank before "tab" is dropped and the id 1 comes out of the encoded link. The lone \r
    // before "cr" is printed as \r\n, so the line ends of a snippet are evened out before the
    // escaping.
    WriteFileBytes(page,
                   "<IMG src=\"/a\\b.jpg\"><A href=\"/u?docid%3D1%26\"> tab\there</A>"
                   "<DIV class=snippet>line\r\nnext\rcr\\</DIV>");
    EXPECT_EQ(Run({"--source", "Google", "--ini", Ini(), page.string()}), 0);
    EXPECT_EQ(Out(), "1\ttab\\there\t\tline\\r\\nnext\\r\\ncr\\\\\t\t0\t/a\\\\b.jpg\tGoogle\n");
    // Escaped by itself leaves a lone \r as it is. Its input is Windows-1254, where the byte FE is
    // ş, and its output is UTF-8.
    EXPECT_EQ(Escaped("a\tb\nc\rd\\e\xFE"), "a\\tb\\nc\\rd\\\\eş");
}

// No control byte from a page reaches the terminal as it is.
TEST(CliEscaped, ControlBytesAreWrittenAsHex) {
    // Tab, line feed, carriage return and backslash have short forms, the other control bytes \x
    // and two capital hex digits. Blank and tilde, the two ends of printable ASCII, stay. The case
    // with a zero byte needs its length, as the text would otherwise end at "a".
    const std::pair<std::string, std::string> cases[] = {
        {"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x01\x07\x08\x0B\x0C\x1F", "\\x01\\x07\\x08\\x0B\\x0C\\x1F"},
        {"del\x7F", "del\\x7F"},
        {"\t\n\r\\", "\\t\\n\\r\\\\"},
        {"\\x1B", "\\\\x1B"},  // a typed backslash stays apart from an escape
        {" ~\xFE\x80", " ~ş€"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Escaped(in), out) << in;
}

TEST_F(CliParse, ErrorKeepsEarlierRowsAndExitsWithOne) {
    const auto page = folder_ / "y.html";
    std::string html = ReadFileBytes(Data("youtube_example.html"));
    // Spoils the view count of the second video only. If the example page loses its " 7 ", find
    // returns npos and replace throws, so the test cannot pass unnoticed.
    html.replace(html.find(" 7 "), 3, " 7.5 ");
    WriteFileBytes(page, html);
    EXPECT_EQ(Run({"--source", "Youtube", "--ini", Ini(), page.string()}), kExitError);
    const std::string out = Out();
    // The eleven characters of the first video's id and the tab after it.
    EXPECT_EQ(out.substr(0, 12), "AbCdEfGhIjK\t");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    // The error takes the place of the page and status lines.
    EXPECT_EQ(Err(), "error: '7.5' is not a valid integer value\n");
}

TEST_F(CliParse, UsageErrorsExitWithTwo) {
    const std::string file = Data("google_example.html");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--source", "Google"},           // no file
        {"--source", "google", file},     // source names are exact
        {"--source", "Google", "--ini"},  // option without its value
        {"--source", "Google", "--verbose", file},
        {file},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), kExitUsage);
        EXPECT_EQ(Out(), "");
        EXPECT_EQ(Err().substr(0, 7), "usage: ");
    }
}

// Both commands take the sources' table's names: parse only the sources
// with pages to parse, search every one; the usage lists them so.
TEST(CliSources, TheCommandsTakeAndListTheTablesSources) {
    // The same arguments are read once for parse and once, with true, for search. Only the options
    // are read, so no file "x" has to exist. The names in small letters show that case counts.
    const struct {
        const char* source;
        bool parse, search;
    } cases[] = {
        {"Youtube", true, true},      {"Milliyet", true, true},      {"Google", true, true},
        {"YoutubeLive", false, true}, {"youtubelive", false, false}, {"Vimeo", false, false},
        {"Dailymotion", false, true}, {"AllLive", false, true},      {"alllive", false, false},
        {"PeerTube", false, true},    {"Archive", false, true},      {"peertube", false, false},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> args = {"--source", c.source, "x"};
        EXPECT_EQ(ParseCliOptions(args).has_value(), c.parse) << c.source;
        EXPECT_EQ(ParseCliOptions(args, true).has_value(), c.search) << c.source;
    }
    std::ostringstream usage;
    PrintUsage(usage);
    EXPECT_NE(usage.str().find("parse --source Youtube|Milliyet|Google [--ini FILE] FILE...\n"),
              std::string::npos)
        << usage.str();
    // No line end in the expected text, unlike for parse: more options may follow here.
    EXPECT_NE(usage.str().find("search --source Youtube|Milliyet|Google|YoutubeLive|Dailymotion|"
                               "PeerTube|Archive|AllLive [--ini FILE]"),
              std::string::npos)
        << usage.str();
}

TEST_F(CliParse, UnreadableFileExitsWithTwoBeforeAnyPage) {
    const std::string missing = (folder_ / "missing.html").string();
    // A missing file and a folder: the folder exists, so a check for existence alone would let it
    // through.
    for (const std::string& bad : {missing, folder_.Path().string()}) {
        // The bad file comes after a good one, so the empty output shows that all files are read
        // before the first is parsed.
        EXPECT_EQ(Run({"--source", "Google", "--ini", Ini(), Data("google_example.html"), bad}),
                  kExitUsage);
        EXPECT_EQ(Out(), "");
        EXPECT_NE(Err().find("cannot read " + bad), std::string::npos) << Err();
        EXPECT_EQ(Err().find("page 1"), std::string::npos);
    }
}

// The built program itself: exit status, both streams, and the settings file
// beside it when --ini is not given.
TEST(CliProgram, UsesThePelorinSettingsFileBesideIt) {
    // The program is copied to an empty folder because it keeps its settings beside itself. The
    // run so starts without any and leaves none in the build folder.
    test::TempFolder folder;
    const auto program = folder / "pelorin-cli";
    std::filesystem::copy_file(std::filesystem::path(PELORIN_BIN_DIR) / "pelorin-cli", program);
    // popen hands over stdout only, so stderr goes to a file.
    const std::string command = "'" + program.string() + "' parse --source Google '" +
                                Data("google_example.html") + "' 2>'" + (folder / "err").string() +
                                "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // Reads up to the end of the stream before pclose, so that the program can write all its
    // output.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    // pclose returns a wait status, not the exit code: WEXITSTATUS means something only if
    // WIFEXITED holds.
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out.substr(0, 6), "-4242\t");
    EXPECT_EQ(ReadFileBytes(folder / "err"), "page 1: true\nstatus: Bulunan2\n");
    // The folder held nothing but the program, so the run itself has made this file.
    EXPECT_EQ(ReadFileBytes(folder / "pelorin.Ini"), "[LANG]\nLANGUAGE=TR\n[LTR]\nfind=Bulunan\n");

    const int usage = std::system(("'" + program.string() + "' 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(usage), kExitUsage);
}

}  // namespace
}  // namespace pelorin::cli
