#pragma once
// What the GUI tests share: the run's browser profile, a recorder for the
// program's message boxes, settings files in a temporary executable folder,
// and a fixture that opens the main window there.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Program.h"
#include "app/TfMain.h"
#include "library/BrowseUrl.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/WebView.h"
#include "tests/core/TempFolder.h"

class QWebEngineProfile;

namespace pelorin::test {

QWebEngineProfile* SharedProfile();  // tests/gui/main.cpp

// Every box the program shows is recorded instead of shown, and answered
// from nextAnswer and nextFileName.
class DialogRecorder : public Dialogs {
  public:
    enum class Kind { Message, Error, Question, SaveFile };

    void Message(QWidget*, const QString& text) override {
        boxes.emplace_back(Kind::Message, text);
        if (whileMessageOpen) whileMessageOpen();
    }
    void Error(QWidget*, const QString& text) override {
        boxes.emplace_back(Kind::Error, ErrorText(text));
    }
    bool Question(QWidget*, const QString& text) override {
        boxes.emplace_back(Kind::Question, text);
        return nextAnswer;
    }
    QString SaveFileName(QWidget*, const QString&, const QString& proposed,
                         const QString&) override {
        boxes.emplace_back(Kind::SaveFile, proposed);
        if (whileSaveFileOpen) whileSaveFileOpen();
        if (fileNames.empty()) return nextFileName;
        const QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }

    std::optional<std::vector<int>> Form(QWidget*, const QString&,
                                         const std::vector<FormField>& fields) override {
        forms.push_back(fields);
        if (nextForm) return *nextForm;
        return Dialogs::Form(nullptr, {}, fields);
    }

    QStringList Errors() const {
        QStringList errors;
        for (const auto& [kind, text] : boxes) {
            if (kind == Kind::Error) errors << text;
        }
        return errors;
    }

    std::vector<std::pair<Kind, QString>> boxes;
    bool nextAnswer = true;
    QString nextFileName;  // empty = cancel
    // The save dialogues' answers, first to last, before nextFileName.
    std::deque<QString> fileNames;
    // Runs while a save dialogue is open, before it is answered.
    std::function<void()> whileSaveFileOpen;
    // Runs while a message is open, before it is closed; a test that
    // handles the window's events here stands for a modal box.
    std::function<void()> whileMessageOpen;
    // The forms offered, and the answer to give them (none: each as offered).
    std::vector<std::vector<FormField>> forms;
    std::optional<std::vector<int>> nextForm;
};

// Records what the program would start, instead of starting it.
struct RecordingLauncher : Launcher {
    void Launch(const std::string& program, const std::string& url) override {
        launches.emplace_back(program, url);
    }
    // The addresses launched, in order.
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (const auto& launch : launches) urls.push_back(launch.second);
        return urls;
    }
    std::vector<std::pair<std::string, std::string>> launches;
};

// A desktop of its own in a temporary folder: xdg-mime names fake.desktop as
// the http handler, and its Exec is the script Browser(), which records its
// arguments, one a line, in Record().
class FakeDesktop {
  public:
    FakeDesktop();
    XdgEnvironment Env() const;
    std::filesystem::path Browser() const { return root_ / "bin" / "fake browser"; }
    std::filesystem::path Record() const { return root_ / "record"; }

  private:
    TempFolder root_;
};

// One section of an INI text: its name and its key=value lines in order.
struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};
std::vector<IniSection> ParseIni(const std::string& bytes);
const IniSection* FindSection(const std::vector<IniSection>& sections, const std::string& name);

// The settings file shipped beside the program, with its hosts pointed at
// `hostPort`.
std::string ShippedSettings(const std::string& hostPort);

// Creates the favourites database that the build puts beside the program at
// `file`, from the shipped schema.
::testing::AssertionResult MakeFavoritesFile(const std::filesystem::path& file);

