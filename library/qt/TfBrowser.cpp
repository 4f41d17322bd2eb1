/*
 * A small fixed-size window in which a web view and, once HoldPlayer has brought one, a player
 * share the space above a link label. ShowPlayer swaps the two, and a click on the label hands the
 * address of the one in use to the browse hook. Closing goes through FormClose, which sends the
 * web view to Bos.htm and stops the player, while both stay ready for the next ShowBeside.
 */
#include "library/qt/TfBrowser.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "library/qt/LocalPlayer.h"
#include "search/qt/GridLook.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/WebView.h"
#include "settings/text/Codec.h"

namespace pelorin {
namespace {

constexpr int kClientWidth = 454;
constexpr int kClientHeight = 478;
constexpr int kLabelHeight = 13;

}  // namespace

TfBrowser::TfBrowser(QWebEngineProfile* profile, std::shared_ptr<const NavigationRules> rules,
                     std::filesystem::path exeDir, const QString& linkCaption, BrowseHook browse,
                     QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      exeDir_(std::move(exeDir)),
      browse_(std::move(browse)) {
    setObjectName(QStringLiteral("fBrowser"));
    setWindowTitle(QStringLiteral("Tarvesk Mini Browser"));
    // This window left open must not keep the application running after its last main window
    // closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(SmallTahoma(false));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(233, 239, 206));
    setPalette(colours);
    setAutoFillBackground(true);

    web1_ = new WebView(profile, this, std::move(rules));
    web1_->setObjectName(QStringLiteral("Web1"));
    label1_ = new ClickLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setText(linkCaption);
    label1_->setFixedHeight(kLabelHeight);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setFont(SmallTahoma(true));
    label1_->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Web1 takes all the height the label leaves: 478 - 13 = 465 pixels.
    layout->addWidget(web1_, 1);
    layout->addWidget(label1_);

    connect(label1_, &ClickLabel::clicked, this, &TfBrowser::Label1Click);
}

// The page shown, or the watch page the own player plays.
void TfBrowser::Label1Click() {
    // A player that is hidden or has no file does not count, and the click falls back to Web1's
    // address.
    if (player_ && player_->isVisible() && !player_->File().isEmpty()) {
        return browse_(codec::Cp1254FromUtf8(player_->File().toStdString()));
    }
    browse_(web1_->LocationURL());
}

// With a screen 1920 wide, a window 460 wide with its frame and a main top of 100, the place is x
// 1920 - 460 - 10 = 1450, y 150.
QPoint MiniBrowserPosition(int mainTop, int screenWidth, int outerWidth) {
    return {screenWidth - outerWidth - 10, mainTop + 50};
}

// The frame's size is known only once the window has been shown, so a first
// show is followed by a second placing.
void TfBrowser::ShowBeside(const QWidget& mainWindow) {
    const auto place = [&] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int screenWidth = screen ? screen->geometry().width() : 0;
        move(MiniBrowserPosition(mainWindow.frameGeometry().top(), screenWidth,
                                 frameGeometry().width()));
    };
    place();
    // Read before show(), after which it would be true in any case.
    const bool wasVisible = isVisible();
    show();
    if (!wasVisible) place();
    raise();
    activateWindow();
}

void TfBrowser::FormClose() {
    web1_->Navigate(codec::Cp1254FromUtf8((exeDir_ / "Bos.htm").string()));
    if (player_) player_->Stop();
}

void TfBrowser::HoldPlayer(LocalPlayer* player) {
    // A QPointer, so if the player is deleted elsewhere this becomes null and the tests of player_
    // hold. The argument itself must not be null.
    player_ = player;
    player_->setParent(this);
    player_->hide();
    // Index 1 lies between Web1 and the label; with the same stretch as Web1, whichever of the two
    // is visible fills the space.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, player_, 1);
}

void TfBrowser::ShowPlayer(bool shown) {
    if (!player_) return;
    // Hiding a widget does not end its playback, so the player is stopped first.
    if (!shown) player_->Stop();
    player_->setVisible(shown);
    web1_->setVisible(!shown);
}

void TfBrowser::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();  // a window without WA_DeleteOnClose is only hidden
}

}  // namespace pelorin
