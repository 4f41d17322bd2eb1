#include "library/desktop/BrowseUrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "library/desktop/ProcessSpawn.h"
#include "library/desktop/XdgBrowserFinder.h"
#include "settings/text/Codec.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ProgramFromCommand, TakesTheTextBetweenTheFirstTwoQuotes) {
    const struct {
        const char* command;
        const char* program;
    } cases[] = {
        {"\"C:\\Program Files\\IE\\iexplore.exe\" -nohome", "C:\\Program Files\\IE\\iexplore.exe"},
        {"\"/usr/bin/firefox\" %1", "/usr/bin/firefox"},
        {"/usr/bin/firefox %1", ""},
        {"\"/usr/bin/firefox", ""},
        {"x \"/a b\" \"c\"", "/a b"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramFromCommand(c.command), c.program) << c.command;
}

TEST(DesktopEntryProgram, ReadsTheExecOfTheMainGroup) {
    const struct {
        const char* file;
        const char* program;
    } cases[] = {
        {"[Desktop Entry]\nName=B\nExec=\"/opt/my browser/run\" --new-window %u\n",
         "/opt/my browser/run"},
        {"[Desktop Entry]\nExec = firefox %u\n", "firefox"},
        {"[Desktop Entry]\nExec=\"/opt/say \\\\\"hi\\\\\"\" %u\n", "/opt/say \"hi\""},
        {"[Desktop Action new]\nExec=/bad %u\n[Desktop Entry]\nExec[de]=/bad\nExec=/good %U\n",
         "/good"},
        {"[Desktop Entry]\nName=none\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopEntryProgram(c.file), c.program) << c.file;
}

// Only a line that is a program, its options and the address's field code
// last names a program that opens the address given alone; every other line
// is left to xdg-open, which runs it whole.
TEST(DesktopEntryProgram, ExecLinesAsTheDesktopEntryRulesReadThem) {
    const struct {
        const char* exec;
        const char* program;
    } cases[] = {
        {"browser %u", "browser"},
        {"browser %U", "browser"},
        {"browser %f", "browser"},
        {"browser %F", "browser"},
        {"browser  --private-window  -P x%%y %u", ""},  // "x%y" is no option
        {"browser --private-window -Px%%y %u", "browser"},
        {"/opt/b%%r/run %u", "/opt/b%r/run"},
        {"\"/opt/a b/run\" %u", "/opt/a b/run"},
        {"\"/opt/$x\" %u", "/opt/$x"},
        {"\"/opt/\\\\$x\" %u", "/opt/$x"},  // \\$ in the file is \$ in the line
        {"browser %d %u %m", "browser"},    // deprecated codes stand for nothing
        {"env MOZ_ENABLE_WAYLAND=1 firefox %u", ""},
        {"env --chdir=/ firefox %u", ""},
        {"flatpak run org.example.Browser %u", ""},
        {"flatpak run --branch=stable org.example.Browser %u", ""},
        {"sh -c \"browser $1\" sh %u", ""},
        {"browser", ""},
        {"browser %u --new-tab", ""},
        {"browser %u %u", ""},
        {"%u", ""},
        {"browser --url=%u", ""},
        {"browser \"%u\"", ""},
        {"browser %i %u", ""},
        {"browser %c %u", ""},
        {"browser %k %u", ""},
        {"browser %x %u", ""},
        {"browser% %u", ""},
        {"browser;rm %u", ""},
        {"browser>log %u", ""},
        {"~/bin/browser %u", ""},
        {"browser 'x' %u", ""},
        {"\"/opt/unclosed %u", ""},
        {"\"/opt/a\\\\qb\" %u", ""},  // \q in a quoted argument
        {"\"/opt/a\"b %u", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(DesktopEntryProgram(std::string("[Desktop Entry]\nExec=") + c.exec + "\n"),
                  c.program);
    }
}

// Answers the xdg-mime query with a fixed text and records what it was asked.
class FakeRunner : public CommandRunner {
  public:
    explicit FakeRunner(std::optional<std::string> answer) : answer_(std::move(answer)) {}
    std::optional<std::string> Run(const std::vector<std::string>& argv) override {
        asked = argv;
        return answer_;
    }
    std::vector<std::string> asked;

  private:
    std::optional<std::string> answer_;
};

struct RecordingLauncher : Launcher {
    void Launch(const std::string& program, const std::string& url) override {
        launches.push_back({program, url});
    }
    std::vector<std::pair<std::string, std::string>> launches;
};

struct FixedFinder : BrowserCommandFinder {
    explicit FixedFinder(std::string text) : text(std::move(text)) {}
    std::string CommandText() override { return text; }
    std::string text;
};

// A temporary desktop: a bin folder for fake programs, and data folders.
class FakeDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "home/applications");
        fs::create_directories(root_ / "share/applications");
    }

    XdgEnvironment Env() const {
        return {(root_ / "bin").string() + ":relative/bin", {root_ / "home", root_ / "share"}};
    }

    // A fake browser that records how many arguments it got, and each one.
    fs::path Script(const std::string& name) {
        const fs::path path = root_ / "bin" / name;
        std::ofstream(path) << "#!/bin/sh\nout='" << Record().string()
                            << "'\nprintf '%s\\n' \"$#\" \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" "
                               "\"$out\"\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    void Desktop(const std::string& id, const std::string& exec) {
        std::ofstream(root_ / "share/applications" / id)
            << "[Desktop Entry]\nType=Application\nName=Fake\nExec=" << exec << "\n";
    }

    fs::path Record() const { return root_ / "record"; }

    // The recorded arguments, once the launched script has written them.
    std::vector<std::string> Recorded() {
        for (int i = 0; i < 1000 && !fs::exists(Record()); ++i) std::this_thread::sleep_for(10ms);
        std::ifstream in(Record());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    test::TempFolder folder_;
    const fs::path root_ = folder_.Path();
};

// A page address that a shell would take for two commands.
const std::string kUrl = codec::T("http://127.0.0.1/p?a=1&b=$(touch pwned);şık `x`");

TEST_F(FakeDesktop, QuotedPathWithOptionsStartsTheProgramWithTheAddressAlone) {
    const fs::path browser = Script("fake browser");
    Desktop("fake.desktop", "\"" + browser.string() + "\" --new-window %u");
    FakeRunner runner(std::string("fake.desktop\n"));
    XdgBrowserFinder finder(runner, Env());
    EXPECT_EQ(finder.CommandText(), "\"" + browser.string() + "\" %1");
    EXPECT_EQ(runner.asked,
              (std::vector<std::string>{"xdg-mime", "query", "default", "x-scheme-handler/http"}));

    SpawnLauncher launcher{CurrentEnvironment()};
    EXPECT_TRUE(BrowseURL(kUrl, finder, launcher));
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"1", codec::Utf8FromCp1254(kUrl)}));
    EXPECT_FALSE(fs::exists(root_ / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

    // A registered command with options of its own: the options are dropped.
    fs::remove(Record());
    FixedFinder withOptions("\"" + browser.string() + "\" -private -url %1");
    EXPECT_TRUE(BrowseURL("http://127.0.0.1/x", withOptions, launcher));
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"1", "http://127.0.0.1/x"}));
}

