/*
 * Gives the GUI tests a real program in a temporary folder and the means to watch it.
 * MainWindowTest::Open puts the favourites database in place and calls StartProgram, which fills
 * the seams with the test's dialogues, launcher and fake desktop, builds the Program and shows its
 * window. It returns after waiting for the browser views and, if asked, the remote texts. The
 * waits rest on WaitUntil, which keeps handling events, so they can be used while the program
 * works. The remaining helpers read INI text, server logs and pictures, or act on the tree and web
 * views.
 */
#include "tests/gui/GuiTestKit.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>

#include "library/FavoritesFile.h"

namespace pelorin::test {

// Reads leniently: lines end at CR, LF or both, blank lines vanish, and entries before the first
// section are dropped. Nothing is trimmed, and a line splits at its first '=', so "k=a=b" gives
// "k" and "a=b".
std::vector<IniSection> ParseIni(const std::string& bytes) {
    std::vector<IniSection> sections;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        start = bytes.find_first_not_of("\r\n", end);
        if (start == std::string::npos) start = bytes.size();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // For "[PLAYER]" the bracket is at 7, so 6 characters are taken from position 1. With
            // no closing bracket the rest of the line is the name.
            sections.push_back({line.substr(1, line.find(']') - 1), {}});
        } else if (const auto eq = line.find('='); eq != std::string::npos && !sections.empty()) {
            sections.back().entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return sections;
}

// The pointer leads into `sections`, so it holds only while that vector lives unchanged. Names
// match by exact case, and the first of two equal ones wins.
const IniSection* FindSection(const std::vector<IniSection>& sections, const std::string& name) {
    for (const auto& section : sections) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

std::string ShippedSettings(const std::string& hostPort) {
    std::string text = ReadFileBytes(PELORIN_SOURCE_DIR "/app/data/pelorin.Ini");
    const std::string demo = "127.0.0.1:8461";
    for (auto at = text.find(demo); at != std::string::npos; at = text.find(demo, at)) {
        text.replace(at, demo.size(), hostPort);
        at += hostPort.size();
    }
    return text;
}

::testing::AssertionResult MakeFavoritesFile(const std::filesystem::path& file) {
    const auto made = CreateFavoritesFile(PELORIN_SOURCE_DIR "/library/schema/favorites.sql", file);
    if (made == FavoritesFileResult::Created) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no favourites file at " << file << ": " << made.Error();
}

std::string LoggedTarget(const std::string& log, const std::string& prefix) {
    const auto at = log.find("GET " + prefix);
    if (at == std::string::npos) return {};
    // Skips the four characters of "GET ": for the line "GET /a?x=1" and the prefix "/a" the
    // answer is "/a?x=1".
    const auto start = at + 4;
    return log.substr(start, log.find('\n', start) - start);
}

QImage DecodeJpeg(const std::string& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "JPEG")
        .convertToFormat(QImage::Format_RGB32);
}

int Colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3) {
        // The mask drops alpha and the low four bits of each channel, so 0x1A2B3C and 0x1F2F3F
        // both count as 0x102030 and slight JPEG noise adds few colours.
        for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y) & 0xF0F0F0);
    }
    return int(seen.size());
}

// Call it once the search has begun: with none running it returns true at once.
bool WaitForSearchEnd(TfMain& window) {
    return WaitUntil([&] { return !window.Session().Searching(); }, 60000);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds without any
    // event being handled, even with a timeout of 0.
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

bool WaitForAddress(WebView* view, const std::string& url, int timeoutMs) {
    // Both halves are needed: the ready state alone may still belong to the page shown before.
    return WaitUntil([&] { return view->ReadyState() == 4 && view->LocationURL() == url; },
                     timeoutMs);
}

// Counts parents before their children, collapsed ones included, and returns null when the tree
// has too few nodes.
QTreeWidgetItem* NodeAt(QTreeWidget* tree, int number) {
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; *it && i < number; ++i) ++it;
    return *it;
}

QString RunScript(WebView* view, const QString& script) {
    QEventLoop loop;
    QString answer;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        answer = value.toString();
        loop.quit();
    });
    // The loop is the timer's context, so a timer still pending when the answer has come goes away
    // with the loop.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return answer;
}

void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
    // the tree itself.
    const QRect place = tree->visualItemRect(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
}

