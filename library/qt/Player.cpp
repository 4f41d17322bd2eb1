/*
 * Sends a video to one of two views. The double-click handlers take identifier, source and title
 * from a result row or a favourite and pass them to Play, which builds the page address once and
 * then either brings the inner tab forward or places and shows the mini browser before navigating
 * it.
 */
#include "library/qt/Player.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

#include "library/FavoritesStore.h"
#include "library/PlayerAddress.h"
#include "library/qt/TfBrowser.h"
#include "search/ResultTable.h"
#include "settings/qt/WebView.h"

namespace pelorin {

// With the main window's top at 100, a screen 1920 wide and a window 460 wide, this gives x 1450
// and y 150, so the right edge falls at 1910.
QPoint MiniBrowserPosition(int mainTop, int screenWidth, int outerWidth) {
    return {screenWidth - outerWidth - 10, mainTop + 50};
}

void Player::Play(bool inner, const std::string& playerPageUrl, const std::string& id,
                  const std::string& source, const std::string& title) {
    const std::string address = PlayerAddress(playerPageUrl, id, source, title);
    if (inner) {
        // The tab is brought forward first, so the user sees the page load.
        targets_.page1->setCurrentWidget(targets_.tab2);
        targets_.web2->Navigate(address);
        return;
    }
    PlaceMiniBrowser();
    targets_.miniBrowser->Web1()->Navigate(address);
}

// The frame's size is known only once the window has been shown, so a first
// show is followed by a second placing.
void Player::PlaceMiniBrowser() {
    TfBrowser* window = targets_.miniBrowser;
    const auto place = [&] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int screenWidth = screen ? screen->geometry().width() : 0;
        window->move(MiniBrowserPosition(targets_.mainWindow->frameGeometry().top(), screenWidth,
                                         window->frameGeometry().width()));
    };
    place();
    // Has to be read before show(), which makes the window visible and would hide that this is a
    // first show.
    const bool wasVisible = window->isVisible();
    window->show();
    if (!wasVisible) place();
    window->raise();
    window->activateWindow();
}

void Player::cxlistCellDblClick(bool inner, const std::string& playerPageUrl,
                                const ResultTable& tv) {
    Play(inner, playerPageUrl, tv.AsString(ResultField::VIDEO), tv.AsString(ResultField::SOURCE),
         tv.AsString(ResultField::BASLIK));
}

void Player::cxFavCellDblClick(bool inner, const std::string& playerPageUrl,
                               const FavoritesStore& store) {
    // Without a current favourite there is no row to refer to, so this is settled before
    // CurrentRow is called.
    if (!store.HasCurrent()) return Play(inner, playerPageUrl, {}, {}, {});
    const Favorite& row = store.CurrentRow();
    Play(inner, playerPageUrl, row.video, row.source, row.caption);
}

void Player::Label4Click(const std::function<void(const std::string&)>& browse) const {
    // Calling an empty std::function throws, so a click without a hook does nothing.
    if (browse) browse(targets_.web2->LocationURL());
}

}  // namespace pelorin
