// A desktop with no default browser: the links that open one say so, with
// the address, in a box whose text can be selected and copied.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "library/player/PlayerAddress.h"
#include "library/qt/TfBrowser.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/QtText.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

using Kind = DialogRecorder::Kind;

class NoBrowserTest : public MainWindowTest {
  protected:
    void SetUp() override {
        WriteSettings(ShippedSettings(server.HostPort()));
        // No http handler, and no xdg-open on the desktop's PATH.
        std::filesystem::remove(desktop.Browser().parent_path() / "xdg-mime");
        Open();
    }

    QString Said(const std::string& address) const {
        return QStringLiteral(
                   "Varsayılan web tarayıcısı bulunamadı. Adresi kopyalayıp "
                   "tarayıcınızda açabilirsiniz: ") +
               ToQString(address);
    }

    DemoServer server;
};

TEST_F(NoBrowserTest, LinksUnderThePlayersGiveTheAddressInstead) {
    ASSERT_TRUE(WaitUntil([&] { return !window->Web2()->LocationURL().empty(); }));
    const IniFile& settings = window->Session().Settings();
    const struct {
        const char* link;
        std::function<void()> click;
        std::string address;
    } links[] = {
        {"Label4", [&] { window->Label4Click(); },
         WatchAddress(window->Web2()->LocationURL(), settings)},
        {"mini browser", [&] { window->fBrowser().Label1Click(); },
         WatchAddress(window->fBrowser().Web1()->LocationURL(), settings)},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.link);
        dialogs.boxes.clear();
        l.click();
        EXPECT_TRUE(launcher.launches.empty());
        EXPECT_EQ(dialogs.boxes,
                  (std::vector<std::pair<Kind, QString>>{{Kind::Message, Said(l.address)}}));
    }
}

// The program's boxes let the user select their text, to copy it.
TEST(QtDialogsTest, BoxTextsCanBeSelected) {
    Qt::TextInteractionFlags flags;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            flags = label->textInteractionFlags();
        }
        box->accept();
    });
    poll.start(10);
    QtDialogs dialogs;
    dialogs.Message(nullptr, QStringLiteral("http://127.0.0.1/x"));
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByKeyboard));
}

}  // namespace
}  // namespace pelorin::test
