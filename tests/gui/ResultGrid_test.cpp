// The result grid in the real window: the highlighted row is the row every
// action takes, the keyboard's way through the window, the grid's columns,
// their texts and their sorting.
#include "search/qt/ResultGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <set>

#include "library/qt/FavoritesPage.h"
#include "library/qt/TfBrowser.h"
#include "search/Sources.h"
#include "search/qt/ResultModel.h"
#include "settings/qt/QtText.h"
#include "tests/core/DemoServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

// Drives the result grid inside the program's real main window with mouse clicks and key presses,
// and checks what the window then does. Rows reach the grid in one of two ways: through a search
// typed into the search box, with the settings pointing at the local demo server, or stored
// straight into the session's table. Both ways fill the one table that the model shows and the
// buttons work on. SetUp has to open the window before the grid and model can be used. The check
// shared by several tests is that the grid's highlight, the table's current row and the
// description box all agree on one row.
class ResultGridTest : public MainWindowTest {
  protected:
    void SetUp() override {
        WriteSettings(ShippedSettings(server.HostPort()));
        Open();
        // Qt gives the keyboard focus only to widgets of the active window, so the tests that read
        // focusWidget() or hasFocus() would fail without this wait.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        grid = window->Grid();
        model = window->ListModel();
        // Fatal mode aborts the run at the first signal or answer of the model that breaks Qt's
        // model rules, so each test here also checks the model's bookkeeping.
        tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    ResultTable& Table() { return window->Session().Results(); }

    // A search from the search box; returns once the run has ended.
    void Search(const QString& text) {
        auto* edit = Find<QLineEdit>("Edit1");
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(WaitForSearchEnd(*window));
        // The tests click as far down as row 5, so a run has to bring more than ten rows. An
        // ASSERT in a helper ends only the helper, not the test that called it.
        ASSERT_GT(Table().RowCount(), 10);
    }

    // Rows stored straight into the table, as a run stores them.
    struct Row {
        const char* video;
        const char* title;
        const char* duration;
        std::int64_t hit;
        // Rows that name no source share this one, which keeps the source column out of tests that
        // are not about it.
        const char* source = "Youtube";
    };
    // Open() starts the table afresh, so a second call replaces the rows of the first. The grid
    // shows them by views, highest first, and not in the order listed here.
    void Store(std::initializer_list<Row> rows) {
        Table().Open();
        for (const Row& row : rows) {
            Table().Append();
            Table().SetString(ResultField::VIDEO, row.video);
            Table().SetString(ResultField::BASLIK, codec::T(row.title));
            Table().SetString(ResultField::SURE, row.duration);
            Table().SetString(ResultField::TANIM, std::string("about ") + row.video);
            Table().SetInteger(ResultField::HIT, row.hit);
            Table().SetString(ResultField::SOURCE, row.source);
            Table().Post();
        }
    }

    // This is the text as displayed, with separators and captions applied; Table().Row() gives the
    // stored values.
    QString Cell(int row, int column) const {
        return model->data(model->index(row, column)).toString();
    }
    // A space follows each id, the last one too, so expected strings end in a space.
    std::string Videos() {
        std::string out;
        for (int row = 0; row < Table().RowCount(); ++row) out += Table().Row(row).VIDEO + " ";
        return out;
    }
    // visualRect() answers in viewport coordinates, so clicks at this point must be sent to
    // grid->viewport() and not to the grid.
    QPoint RowCentre(int row) const { return grid->visualRect(model->index(row, 0)).center(); }
    // Aims at the middle of the section, away from the edges where a press could start a resize.
    // The column must be showing, since a hidden section has no width to click.
    void ClickHeader(int column) {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The key goes to the grid itself, whichever widget has the focus, so tests about focus call
    // setFocus() first.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(grid, key, modifiers);
    }

    // The highlight is the focused row alone, the table's current row is
    // that row, and the description box shows its description.
    void ExpectOneRowActedOn() {
        const QModelIndex current = grid->currentIndex();
        // Stops here when there is no current row, because an invalid index answers -1 and the
        // table would be read at that row.
        ASSERT_TRUE(current.isValid());
        const QModelIndexList highlighted = grid->selectionModel()->selectedRows();
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(highlighted.front().row(), current.row());
        EXPECT_EQ(Table().CurrentIndex(), current.row());
        EXPECT_EQ(Find<QPlainTextEdit>("cxDBMemo1")->toPlainText(),
                  ToQString(Table().Row(current.row()).TANIM));
    }

    DemoServer server;
    // Borrowed from the open window in SetUp; they are of use only while that window exists.
    ResultGrid* grid = nullptr;
    ResultModel* model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// The moves run in sequence, each starting from the row the last one left. After a move the
// favourites button is pressed, and the video it stores must be the one on the highlighted row, so
// a highlight that drifts from the table's current row is caught by its effect as well.
TEST_F(ResultGridTest, EveryWayOfMovingHighlightsTheRowThatIsStored) {
    Search(QStringLiteral("kedi"));
    grid->setFocus();
    const int last = Table().RowCount() - 1;
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"click", [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowCentre(2)); }},
        {"Ctrl+End", [&] { Key(Qt::Key_End, Qt::ControlModifier); }},
        {"Ctrl+Home", [&] { Key(Qt::Key_Home, Qt::ControlModifier); }},
        {"Down", [&] { Key(Qt::Key_Down); }},
        {"Ctrl+Down", [&] { Key(Qt::Key_Down, Qt::ControlModifier); }},
        {"Shift+click",
         [&] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowCentre(5));
         }},
        {"Ctrl+click on the focused row",
         [&] {
             // Qt's single selection lets a Ctrl+click on the selected item deselect it. The grid
             // must keep its one highlighted row all the same.
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(5));
         }},
        {"Shift+Up", [&] { Key(Qt::Key_Up, Qt::ShiftModifier); }},
        {"Ctrl+Space", [&] { Key(Qt::Key_Space, Qt::ControlModifier); }},
        {"Ctrl+A", [&] { Key(Qt::Key_A, Qt::ControlModifier); }},
        {"End", [&] { Key(Qt::Key_End); }},
        {"PageUp", [&] { Key(Qt::Key_PageUp); }},
        {"title header", [&] { ClickHeader(ResultModel::BASLIK); }},
        {"views header", [&] { ClickHeader(ResultModel::HIT); }},
    };
    // Some moves end on a row already visited: the Ctrl+click stays on row 5, which the
    // Shift+click before it had stored. Such a row skips the button, since the count grows by one
    // only for a new video.
    std::set<std::string> added;
    FavoritesStore& favourites = window->Favourites().Store();
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        move();
        ExpectOneRowActedOn();
        const ResultRow& row = Table().Row(grid->currentIndex().row());
        if (!added.insert(row.VIDEO).second) continue;  // stored already
        const int before = favourites.RowCount();
        QTest::mouseClick(Find<QPushButton>("cxButton4"), Qt::LeftButton);
        ASSERT_EQ(favourites.RowCount(), before + 1);
        // The row count alone would not tell which video was added, so the entries with this row's
        // id are counted too.
        int found = 0;
        for (int i = 0; i < favourites.RowCount(); ++i)
            found += favourites.Row(i).video == row.VIDEO;
        EXPECT_EQ(found, 1) << row.VIDEO;
    }
    EXPECT_EQ(added.count(Table().Row(last).VIDEO), 1u) << "Ctrl+End reached the last row";
}

