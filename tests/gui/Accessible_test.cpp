// What a screen reader finds in the window: a name and a description for
// every control that takes the focus, in the interface's language, and the
// grid's rows read as "title, duration, views".
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPushButton>
#include <QTableView>
#include <set>

#include "app/TfMain.h"
#include "search/ResultTable.h"
#include "search/qt/ResultModel.h"
#include "settings/Codec.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

struct Unnamed {
    QStringList names, descriptions;
};

// Every control below `root` that takes the focus and lacks a name or a
// description, by its object name (or class).
void Walk(QAccessibleInterface* node, Unnamed& found, std::set<QAccessibleInterface*>& seen,
          int depth = 0) {
    if (!node || !node->isValid() || depth > 60 || !seen.insert(node).second) return;
    const QAccessible::State state = node->state();
    if (state.focusable && !state.invisible && !state.offscreen) {
        QObject* object = node->object();
        const QString who = object
                                ? (object->objectName().isEmpty()
                                       ? QString::fromLatin1(object->metaObject()->className())
                                       : object->objectName())
                                : QStringLiteral("(row or cell) ") + node->text(QAccessible::Name);
        if (node->text(QAccessible::Name).trimmed().isEmpty()) found.names << who;
        // Rows and cells are read by their text; widgets say what they are for.
        if (object && node->text(QAccessible::Description).trimmed().isEmpty()) {
            found.descriptions << who;
        }
    }
    // The grids' cells are their own walk below.
    if (node->role() == QAccessible::Table || node->role() == QAccessible::Tree) return;
    for (int i = 0; i < node->childCount(); ++i) Walk(node->child(i), found, seen, depth + 1);
}

class AccessibleTest : public MainWindowTest {
  protected:
    void SetUp() override { WriteSettings(ShippedSettings(RefusedHostPort())); }

    Unnamed Missing() {
        Unnamed found;
        std::set<QAccessibleInterface*> seen;
        Walk(QAccessible::queryAccessibleInterface(window), found, seen);
        return found;
    }
};

TEST_F(AccessibleTest, EveryFocusableControlIsNamedAndDescribed) {
    Open(false);
    for (QWidget* tab : {window->Tab(1), window->Tab(3), window->Tab(4), window->Tab(6)}) {
        window->Page1()->setCurrentWidget(tab);
        const Unnamed found = Missing();
        EXPECT_TRUE(found.names.isEmpty()) << found.names.join(u' ').toStdString();
        EXPECT_TRUE(found.descriptions.isEmpty()) << found.descriptions.join(u' ').toStdString();
    }
}

// Named in the language the buttons choose; icons without text named too.
TEST_F(AccessibleTest, NamesFollowTheLanguage) {
    Open(false);
    struct Case {
        const char* object;
        const char* turkish;
        const char* english;
    };
    const Case cases[] = {
        {"Edit1", "Aranacak Metin", "Search for"},
        {"btnara", "Ara", "Search"},
        {"cxlist", "Sonuçlar", "Results"},
        {"CloseButton", "Kapat", "Close"},
        {"MinimizeButton", "Küçült", "Minimise"},
        {"File1", "Video dosyaları", "Video files"},
        // A box with a caption: named by it; the group describes it.
        {"setNumber_LOADER_TimeLimit", "Süre sınırı (saniye)", "Time limit (seconds)"},
    };
    const auto name = [&](const char* object) {
        QWidget* widget = Find<QWidget>(object);
        return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                      : QString();
    };
    for (const Case& c : cases) EXPECT_EQ(name(c.object), QString::fromUtf8(c.turkish));
    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    for (const Case& c : cases) EXPECT_EQ(name(c.object), QString::fromUtf8(c.english));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Find<QWidget>("cxButton1"))
                  ->text(QAccessible::Description),
              u"Downloads the focused video");
}

TEST(AccessibleGridTest, EachCellReadsAsItsRow) {
    ResultTable table;
    ResultModel model(table);
    QTableView view;
    view.setModel(&model);
    table.Open();
    table.Insert();
    table.SetString(ResultField::BASLIK, codec::T("Çay ve şeker"));
    table.SetString(ResultField::SURE, "3:05");
    table.SetInteger(ResultField::HIT, 15873002);
    table.Post();
    view.show();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    for (int column : {int(ResultModel::BASLIK), int(ResultModel::SURE), int(ResultModel::HIT)}) {
        QAccessibleInterface* cell = grid->tableInterface()->cellAt(0, column);
        ASSERT_NE(cell, nullptr) << column;
        EXPECT_EQ(cell->text(QAccessible::Name), u"Çay ve şeker, 3:05, 15.873.002") << column;
    }
}

}  // namespace
}  // namespace pelorin::test
