// The dark look as the X server shows it: the window's panels dark, its
// texts light, the focus frame light on dark; the light look as before.
// The screenshots are left in the build folder (test-output/) to be seen.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTreeWidget>

#include "app/TfMain.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

double Luma(QRgb c) { return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c); }

double MeanLuma(const QImage& image, const QRect& area) {
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            sum += Luma(image.pixel(x, y));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

// The lightest and darkest pixels of an area: their difference is how well
// a text in it reads.
std::pair<double, double> Range(const QImage& image, const QRect& area) {
    double low = 255, high = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = Luma(image.pixel(x, y));
            low = std::min(low, l);
            high = std::max(high, l);
        }
    }
    return {low, high};
}

class X11DarkLook : public MainWindowTest {
  protected:
    QImage Screenshot(const char* name) {
        QTest::qWait(200);  // the X server draws what the window painted
        QApplication::processEvents();
        QImage shot = window->screen()
                          ->grabWindow(window->winId())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral(PELORIN_BIN_DIR "/../test-output"));
        shot.save(
            QStringLiteral(PELORIN_BIN_DIR "/../test-output/%1.png").arg(QLatin1String(name)));
        return shot;
    }
    QRect In(QWidget* widget) const {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }
};

TEST_F(X11DarkLook, DarkPanelsLightTextsAndAFocusFrameThatShows) {
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "needs an X server (xcb)";
    const auto shot = [&](const char* appearance, const char* name) {
        std::string settings = ShippedSettings(RefusedHostPort());
        const std::string system = "Appearance=system";
        settings.replace(settings.find(system), system.size(),
                         std::string("Appearance=") + appearance);
        WriteSettings(settings);
        Open(false);
        window->resize(1000, 700);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Find<QLineEdit>("Edit1")->setFocus();
        EXPECT_TRUE(WaitUntil([&] { return Find<QLineEdit>("Edit1")->hasFocus(); }));
        QImage image = Screenshot(name);
        struct Areas {
            QRect tree, edit, grid;
        } areas{In(Find<QTreeWidget>("Tree1")), In(Find<QLineEdit>("Edit1")),
                In(Find<QWidget>("cxlist"))};
        program.reset();
        window = nullptr;
        return std::pair{image, areas};
    };
    const auto [light, lightAreas] = shot("light", "look-light");
    const auto [dark, darkAreas] = shot("dark", "look-dark");
    ASSERT_FALSE(dark.isNull());
    ASSERT_EQ(dark.size(), light.size());

    // The window as a whole, the tree and the grid: dark in the dark look.
    EXPECT_GT(MeanLuma(light, light.rect()), 170);
    EXPECT_LT(MeanLuma(dark, dark.rect()), 80);
    EXPECT_LT(MeanLuma(dark, darkAreas.tree), 80);
    EXPECT_LT(MeanLuma(dark, darkAreas.grid), 80);
    // The tree's names read: light letters on the dark panel.
    const auto [treeLow, treeHigh] = Range(dark, darkAreas.tree);
    EXPECT_GT(treeHigh - treeLow, 120) << treeLow << " " << treeHigh;
    // The search box has the focus: its frame is light on the dark window.
    const QRect frame = darkAreas.edit.adjusted(0, 0, 0, -(darkAreas.edit.height() - 1));
    EXPECT_GT(MeanLuma(dark, frame), 150) << "the focus frame at the box's top";
    EXPECT_LT(MeanLuma(light, lightAreas.edit.adjusted(0, 0, 0, -(lightAreas.edit.height() - 1))),
              110);
}

}  // namespace
}  // namespace pelorin::test