// With no row picked, the first row in the chosen order is the one acted on.
TEST_F(ResultGridTest, RowsOfARunGoIntoTheChosenOrderAndTheFirstRowIsFocused) {
    ClickHeader(ResultModel::BASLIK);  // before the run: titles from A
    Search(QStringLiteral("kedi"));
    // Asks that no title sorts before the one above it, rather than that each sorts after it, so
    // that equal titles may stand next to each other.
    for (int row = 1; row < Table().RowCount(); ++row) {
        EXPECT_FALSE(TitleLess(Table().Row(row).BASLIK, Table().Row(row - 1).BASLIK)) << row;
    }
    ExpectOneRowActedOn();
    EXPECT_EQ(Table().CurrentIndex(), 0);
}

// Row c is made current and must stay so through every header click, wherever the sort puts it. By
// views the rows start as a, c, d, b, which is why c is at row 1; c and d tie at 900.
TEST_F(ResultGridTest, HeadersSortAndTheFocusedRowStaysFocused) {
    Store({{"a", "Zeytin", "3:25", 15873002},
           {"b", "çay", "12:00", 7},
           {"c", "Ayva", "", 900},
           {"d", "ılık su", "0:45", 900}});
    grid->setCurrentIndex(model->index(1, 0));
    ASSERT_EQ(Table().CurrentRow().VIDEO, "c");
    // Views rising give b (7), c and d (900), a (15873002), and the tied pair keeps its order in
    // both directions. Titles follow the Turkish alphabet: Ayva, çay, ılık su, Zeytin, where a
    // comparison of bytes would put Zeytin second. Durations run 12:00, 3:25, 0:45 and then the
    // empty one of c, which comes first when the order is reversed.
    const struct {
        int column;
        const char* videos;
        Qt::SortOrder indicator;
    } clicks[] = {
        {ResultModel::HIT, "b c d a ", Qt::AscendingOrder},  // the views, then reversed
        {ResultModel::HIT, "a c d b ", Qt::DescendingOrder},
        {ResultModel::BASLIK, "c b d a ", Qt::AscendingOrder},
        {ResultModel::BASLIK, "a d b c ", Qt::DescendingOrder},
        {ResultModel::SURE, "b a d c ", Qt::DescendingOrder},  // longest first
        {ResultModel::SURE, "c d a b ", Qt::AscendingOrder},
        {ResultModel::IMG, "c d a b ", Qt::AscendingOrder},  // sorts nothing
    };
    window->Ch1()->setChecked(true);  // the picture column shows
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.column);
        ClickHeader(click.column);
        EXPECT_EQ(Videos(), click.videos);
        EXPECT_EQ(Table().CurrentRow().VIDEO, "c");
        ExpectOneRowActedOn();
        // The picture header leaves the arrow where the click before it put it, on the duration
        // column.
        const int indicated = click.column == ResultModel::IMG ? ResultModel::SURE : click.column;
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), indicated);
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), click.indicator);
    }
    // The last order is c d a b, so row 2 is a.
    EXPECT_EQ(Table().Row(2).HIT, 15873002) << "the stored number is unchanged";
}

