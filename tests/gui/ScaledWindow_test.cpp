// The window on a screen of two device pixels a pixel (QT_SCALE_FACTOR=2;
// run so by the test command, skipped otherwise): icons drawn from their
// pictures at the device's size, the grid's pictures at the device's
// resolution, and no text of a control cut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include "app/Pictures.h"
#include "app/TfMain.h"
#include "search/ResultTable.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

bool Scaled() { return qEnvironmentVariable("QT_SCALE_FACTOR") == u"2"; }

class ScaledWindow : public MainWindowTest {
  protected:
    void SetUp() override {
        if (!Scaled()) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
        WriteSettings(ShippedSettings(RefusedHostPort()));
    }
};

TEST_F(ScaledWindow, IconsAreDrawnAtTheDevicesSize) {
    Open(false);
    ASSERT_EQ(window->devicePixelRatioF(), 2.0);
    auto* tree = Find<QTreeWidget>("Tree1");
    const QSize side = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    const QImage shown = tree->topLevelItem(0)->icon(0).pixmap(side, 2.0).toImage().convertToFormat(
        QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), side * 2);
    // The same as the picture drawn at that size: not an enlarged small one.
    const QImage drawn = pictures::Pixmap(QStringLiteral("menu0-search"), side * 2)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    int differ = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) differ += shown.pixel(x, y) != drawn.pixel(x, y);
    }
    EXPECT_EQ(differ, 0) << "of " << drawn.width() * drawn.height();
}

TEST_F(ScaledWindow, NoTextOfAControlIsCut) {
    Open(false);
    window->resize(1000, 700);
    QTest::qWait(50);
    QStringList cut;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        const bool texted =
            qobject_cast<QPushButton*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            (qobject_cast<QLabel*>(widget) && !qobject_cast<QLabel*>(widget)->wordWrap() &&
             !qobject_cast<QLabel*>(widget)->text().isEmpty());
        if (!texted) continue;
        if (widget->width() < widget->minimumSizeHint().width()) cut << widget->objectName();
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u' ').toStdString();
}

// A picture with more pixels than its cell shows them all on this screen.
TEST(ScaledGrid, PicturesAreDrawnAtTheDevicesResolution) {
    if (!Scaled()) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
    // 240 x 180 of stripes two pixels wide: drawn from 120 x 90 device pixels
    // they would blur to grey.
    QImage stripes(240, 180, QImage::Format_RGB32);
    for (int x = 0; x < 240; ++x) {
        for (int y = 0; y < 180; ++y)
            stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stripes.save(&buffer, "JPEG", 100);

    ResultTable table;
    ResultModel model(table);
    ResultGrid grid(&model);
    table.Open();
    table.Insert();
    table.SetString(ResultField::BASLIK, "striped");
    table.SetString(ResultField::IMG, std::string(jpeg.constData(), jpeg.size()));
    table.Post();
    grid.SetPictureOption(true);
    grid.resize(600, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QRect cell = grid.visualRect(model.index(0, ResultModel::IMG));
    ASSERT_FALSE(cell.isEmpty());
    const QImage shot = grid.viewport()->grab(cell.adjusted(10, 10, -10, -10)).toImage();
    EXPECT_EQ(shot.devicePixelRatio(), 2.0);
    // Across the stripes, device pixels are black or white, not grey.
    int clear = 0;
    const int y = shot.height() / 2;
    for (int x = 0; x < shot.width(); ++x) {
        const int grey = qGray(shot.pixel(x, y));
        if (grey < 64 || grey > 192) ++clear;
    }
    EXPECT_GT(clear, shot.width() * 2 / 3) << clear << " of " << shot.width();
}

}  // namespace
}  // namespace pelorin::test