FakeDesktop::FakeDesktop() {
    namespace fs = std::filesystem;
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "share/applications");
    WriteFileBytes(root_ / "bin/xdg-mime",
                   "#!/bin/sh\n[ \"$*\" = 'query default x-scheme-handler/http' ] && "
                   "echo fake.desktop\n");
    // The arguments go to a temporary name that is then moved into place, so a test waiting for
    // Record() never reads half a file.
    WriteFileBytes(Browser(), "#!/bin/sh\nout='" + Record().string() +
                                  "'\nprintf '%s\\n' \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" "
                                  "\"$out\"\n");
    for (const fs::path& script : {root_ / "bin/xdg-mime", Browser()}) {
        fs::permissions(script, fs::perms::owner_all);
    }
    // Browser() has a space in its name, so Exec quotes it; unquoted it would be read as a program
    // and an argument.
    WriteFileBytes(
        root_ / "share/applications/fake.desktop",
        "[Desktop Entry]\nType=Application\nName=Fake\nExec=\"" + Browser().string() + "\" %u\n");
}

XdgEnvironment FakeDesktop::Env() const {
    return {(root_ / "bin").string(), {root_.Path() / "share"}};
}

FileLayout BesideProgram(const std::filesystem::path& exe) {
    FileLayout files = ChooseFileLayout(exe / "pelorin", {exe / ".config", exe / ".local/share"},
                                        InstallPaths::Built());
    // The build's module: the test's folder has none.
    files.modulesFolder = QCoreApplication::applicationDirPath().toStdString();
    return files;
}

std::unique_ptr<Program> StartProgram(const std::filesystem::path& exe, Dialogs& dialogs,
                                      Launcher& launcher, const FakeDesktop& desktop,
                                      bool waitForRemoteTexts, const TestClock& clock,
                                      const SeamsChange& adjust) {
    // copy_file fails on an existing target, and a page that a test or an earlier start put there
    // is kept.
    if (!std::filesystem::exists(exe / "Bos.htm")) {
        std::filesystem::copy_file(PELORIN_SOURCE_DIR "/app/data/Bos.htm", exe / "Bos.htm");
    }
    return StartProgram(BesideProgram(exe), dialogs, launcher, desktop, waitForRemoteTexts, "",
                        clock, adjust);
}

std::unique_ptr<Program> StartProgram(const FileLayout& files, Dialogs& dialogs, Launcher& launcher,
                                      const FakeDesktop& desktop, bool waitForRemoteTexts,
                                      const std::string& demoAddress, const TestClock& clock,
                                      const SeamsChange& adjust) {
    ProgramSeams seams{&SharedProfile,
                       dialogs,
                       launcher,
                       CurrentEnvironment(),
                       desktop.Env(),
                       files,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString(),
                       demoAddress};
    // An empty function tests false, which leaves the clock that the seams have by default.
    // `adjust` runs last and so can replace any seam set here.
    if (clock) seams.clock = clock;
    if (adjust) adjust(seams);
    auto program = std::make_unique<Program>(seams);
    program->fMain().show();
    // EXPECT is used because ASSERT cannot leave a function that returns a value; the program is
    // returned even after a failure.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&program->fMain()));
    // The browser views come after the first paint.
    EXPECT_TRUE(WaitUntil([&] { return program->fMain().EngineStarted(); }));
    // Most tests act on what the remote texts set up.
    if (waitForRemoteTexts) {
        EXPECT_TRUE(WaitUntil([&] { return !program->fMain().Session().Texts().Pending(); }));
    }
    return program;
}

TfMain& MainWindowTest::Open(bool waitForRemoteTexts) {
    // The favourites database that the build puts beside the program.
    if (!std::filesystem::exists(exe / "Tarvesk.sys")) {
        // Made only when absent, so a second Open in one test finds the favourites of the first.
        EXPECT_TRUE(MakeFavoritesFile(exe / "Tarvesk.sys"));
    }
    program =
        StartProgram(exe.Path(), dialogs, launcher, desktop, waitForRemoteTexts, clock, seams);
    // The pointer belongs to `program`, so it is set anew at each Open and is valid only until
    // that program is reset.
    window = &program->fMain();
    return *window;
}

}  // namespace pelorin::test