// Eleven Tabs from the tree must visit each named control and end on the tree again, so the order
// is a closed ring. A Qt table view by default uses Tab to step from cell to cell; here it has to
// leave the grid at the first press.
TEST_F(ResultGridTest, TabGoesThroughTheWindowInItsOrderAndTheGridIsOneStop) {
    Search(QStringLiteral("kedi"));
    Find<QTreeWidget>("Tree1")->setFocus();
    const std::vector<const char*> order = {"Edit1",     "btnara",     "Ch1",       "Ch2",
                                            "cxlist",    "cxButton4",  "cxButton1", "cxDBMemo1",
                                            "cxButton5", "cxButton22", "Tree1"};
    for (const char* name : order) {
        // Each key is sent to the widget that has the focus at that moment, as a real keyboard
        // would do; a fixed target would not follow the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name)
            << QApplication::focusWidget()->metaObject()->className();
    }
    // Backwards from the tree, and the arrows keep to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cxButton22"));
    grid->setFocus();
    // Down adds one row and Right must add none, so the two keys together end on row + 1 with the
    // focus still in the grid.
    const int row = grid->currentIndex().row();
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().row(), row + 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cxButton4"));
}

TEST_F(ResultGridTest, EnterPlaysTheFocusedRowWhereTheInnerPlayerOptionSays) {
    Search(QStringLiteral("kedi"));
    // The address changes only once the page loads, so it is polled. The id is matched together
    // with the "?ID=" before it and the "&" after it, so an id that merely begins with this one
    // does not count.
    const auto playedWith = [&](WebView* view, const ResultRow& row) {
        const std::string id = "?ID=" + row.VIDEO + "&";
        return WaitUntil([&] { return view->LocationURL().find(id) != std::string::npos; });
    };
    grid->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    ASSERT_TRUE(window->fBrowser().isVisible());
    EXPECT_TRUE(playedWith(window->fBrowser().Web1(), Table().CurrentRow()));
    // With Ch2 off the video plays in the separate browser window, and the main window keeps its
    // page in front.
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(1));

    window->Ch2()->setChecked(true);
    Key(Qt::Key_Down);
    // Key_Return is the main key and Key_Enter the one on the keypad; each is used once, so both
    // must play the row.
    Key(Qt::Key_Enter);
    EXPECT_EQ(window->Page1()->currentWidget(), window->Tab(2));
    EXPECT_TRUE(playedWith(window->Web2(), Table().CurrentRow()));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Each control of the Tab order, and those of the favourites page, looks
