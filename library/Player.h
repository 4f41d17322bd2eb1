#pragma once
// Playback: the maker's player page, given the video's identifier, source
// and title, shown in the inner player tab when Ch2 is ticked, or else in the
// mini browser window.
#include <string>

namespace pelorin {

class FavoritesStore;
class IniFile;
class ResultTable;

// A video that plays in the program's own player: its streams come from
// its watch page, through the download tool. All text is code page 1254.
struct NativeVideo {
    std::string id, source, title;
    std::string picture;  // JPEG bytes of the row's picture, or empty
    std::string watch;    // the watch page's address
    std::string page;     // the address of the page that plays it, as before
};

// The two places where a player page can be shown. Neither waits for the
// page. All text is code page 1254.
class PlaybackView {
  public:
    virtual ~PlaybackView() = default;
    virtual void ShowInPlayerTab(const std::string& address) = 0;    // Tab2, Web2
    virtual void ShowInMiniBrowser(const std::string& address) = 0;  // put back in place, shown
    // In the program's own player, in the inner player tab (`inner`) or the
    // mini window. A view without it shows the page.
    virtual void PlayNatively(bool inner, const NativeVideo& video) {
        if (inner) {
            ShowInPlayerTab(video.page);
        } else {
            ShowInMiniBrowser(video.page);
        }
    }
};

// The video a double-click plays.
struct PlayedVideo {
    std::string id, source, title;
    std::string picture = {};  // JPEG bytes, or empty
    std::string watch = {};    // a live row's own watch page; empty for others

    // The current result row, the current favourite; empty values when
    // there is none.
    static PlayedVideo FromResult(const ResultTable& tv);
    static PlayedVideo FromFavourite(const FavoritesStore& store);
};

class Player {
  public:
    explicit Player(PlaybackView& view) : view_(view) {}

    // `inner` is Ch2. A video of a source with an embed player plays from
    // the embed address that `settings` give instead of the maker's player
    // page; one whose watch page the download tool reads plays in the
    // program's own player, unless [PLAYER] Mode is "page".
    void Play(bool inner, const std::string& playerPageUrl, const PlayedVideo& video,
              const IniFile& settings);

  private:
    PlaybackView& view_;
};

}  // namespace pelorin
