#pragma once
// Playback: the maker's player page, given the video's identifier, source
// and title, shown in the inner player tab (Tab2 with Web2) when Ch2 is
// ticked, or else in the mini browser window, which is put back at its place
// at every play.
#include <QPoint>
#include <functional>
#include <string>

class QTabWidget;
class QWidget;

namespace pelorin {

class Browser;
class FavoritesStore;
class ResultTable;
class TfBrowser;

// The mini browser's place: its top 50 pixels below the main window's top,
// its right edge (frame included) 10 pixels from the screen's right edge.
QPoint MiniBrowserPosition(int mainTop, int screenWidth, int outerWidth);

class Player {
  public:
    struct Targets {
        QWidget* mainWindow;
        QTabWidget* page1;
        QWidget* tab2;
        Browser* web2;
        TfBrowser* miniBrowser;
    };

    explicit Player(Targets targets) : targets_(targets) {}

    // `inner` is Ch2; all text is code page 1254. Does not wait for the page.
    void Play(bool inner, const std::string& playerPageUrl, const std::string& id,
              const std::string& source, const std::string& title);

    // The double-click handlers: the current result row, the current
    // favourite. A missing row plays with empty values.
    void cxlistCellDblClick(bool inner, const std::string& playerPageUrl, const ResultTable& tv);
    void cxFavCellDblClick(bool inner, const std::string& playerPageUrl,
                           const FavoritesStore& store);

    // BrowseURL with the address Web2 shows.
    void Label4Click(const std::function<void(const std::string&)>& browse) const;

  private:
    void PlaceMiniBrowser();

    Targets targets_;
};

}  // namespace pelorin
