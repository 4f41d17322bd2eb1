// The program's real dialogues, answered as they open.
#include "settings/qt/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/core/TempFolder.h"

namespace pelorin::test {
namespace {

// A question whose yes deletes has "Hayır" as its default button: Enter
// keeps what it asks about.
TEST(DeleteQuestion, EnterAnswersNo) {
    QtDialogs dialogs;
    QString defaultText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->defaultButton(), nullptr);
        defaultText = box->defaultButton() == box->button(QMessageBox::No) ? "No" : "Yes";
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(dialogs.DeleteQuestion(nullptr, QStringLiteral("Bu favori silinsin mi?")));
    EXPECT_EQ(defaultText, QStringLiteral("No"));
}

// The real save dialogue, accepted as it opens: the name proposed for a
// quoted title comes back whole.
TEST(SaveDialogue, AProposedNameComesBackWhole) {
    TempFolder folder;
    const QString proposed = QString::fromStdString(
        (folder / "Kedi 'alıntı' *yıldız* ? küçük | boru: iki nokta.mp4").string());
    QtDialogs dialogs;
    bool seen = false;
    std::function<void()> accept;
    accept = [&] {
        auto* dialogue = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialogue) {
            QTimer::singleShot(20, accept);
            return;
        }
        seen = true;
        auto* name = dialogue->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name) QTest::keyClick(name, Qt::Key_Return);
        if (dialogue->isVisible()) dialogue->accept();
    };
    QTimer::singleShot(0, accept);
    EXPECT_EQ(dialogs.SaveFileName(nullptr, QStringLiteral("Videoyu Kaydet"), proposed,
                                   QStringLiteral("MP4 (*.mp4)")),
              proposed);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace pelorin::test