// different with the focus.
TEST_F(ResultGridTest, EveryFocusableControlShowsTheFocus) {
    Store({{"a", "one", "1:00", 10}, {"b", "two", "2:00", 5}});
    // Draws the control once without the focus and once with it, and asks that the two pictures
    // differ.
    const auto showsFocus = [&](const char* name) {
        SCOPED_TRACE(name);
        auto* widget = Find<QWidget>(name);
        // The focus must first be somewhere else, or both pictures would show it. The tree serves
        // for the others and cxButton5 for the tree itself.
        Find<QWidget>(std::string_view(name) == "Tree1" ? "cxButton5" : "Tree1")->setFocus();
        const QImage without = widget->grab().toImage();
        // Styles may draw the focus frame only when the focus came from the keyboard, so the
        // reason given here is Tab.
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget->hasFocus());
        EXPECT_NE(widget->grab().toImage(), without);
    };
    for (const char* name : {"Tree1", "Edit1", "btnara", "Ch1", "Ch2", "cxlist", "cxButton4",
                             "cxButton1", "cxDBMemo1", "cxButton5", "cxButton22"}) {
        showsFocus(name);
    }
    auto* tree = Find<QTreeWidget>("Tree1");
    // The place is worked out from the number of sources, so adding a source does not make the
    // click land on another node.
    ClickNode(tree, NodeAt(tree, 1 + static_cast<int>(Sources().size())));  // Favoriler
    // A control on a hidden page cannot take the focus, so the favourites page has to be in front
    // before its controls are tried.
    ASSERT_EQ(window->Page1()->currentWidget(), window->Tab(3));
    for (const char* name : {"cxFav", "cxButton12", "cxButton3"}) showsFocus(name);
}

// A caption with its sort arrow fits its column in either language: the
// arrow covers no letter of "Duration".
TEST_F(ResultGridTest, SortArrowsCoverNoLetterOfACaption) {
    QHeaderView* header = grid->horizontalHeader();
    ClickHeader(ResultModel::SURE);  // the arrow on the duration column
    // cxButton22 switches to English and cxButton5 back to Turkish, so the loop ends in the
    // language that the width check below it is about.
    for (const char* button : {"cxButton22", "cxButton5"}) {
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
        for (const int column : {int(ResultModel::SURE), int(ResultModel::HIT)}) {
            SCOPED_TRACE(model->headerData(column, Qt::Horizontal).toString().toStdString());
            // While the sort indicator is shown, the size hint has room for the caption and an
            // arrow, so a section at least that wide covers nothing.
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        }
    }
    EXPECT_EQ(header->sectionSize(ResultModel::HIT), 89) << "Turkish keeps the widths";
}