// The target of the first request in a server's log (a "GET target" line
// each) whose target starts with `prefix`; empty if there is none.
std::string LoggedTarget(const std::string& log, const std::string& prefix);

// The picture of JPEG bytes in 32-bit RGB; a null image if they are no JPEG.
QImage DecodeJpeg(const std::string& bytes);

// Distinct colours (4 bits a channel) on a coarse grid; a blank picture has one.
int Colours(const QImage& image);

// Handles events until `done` holds, checking every few milliseconds
// (QTest::qWaitFor checks only when the event queue runs dry, which a busy
// browser engine may not let happen for seconds).
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);
// Waits, with events handled, until the window's search run and what follows
// its end (its error's message) are over; false after a minute.
bool WaitForSearchEnd(TfMain& window);

// Waits (handling events) until the view has ended a load at `url`.
bool WaitForAddress(WebView* view, const std::string& url, int timeoutMs = 15000);

// The node at `number` in tree order (0 is the first).
QTreeWidgetItem* NodeAt(QTreeWidget* tree, int number);

// Runs `script` in the view's page and returns its value as text; empty if
// no answer came within 10 s.
QString RunScript(WebView* view, const QString& script);

// The widget below `root` of that object name, with a test failure if there
// is none.
template <class Widget>
Widget* FindWidget(const QObject* root, const char* name) {
    auto* widget = root->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A left click on a node, as a user makes it.
void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node);

// The files of a program `exe`/pelorin in the writable folder `exe`: all
// beside it, with the build's video player module.
FileLayout BesideProgram(const std::filesystem::path& exe);

// The program as main builds it, with the test's dialogues, launcher and
// desktop in the seams, for the executable `exe`/pelorin (Bos.htm is put
// beside it); returns once its window is shown, its browser views are made
// and (unless told otherwise) the remote texts are in. It never starts a demo
// server of its own.
// A `clock` given is the window's clock (ProgramSeams::clock).
using TestClock = std::function<std::chrono::steady_clock::time_point()>;
// `adjust`, when given, changes the seams before the program is made.
using SeamsChange = std::function<void(ProgramSeams&)>;
std::unique_ptr<Program> StartProgram(const std::filesystem::path& exe, Dialogs& dialogs,
                                      Launcher& launcher, const FakeDesktop& desktop,
                                      bool waitForRemoteTexts = true, const TestClock& clock = {},
                                      const SeamsChange& adjust = {});
// The same with the files where `files` says, starting the demo server when
// the settings send a host to `demoAddress` ("host:port"; empty: never).
std::unique_ptr<Program> StartProgram(const FileLayout& files, Dialogs& dialogs, Launcher& launcher,
                                      const FakeDesktop& desktop, bool waitForRemoteTexts,
                                      const std::string& demoAddress, const TestClock& clock = {},
                                      const SeamsChange& adjust = {});

class MainWindowTest : public ::testing::Test {
  protected:
    void TearDown() override {
        window = nullptr;
        program.reset();
    }

    std::filesystem::path SettingsPath() const { return exe / "pelorin.Ini"; }
    void WriteSettings(const std::string& bytes) { WriteFileBytes(SettingsPath(), bytes); }
    std::string SettingsBytes() const { return ReadFileBytes(SettingsPath()); }

    // Starts the program in the temporary executable folder (with Bos.htm and
    // an empty favourites database beside it, as the build leaves them) and
    // waits until its window is on the (off-screen) display.
    TfMain& Open(bool waitForRemoteTexts = true);

    template <class Widget>
    Widget* Find(const char* name) const {
        return FindWidget<Widget>(window, name);
    }

    TempFolder exe;
    DialogRecorder dialogs;
    RecordingLauncher launcher;
    FakeDesktop desktop;
    TestClock clock;    // the window's clock when set before Open
    SeamsChange seams;  // changes the program's seams when set before Open
    std::unique_ptr<Program> program;
    TfMain* window = nullptr;
};

}  // namespace pelorin::test