TEST_F(FakeDesktop, UnquotedExecIsFoundOnPath) {
    const fs::path browser = Script("fakebrowser");
    Desktop("plain.desktop", "fakebrowser --flag %U");
    FakeRunner runner(std::string("plain.desktop"));
    XdgBrowserFinder finder(runner, Env());
    EXPECT_EQ(finder.CommandText(), "\"" + browser.string() + "\" %1");
}

// A handler whose Exec line starts another program first goes through
// xdg-open, which runs the line whole; that first program never gets the
// address.
TEST_F(FakeDesktop, AnExecLineThatIsMoreThanTheBrowserGoesThroughXdgOpen) {
    Script("env");
    Script("fakebrowser");
    const fs::path xdgOpen = Script("xdg-open");
    Desktop("wrapped.desktop", "env MOZ_ENABLE_WAYLAND=1 fakebrowser %u");
    FakeRunner runner(std::string("wrapped.desktop"));
    XdgBrowserFinder finder(runner, Env());
    EXPECT_EQ(finder.CommandText(), "\"" + xdgOpen.string() + "\" %1");
}

TEST_F(FakeDesktop, CommandWithoutQuotesLaunchesAnEmptyProgramAndStillAnswersTrue) {
    FixedFinder finder("/usr/bin/firefox %1");
    RecordingLauncher recorder;
    EXPECT_TRUE(BrowseURL("http://a/", finder, recorder));
    ASSERT_EQ(recorder.launches.size(), 1u);
    EXPECT_EQ(recorder.launches[0].first, "");
    EXPECT_EQ(recorder.launches[0].second, "http://a/");
    SpawnLauncher launcher{CurrentEnvironment()};  // the real launch of nothing fails quietly
    EXPECT_TRUE(BrowseURL("http://a/", finder, launcher));
}

