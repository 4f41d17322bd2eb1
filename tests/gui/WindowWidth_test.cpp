// No text makes the main window wider or raises its minimum width: long
// texts are elided, with the whole text in a tooltip.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "app/StatusBar.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/qt/QtText.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

// Each test starts with a window opened on the demo server's settings. The widths measured then
// are the baseline that later texts are held against.
class WindowWidthTest : public MainWindowTest {
  protected:
    void SetUp() override {
        WriteSettings(ShippedSettings(server.HostPort()));
        Open();
        // Three separate measures: the width on screen, the least width the layout asks for, and
        // the minimum set on the window itself. A long text could raise the layout's wish while
        // the window still has its old size.
        width = window->width();
        minimum = window->minimumSizeHint().width();
        minimumWidth = window->minimumWidth();
    }

    void ExpectWidthKept() {
        // A changed text only posts a layout request. Without handling it here, the old widths
        // would be read and the check would pass too early.
        QApplication::processEvents();
        EXPECT_EQ(window->width(), width);
        EXPECT_EQ(window->minimumSizeHint().width(), minimum);
        EXPECT_EQ(window->minimumWidth(), minimumWidth);
    }

    DemoServer server;
    int width = 0;
    int minimum = 0;
    int minimumWidth = 0;
};

TEST_F(WindowWidthTest, LongStatusTextsAreElidedWithTheWholeTextInATooltip) {
    StatusBar* status = window->Status1();
    const QString path =
        QStringLiteral("/home/kullanıcı/") + QString(300, u'v') + QStringLiteral("/film.flv");
    // Each row ties a panel's setter to the getter of its whole text and to the label that paints
    // it, so both panels go through the same checks.
    const struct {
        const char* name;
        std::function<void(const QString&)> show;
        std::function<QString()> whole;
        QLabel* panel;
    } panels[] = {
        {"downloads", [&](const QString& t) { status->ShowDownload(t); },
         [&] { return status->DownloadText(); }, status->Downloads()},
        {"search", [&](const QString& t) { status->SetText(t); }, [&] { return status->Text(); },
         status->Panel1()},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        // 13 characters of prefix and a path of 16 + 300 + 9 make 338, so the label has to cut it.
        const QString text = QStringLiteral("İndiriliyor: ") + path;
        p.show(text);
        ExpectWidthKept();
        EXPECT_EQ(p.whole(), text);
        EXPECT_TRUE(p.panel->text().endsWith(u'…')) << p.panel->text().toStdString();
        EXPECT_LT(p.panel->text().size(), text.size());
        EXPECT_TRUE(p.panel->toolTip().contains(path)) << p.panel->toolTip().toStdString();

        // A short text after a long one must also take the old tooltip away.
        p.show(QStringLiteral("kısa"));
        EXPECT_EQ(p.panel->text(), QStringLiteral("kısa"));
        EXPECT_TRUE(p.panel->toolTip().isEmpty());
    }
    // A cleared downloads' panel leaves its room to the search's text.
    status->ClearDownload();
    EXPECT_TRUE(status->DownloadText().isEmpty());
    EXPECT_FALSE(status->Downloads()->isVisible());
}

// Every interface text the window's text loader sets, made very long; the
// shipped texts fit, and have no tooltip.
TEST_F(WindowWidthTest, LongInterfaceTextsKeepTheWindowsWidth) {
    window->grab();
    for (const char* control : {"Label1", "Ch1", "Ch2", "cxButton4", "cxButton1"}) {
        EXPECT_TRUE(Find<QWidget>(control)->toolTip().isEmpty()) << control;
    }
    IniFile ini(SettingsPath());
    // Each value is its own key and 200 times "w", "Searchtext" giving 210 characters, so a
    // tooltip shows which key its control was given.
    for (std::size_t row = 0; row < 20; ++row) {
        ini.WriteIni("LENG", kLangTexts[row].key,
                     std::string(kLangTexts[row].key) + std::string(200, 'w'));
    }
    // The long texts must be in the settings file before this click, since the tooltips checked
    // below are to hold them.
    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    ExpectWidthKept();
    window->grab();  // painted, as the screen would
    const struct {
        const char* control;
        const char* key;
    } controls[] = {{"Label1", "Searchtext"}, {"Ch2", "innerpage"}, {"cxButton4", "addfavorites"}};
    for (const auto& c : controls) {
        const QString tip = Find<QWidget>(c.control)->toolTip();
        EXPECT_TRUE(tip.contains(QLatin1String(c.key) + QString(200, u'w'))) << c.control;
    }
}

}  // namespace
}  // namespace pelorin::test
