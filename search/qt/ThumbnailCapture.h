#pragma once
// Thumbnails of YouTube results (ResimYukle): Web3 loads the result's picture
// through the maker's picture page, and a 120 x 90 snapshot of it is stored
// as JPEG bytes in the IMG field of the row being written.
//
// Web3 must be a view that renders while nobody sees it (shown with
// Qt::WA_DontShowOnScreen): a hidden view paints nothing. A snapshot taken
// right at the end of a load still shows the previous page, so the capture
// first waits for fresh frames: three nested animation frames, the last of
// which logs a marker that Web3's page reports back.
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "search/ResultTable.h"

class QImage;

namespace pelorin {

class WebView;
class Web3Guard;
class ViewPage;

class ThumbnailCapture {
  public:
    // `timeLimit` bounds the wait for Web3 and for
    // the picture page (the loader's time limit). All must outlive this.
    ThumbnailCapture(WebView& web3, Web3Guard& guard, std::filesystem::path exeDir,
                     std::function<std::chrono::milliseconds()> timeLimit);

    // The picture of the table's row being written, from
    // http://<makerHost>/resim.asp?RESIM=<RESIM>, the address used as it is.
    // Any failure leaves the row without a picture and shows nothing.
    void ResimYukle(ResultTable& tv, std::string_view makerHost);

    // Snapshot of Web3 at the source size, stretched to the target size,
    // encoded as JPEG (quality 90) to exeDir/IMG.Jpg, read back and stored in
    // IMG. Never throws; false when there is no picture.
    bool CaptureBrowserImage(ResultTable& tv, int sourceHeight, int sourceWidth, int targetHeight,
                             int targetWidth);

    // The picture address of a row (exposed for tests).
    static std::string PictureAddress(std::string_view makerHost, std::string_view resim);

  private:
    bool WaitForLoad();
    // Runs a script that logs its marker after some frames; true once it has.
    bool RunFence(const char* script);
    bool StoreJpeg(ResultTable& tv, const QImage& picture);

    WebView& web3_;
    Web3Guard& guard_;
    ViewPage* page_;
    std::filesystem::path exeDir_;
    std::function<std::chrono::milliseconds()> timeLimit_;
    int fence_ = 0;
    QUrl lastSite_;  // of the last snapshot's page
};

}  // namespace pelorin
