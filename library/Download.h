#pragma once
// Downloading a YouTube video through the hidden browser Web3: load the
// video's player address, take the token from the address the load ended at,
// then point Web3 at the file address; the browser's own download handling
// takes it from there.
#include <string>
#include <string_view>

#include "settings/Browser.h"
#include "settings/IniFile.h"

namespace pelorin {

class FavoritesStore;

// What the window does for a download.
class DownloadView {
  public:
    virtual ~DownloadView() = default;
    // A plain message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Called right before Web3 is sent to the file address, so the window
    // can propose "<video>.flv" when the browser offers the file for saving.
    virtual void FileRequested(const std::string& /*video*/, const std::string& /*fileUrl*/) {}
};

struct DownloadRow {
    std::string video;   // identifier, inserted into both addresses as is
    std::string source;  // only exactly "Youtube" may be downloaded
};

class Download {
  public:
    // All references must outlive this object.
    Download(Browser& web3, MessagePump& pump, DownloadView& view, const IniFile& settings)
        : web3_(web3), pump_(pump), view_(view), settings_(settings) {}

    // The steps for one row; `youtubeHost` is "host" or "host:port". Returns
    // once the file address has been requested (or after the messages).
    void Start(const DownloadRow& row, std::string_view langCode, std::string_view youtubeHost);

    // The favourites button: nothing at all without a current favourite.
    void StartFavorite(const FavoritesStore& store, std::string_view langCode,
                       std::string_view youtubeHost);

    // True while waiting for the player address to load in Web3.
    bool Waiting() const { return waiting_ > 0; }

  private:
    Browser& web3_;
    MessagePump& pump_;
    DownloadView& view_;
    const IniFile& settings_;
    int waiting_ = 0;
};

// The text after the first "&t=" of an address, to its end; with no "&t=",
// the address from its third character on.
std::string DownloadToken(std::string_view locationUrl);

}  // namespace pelorin
