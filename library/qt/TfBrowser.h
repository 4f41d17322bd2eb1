#pragma once
// The mini browser window `fBrowser`: a small tool window where videos play
// when the inner player tab is not chosen. `Web1` fills it; the link label
// `Label1` at the bottom opens the page it shows in the default browser.
// Closing the window stops the video (Web1 loads Bos.htm) and only hides it.
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "library/qt/LocalPlayer.h"

class QWebEngineProfile;

namespace pelorin {

struct NavigationRules;

class ClickLabel;

// The mini browser's place: its top 50 pixels below the main window's top,
// its right edge (frame included) 10 pixels from the screen's right edge.
QPoint MiniBrowserPosition(int mainTop, int screenWidth, int outerWidth);

class WebView;

class TfBrowser : public QWidget {
    Q_OBJECT
  public:
    // BrowseURL of the program, given an address in code page 1254.
    using BrowseHook = std::function<void(const std::string&)>;

    // FormCreate: `linkCaption` is the main window's BrowserLinkCaption, taken
    // once; later language changes do not reach the label.
    // `rules` keep Web1 to where the program's views may go.
    TfBrowser(QWebEngineProfile* profile, std::shared_ptr<const NavigationRules> rules,
              std::filesystem::path exeDir, const QString& linkCaption, BrowseHook browse,
              QWidget* parent = nullptr);

    WebView* Web1() const { return web1_; }
    ClickLabel* Label1() const { return label1_; }

    void Label1Click();
    // Puts the window at its place beside `mainWindow`, shows it and brings
    // it to the front.
    void ShowBeside(const QWidget& mainWindow);
    void FormClose();  // Web1 to exeDir/Bos.htm, the player stopped

    // The program's own player, which takes Web1's place while it is shown
    // (ShowPlayer); the window takes it as its child.
    void HoldPlayer(LocalPlayer* player);
    LocalPlayer* Player() const { return player_; }
    void ShowPlayer(bool shown);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::filesystem::path exeDir_;
    BrowseHook browse_;
    WebView* web1_;
    ClickLabel* label1_;
    QPointer<LocalPlayer> player_;
};

}  // namespace pelorin