TEST_F(FakeDesktop, NoHandlerFallsBackToXdgOpenElseLaunchesNothing) {
    for (const auto& answer : {std::optional<std::string>(), std::optional<std::string>("\n"),
                               std::optional<std::string>("gone.desktop")}) {
        FakeRunner runner(answer);
        XdgBrowserFinder finder(runner, Env());
        RecordingLauncher recorder;
        EXPECT_EQ(finder.CommandText(), "");
        EXPECT_FALSE(BrowseURL("http://a/", finder, recorder));
        EXPECT_TRUE(recorder.launches.empty());
    }
    const fs::path xdgOpen = Script("xdg-open");
    FakeRunner runner(std::nullopt);
    XdgBrowserFinder finder(runner, Env());
    EXPECT_EQ(finder.CommandText(), "\"" + xdgOpen.string() + "\" %1");
}

// The real runner, with a fake xdg-mime on the search path.
TEST_F(FakeDesktop, SpawnRunnerRunsXdgMimeFromThePath) {
    const fs::path browser = Script("fake browser");
    Desktop("fake.desktop", "\"" + browser.string() + "\" %u");
    const fs::path mime = root_ / "bin/xdg-mime";
    std::ofstream(mime) << "#!/bin/sh\n[ \"$*\" = 'query default x-scheme-handler/http' ] && "
                           "echo fake.desktop\n";
    fs::permissions(mime, fs::perms::owner_all);
    SpawnRunner runner(Env().path);
    XdgBrowserFinder finder(runner, Env());
    EXPECT_EQ(finder.CommandText(), "\"" + browser.string() + "\" %1");
    EXPECT_EQ(runner.Run({"no-such-program"}), std::nullopt);
    EXPECT_EQ(runner.Run({mime.string(), "other"}), std::nullopt) << "exit status 1";
}

// An xdg-mime that hangs (here with a child of its own) is ended at the time
// limit, and the finder falls back to xdg-open.
TEST_F(FakeDesktop, SpawnRunnerEndsACommandPastItsTimeLimit) {
    const fs::path mime = root_ / "bin/xdg-mime";
    std::ofstream(mime) << "#!/bin/sh\nsleep 1000 &\nwait\necho fake.desktop\n";
    fs::permissions(mime, fs::perms::owner_all);
    const fs::path xdgOpen = Script("xdg-open");
    SpawnRunner runner(Env().path, std::chrono::milliseconds(300));
    EXPECT_EQ(runner.Run({"xdg-mime", "query", "default", "x-scheme-handler/http"}), std::nullopt);
    XdgBrowserFinder finder(runner, Env());
    EXPECT_EQ(finder.CommandText(), "\"" + xdgOpen.string() + "\" %1");
}

}  // namespace
}  // namespace pelorin