TEST_F(ResultGridTest, ColumnsFitTheWindowAndShowWhatTheRowsHave) {
    Store({{"a", "one", "1:00", 10}, {"b", "two", "2:00", 5}});
    QHeaderView* header = grid->horizontalHeader();
    // Lists the visible columns from left to right by their logical numbers, so a column in the
    // wrong place fails as well as one missing or left over.
    const auto shown = [&] {
        std::vector<int> columns;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column)) columns.push_back(column);
        }
        return columns;
    };
    // The sections must fill the viewport to the pixel, with no horizontal scroll bar and with
    // more than 100 pixels left for the title.
    const auto fits = [&] {
        // The header lays its sections out from the event loop.
        EXPECT_TRUE(WaitUntil([&] { return header->length() == grid->viewport()->width(); }));
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        EXPECT_GT(header->sectionSize(ResultModel::BASLIK), 100);
    };
    using M = ResultModel;
    EXPECT_EQ(shown(), (std::vector<int>{M::BASLIK, M::SURE, M::HIT})) << "no picture, one source";
    EXPECT_EQ(Cell(0, M::SURE), QStringLiteral("1:00"));
    fits();
    // Kept to show later that extra columns take their room from the title and leave these two
    // alone.
    const int durationWidth = header->sectionSize(M::SURE);
    const int viewsWidth = header->sectionSize(M::HIT);

    window->Ch1()->setChecked(true);
    EXPECT_EQ(shown(), (std::vector<int>{M::BASLIK, M::SURE, M::HIT, M::IMG}));
    fits();
    ClickNode(Find<QTreeWidget>("Tree1"), NodeAt(Find<QTreeWidget>("Tree1"), 3));  // Google
    EXPECT_EQ(shown(), (std::vector<int>{M::BASLIK, M::SURE, M::HIT, M::SOURCE}))
        << "Ch1 is not offered; the rows are not the chosen node's";

    Store({{"a", "one", "1:00", 10, "Youtube"},
           {"b", "two", "", 5, "Google"},
           {"c", "three", "", 1, "YoutubeLive"}});
    // The picture is added to a stored row, found by its key, as when it arrives after the row.
    // One row with a picture is enough to show the column.
    Table().SetPicture(Table().Row(2).key, "\xFF\xD8jpeg");
    EXPECT_EQ(shown(), (std::vector<int>{M::BASLIK, M::SURE, M::HIT, M::SOURCE, M::IMG}))
        << "a picture and three sources";
    fits();
    EXPECT_EQ(header->sectionSize(M::SURE), durationWidth) << "only the title gives way";
    EXPECT_EQ(header->sectionSize(M::HIT), viewsWidth);
    EXPECT_EQ(Cell(0, M::SOURCE), QStringLiteral("Youtube"));
    EXPECT_EQ(Cell(2, M::SOURCE), QStringLiteral("YouTube (canlı)"));

    // The one row is from the chosen node's own source and has no picture, so both extra columns
    // go away again.
    Store({{"d", "four", "", 1, "Google"}});
    EXPECT_EQ(shown(), (std::vector<int>{M::BASLIK, M::SURE, M::HIT})) << "a new search";
}

// Switches to English and back with the rows left in place: the texts on show must change at once,
// while the stored number stays as it was.
TEST_F(ResultGridTest, ViewCountsAndCaptionsFollowTheLanguage) {
    Store({{"a", "one", "1:00", 15873002, "YoutubeLive"}, {"b", "two", "", 999, "Google"}});
    const auto captions = [&] {
        QStringList texts;
        for (int column : {ResultModel::SURE, ResultModel::SOURCE}) {
            texts << model->headerData(column, Qt::Horizontal).toString();
        }
        return texts;
    };
    EXPECT_EQ(Cell(0, ResultModel::HIT), QStringLiteral("15.873.002"));
    EXPECT_EQ(Cell(1, ResultModel::HIT), QStringLiteral("999"));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Süre"), QStringLiteral("Kaynak")}));

    // Taken in Turkish and compared only when the window is back in Turkish, after both switches.
    const std::string before = SettingsBytes();
    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    EXPECT_EQ(Cell(0, ResultModel::HIT), QStringLiteral("15,873,002"));
    EXPECT_EQ(Cell(0, ResultModel::SOURCE), QStringLiteral("YouTube (live)"));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Duration"), QStringLiteral("Source")}));
    EXPECT_EQ(Table().Row(0).HIT, 15873002);

    QTest::mouseClick(Find<QPushButton>("cxButton5"), Qt::LeftButton);
    EXPECT_EQ(Cell(0, ResultModel::HIT), QStringLiteral("15.873.002"));
    EXPECT_EQ(Cell(0, ResultModel::SOURCE), QStringLiteral("YouTube (canlı)"));
    EXPECT_EQ(SettingsBytes(), before) << "the grid's texts are read, not written";
}

}  // namespace
}  // namespace pelorin::test
