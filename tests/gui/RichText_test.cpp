// Outside text (titles and descriptions from result pages, page text quoted
// in an error) is shown as it is, never as markup.
#include <QApplication>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>

#include "search/ResultTable.h"
#include "search/qt/ResultModel.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/QtText.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

// Tags that would load something, tags that only style, a bare ampersand, loose angle brackets,
// and a plain title as the control. Both tests run through them all.
const char* const kHostileTexts[] = {
    "<a href=http://127.0.0.1/x>click</a>",
    "<img src=/dev/zero>",
    "<b>bold</b> & <i>more</i>",
    "a < b > c",
    "plain title",
};

// What a tooltip shows, rendered the way Qt renders it.
QString ShownToolTip(const QString& tooltip) {
    // Takes the same rich or plain decision as a tooltip does. An escaped title therefore comes
    // back as the original only if Qt also sees the tooltip as rich text; otherwise its entities
    // would show as typed.
    QTextDocument document;
    if (Qt::mightBeRichText(tooltip)) {
        document.setHtml(tooltip);
    } else {
        document.setPlainText(tooltip);
    }
    return document.toPlainText();
}

TEST(RichText, ResultTitlesShowAsTextInTooltips) {
    ResultTable table;
    ResultModel model(table);
    table.Open();
    for (const char* title : kHostileTexts) {
        SCOPED_TRACE(title);
        // Closing and reopening empties the table, so each title sits alone in row 0.
        table.Close();
        table.Open();
        table.Insert();
        table.SetString(ResultField::BASLIK, title);
        table.Post();
        const QString tooltip =
            model.data(model.index(0, ResultModel::BASLIK), Qt::ToolTipRole).toString();
        EXPECT_EQ(ShownToolTip(tooltip), QString::fromUtf8(title));
        EXPECT_FALSE(tooltip.contains(QStringLiteral("<img")));
        EXPECT_FALSE(tooltip.contains(QStringLiteral("<a ")));
    }
}

// The program's real boxes, answered as soon as they are up.
TEST(RichText, MessageBoxesShowTheirTextAsPlainText) {
    QtDialogs dialogs;
    // Has to be called before the box opens, because the dialog call blocks until the box is
    // answered. The zero timer then fires inside the box's own event loop, copies what it shows
    // and closes it, so the pointers to the caller's locals are still good.
    const auto seen = [](Qt::TextFormat* format, QString* text) {
        QTimer::singleShot(0, [format, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            *format = box->textFormat();
            *text = box->text();
            // No is the answer that makes Question return false; for the other two boxes it only
            // ends the wait.
            box->done(QMessageBox::No);
        });
    };
    for (const char* message : kHostileTexts) {
        SCOPED_TRACE(message);
        const QString text = QString::fromUtf8(message);
        // Starts as something other than PlainText, so the first check passes only if the timer
        // really read a box.
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        seen(&format, &shown);
        dialogs.Message(nullptr, text);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, text);
        seen(&format, &shown);
        dialogs.Error(nullptr, text);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, Dialogs::ErrorText(text));
        seen(&format, &shown);
        EXPECT_FALSE(dialogs.Question(nullptr, text));
        EXPECT_EQ(format, Qt::PlainText);
    }
}

}  // namespace
}  // namespace pelorin::test
