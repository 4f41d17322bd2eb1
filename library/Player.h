#pragma once
// Playback: the maker's player page, given the video's identifier, source
// and title, shown in the inner player tab when Ch2 is ticked, or else in the
// mini browser window.
#include <string>

namespace pelorin {

class FavoritesStore;
class ResultTable;

// The two places where a player page can be shown. Neither waits for the
// page. All text is code page 1254.
class PlaybackView {
  public:
    virtual ~PlaybackView() = default;
    virtual void ShowInPlayerTab(const std::string& address) = 0;    // Tab2, Web2
    virtual void ShowInMiniBrowser(const std::string& address) = 0;  // put back in place, shown
};

class Player {
  public:
    explicit Player(PlaybackView& view) : view_(view) {}

    // `inner` is Ch2.
    void Play(bool inner, const std::string& playerPageUrl, const std::string& id,
              const std::string& source, const std::string& title);

    // The double-click handlers: the current result row, the current
    // favourite. A missing row plays with empty values.
    void cxlistCellDblClick(bool inner, const std::string& playerPageUrl, const ResultTable& tv);
    void cxFavCellDblClick(bool inner, const std::string& playerPageUrl,
                           const FavoritesStore& store);

  private:
    PlaybackView& view_;
};

}  // namespace pelorin
