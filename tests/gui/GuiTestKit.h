#pragma once
// What the GUI tests share: the run's browser profile, a recorder for the
// program's message boxes, settings files in a temporary executable folder,
// and a fixture that opens the main window there.
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TfMain.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/WebView.h"
#include "tests/core/TempFolder.h"

class QWebEngineProfile;

namespace pelorin::test {

QWebEngineProfile* SharedProfile();  // tests/gui/main.cpp

// Every box the program shows is recorded instead of shown.
class DialogRecorder {
  public:
    DialogRecorder() {
        Dialogs::SetObserver(
            [this](Dialogs::Kind kind, const QString& text) { boxes.emplace_back(kind, text); });
    }
    ~DialogRecorder() { Dialogs::SetObserver({}); }

    QStringList Errors() const {
        QStringList errors;
        for (const auto& [kind, text] : boxes) {
            if (kind == Dialogs::Kind::Error) errors << text;
        }
        return errors;
    }

    std::vector<std::pair<Dialogs::Kind, QString>> boxes;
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

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

// Handles events until `done` holds, checking every few milliseconds
// (QTest::qWaitFor checks only when the event queue runs dry, which a busy
// browser engine may not let happen for seconds).
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);

// Waits (handling events) until the view has ended a load at `url`.
bool WaitForAddress(WebView* view, const std::string& url, int timeoutMs = 15000);

// A left click on a node, as a user makes it.
void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node);

class MainWindowTest : public ::testing::Test {
  protected:
    void TearDown() override { window.reset(); }

    std::filesystem::path SettingsPath() const { return exe / "pelorin.Ini"; }
    void WriteSettings(const std::string& bytes) { WriteFileBytes(SettingsPath(), bytes); }
    std::string SettingsBytes() const { return ReadFileBytes(SettingsPath()); }

    // Opens the window in the temporary executable folder (with Bos.htm
    // beside it) and waits until it is on the (off-screen) display.
    TfMain& Open();

    template <class Widget>
    Widget* Find(const char* name) const {
        auto* widget = window->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    TempFolder exe;
    DialogRecorder dialogs;
    std::unique_ptr<TfMain> window;
};

}  // namespace pelorin::test
