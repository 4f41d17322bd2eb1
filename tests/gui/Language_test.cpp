// Start-up texts and the two language buttons.
#include "settings/Language.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <array>

#include "library/qt/FavoritesModel.h"
#include "library/qt/FavoritesPage.h"
#include "search/qt/ResultModel.h"
#include "settings/Codec.h"
#include "settings/qt/QtText.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/gui/GuiTestKit.h"

namespace pelorin::test {
namespace {

// Opens the main window and compares the texts its widgets show with the built-in text table or
// with a section of the settings file. ShownTexts reads the widgets in table order and
// SectionTexts turns a settings section into a list of the same shape, so that whole lists can be
// compared at once. FavouriteText and ExpectCopies cover the places that repeat a text of another
// row. Tests that need a settings file write it before Open; the clicks on cxButton22 and
// cxButton5 then switch to English and back to Turkish, and the file's bytes are checked as well
// as the window.
class LanguageTest : public MainWindowTest {
  protected:
    // The text the favourites page shows for one of its shares of the texts.
    QString FavouriteText(TextTargets::Target target) const {
        const FavoritesModel* model = window->Favourites().Model();
        const auto header = [model](int column) {
            return model->headerData(column, Qt::Horizontal).toString();
        };
        // The switch has no default label, so a compiler that warns about unhandled enumerators
        // can point here when a target is added.
        switch (target) {
            case TextTargets::FavouritesDownload:
                return Find<QPushButton>("cxButton12")->text();
            case TextTargets::FavouritesCaption:
                return header(FavoritesModel::CAPTION);
            case TextTargets::FavouritesThumbnail:
                return header(FavoritesModel::IMG);
            case TextTargets::FavouritesDelete:
                return Find<QPushButton>("cxButton3")->text();
            case TextTargets::FavouritesDate:
                return header(FavoritesModel::DATE);
            case TextTargets::TargetCount:
                break;
        }
        // TargetCount names no place on the page and ends here with a null QString.
        return {};
    }

    // What the window shows for rows 1 to 20 of the text table, in order.
    std::vector<QString> ShownTexts() const {
        auto* tree = Find<QTreeWidget>("Tree1");
        auto* model = window->ListModel();
        auto* pages = window->Page1();
        const auto header = [model](int column) {
            return model->headerData(column, Qt::Horizontal).toString();
        };
        // The position is the contract: entry i stands for kLangTexts[i], because the tests
        // compare this list with lists built by walking that table. Label1, for example, is entry
        // 4 and so row 5. Tab 3 has no row among the 20, hence the step from tab 2 to tab 4.
        return {
            tree->topLevelItem(0)->text(0),
            tree->topLevelItem(1)->text(0),
            tree->topLevelItem(2)->text(0),
            tree->topLevelItem(3)->text(0),
            Find<QLabel>("Label1")->text(),
            Find<QCheckBox>("Ch1")->text(),
            Find<QCheckBox>("Ch2")->text(),
            Find<QPushButton>("cxButton4")->text(),
            Find<QPushButton>("cxButton1")->text(),
            Find<QLabel>("lblUpdate")->text(),
            header(ResultModel::BASLIK),
            header(ResultModel::HIT),
            header(ResultModel::IMG),
            pages->tabText(0),
            Find<QLabel>("Label4")->text(),
            pages->tabText(1),
            pages->tabText(2),
            pages->tabText(4),
            FavouriteText(TextTargets::FavouritesDelete),
            FavouriteText(TextTargets::FavouritesDate),
        };
    }

    // The copies of rows 9, 11, 13 and 15 carry the same text as their source.
    void ExpectCopies() const {
        // Row 9 is entry 8 of ShownTexts, the text of cxButton1. The rows are counted from 1 and
        // the list from 0.
        EXPECT_EQ(FavouriteText(TextTargets::FavouritesDownload),
                  Find<QPushButton>("cxButton1")->text());
        EXPECT_EQ(FavouriteText(TextTargets::FavouritesCaption),
                  window->ListModel()->Caption(ResultModel::BASLIK));
        EXPECT_EQ(FavouriteText(TextTargets::FavouritesThumbnail),
                  window->ListModel()->Caption(ResultModel::IMG));
        // This caption belongs to no widget read here, so it is taken from the window and
        // converted before it is compared with row 15.
        EXPECT_EQ(ToQString(window->BrowserLinkCaption()), Find<QLabel>("Label4")->text());
    }

    // Rows 1 to 20 as a section of the settings file gives them.
    static std::vector<QString> SectionTexts(const IniSection& section) {
        std::vector<QString> texts;
        for (std::size_t row = 0; row < 20; ++row) {
            // An empty text is put in first, so a key the section lacks still takes its place and
            // the later rows keep their index.
            texts.push_back(QString());
            for (const auto& [key, value] : section.entries) {
                // Keys match without regard to case. The loop does not stop at a match: if a key
                // stands twice in the section, the last value wins, and table rows that share a
                // key get the same text.
                if (QString::fromLatin1(key).compare(QString::fromLatin1(kLangTexts[row].key),
                                                     Qt::CaseInsensitive) == 0) {
                    texts.back() = ToQString(value);
                }
            }
        }
        return texts;
    }
};

TEST_F(LanguageTest, StartWithoutSettingsFileWritesTurkishDefaultsInTableOrder) {
    Open();

    const auto sections = ParseIni(SettingsBytes());
    // The checks below index sections 0 and 1, so the test has to stop here if there are fewer.
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections[0].name, "LANG");
    EXPECT_EQ(sections[0].entries,
              (std::vector<std::pair<std::string, std::string>>{{"LANGUAGE", "TR"}}));
    EXPECT_EQ(sections[1].name, "LTR");
    std::vector<std::string> expectedKeys, writtenKeys;
    std::vector<QString> turkish;
    for (std::size_t row = 0; row < 20; ++row) {
        const std::string key(kLangTexts[row].key);
        // The table's text is passed with its length, so the conversion does not look for a
        // terminating zero.
        turkish.push_back(QString::fromUtf8(kLangTexts[row].turkishUtf8.data(),
                                            qsizetype(kLangTexts[row].turkishUtf8.size())));
        // Some rows share a key, but the file holds a key once. Keeping the first appearance turns
        // the 20 rows into the 18 keys expected below, in table order.
        if (std::find(expectedKeys.begin(), expectedKeys.end(), key) == expectedKeys.end()) {
            expectedKeys.push_back(key);
        }
    }
    for (const auto& [key, value] : sections[1].entries) {
        writtenKeys.push_back(key);
        EXPECT_EQ(value, LangDefault(key)) << key;
    }
    // Comparing the vectors checks the order of the keys too, not just that they are there.
    EXPECT_EQ(writtenKeys, expectedKeys);
    EXPECT_EQ(writtenKeys.size(), 18u);

    EXPECT_EQ(ShownTexts(), turkish);
    ExpectCopies();
    EXPECT_EQ(window->Session().LangCode(), "TR");
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(LanguageTest, EnglishWithFullSectionShowsEnglishAndWritesOnlyTheLanguage) {
    DemoServer server;
    const std::string shipped = ShippedSettings(server.HostPort());
    WriteSettings(shipped);
    Open();
    const auto sections = ParseIni(shipped);
    const auto english = SectionTexts(*FindSection(sections, "LENG"));
    const auto turkish = SectionTexts(*FindSection(sections, "LTR"));
    // The English check means something only if the window started in Turkish, so a failure here
    // ends the test.
    ASSERT_EQ(ShownTexts(), turkish);
    ASSERT_EQ(SettingsBytes(), shipped) << "a complete file is not written at start-up";

    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    EXPECT_EQ(window->Session().LangCode(), "ENG");
    EXPECT_EQ(ShownTexts(), english);
    // One literal pins the list to a known text, so two lists that are wrong in the same way
    // cannot pass.
    EXPECT_EQ(ShownTexts()[4], QStringLiteral("Search for"));
    auto* tree = Find<QTreeWidget>("Tree1");
    // These nodes are outside the 20 compared rows. The two live captions change with the
    // language, while the service names stay the same in both.
    EXPECT_EQ(NodeAt(tree, 4)->text(0), QStringLiteral("YouTube (live)"));
    EXPECT_EQ(NodeAt(tree, 5)->text(0), QStringLiteral("Dailymotion"));
    EXPECT_EQ(NodeAt(tree, 6)->text(0), QStringLiteral("PeerTube"));
    EXPECT_EQ(NodeAt(tree, 7)->text(0), QStringLiteral("Internet Archive"));
    EXPECT_EQ(NodeAt(tree, 8)->text(0), QStringLiteral("All live sources"));
    ExpectCopies();
    std::string onlyLanguage = shipped;
    // 11 is the length of "LANGUAGE=TR". The new text is one byte longer, and each other byte of
    // the file has to stay as it was shipped.
    onlyLanguage.replace(onlyLanguage.find("LANGUAGE=TR"), 11, "LANGUAGE=ENG");
    EXPECT_EQ(SettingsBytes(), onlyLanguage);

    QTest::mouseClick(Find<QPushButton>("cxButton5"), Qt::LeftButton);
    EXPECT_EQ(window->Session().LangCode(), "TR");
    EXPECT_EQ(ShownTexts(), turkish);
    EXPECT_EQ(NodeAt(tree, 4)->text(0), QStringLiteral("YouTube (canlı)"));
    EXPECT_EQ(NodeAt(tree, 5)->text(0), QStringLiteral("Dailymotion"));
    EXPECT_EQ(NodeAt(tree, 6)->text(0), QStringLiteral("PeerTube"));
    EXPECT_EQ(NodeAt(tree, 7)->text(0), QStringLiteral("Internet Archive"));
    EXPECT_EQ(NodeAt(tree, 8)->text(0), QStringLiteral("Tüm canlı kaynaklar"));
    // Going back to Turkish restores the file byte for byte, so the two clicks leave no trace in
    // it.
    EXPECT_EQ(SettingsBytes(), shipped);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(LanguageTest, EnglishWithoutSectionStaysTurkishAndFillsTheSection) {
    // The file has neither a language nor a text section, so the click below finds no English
    // texts to show.
    WriteSettings("[HOSTS]\r\nMaker=" + RefusedHostPort() + "\r\n");
    Open();
    const auto before = ShownTexts();

    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    EXPECT_EQ(ShownTexts(), before);
    const auto sections = ParseIni(SettingsBytes());
    const IniSection* leng = FindSection(sections, "LENG");
    ASSERT_NE(leng, nullptr);
    EXPECT_EQ(leng->entries.size(), 18u);
    // The new English section is filled with the Turkish defaults, which is why the window's texts
    // did not change.
    EXPECT_EQ(leng->entries.front(), (std::pair<std::string, std::string>{"Search", "Video Ara"}));
}

// Qt's own texts follow the language buttons: the stock buttons of the
// message boxes and the file dialogue's.
TEST_F(LanguageTest, QtsOwnDialoguesFollowTheLanguage) {
    DemoServer server;
    WriteSettings(ShippedSettings(server.HostPort()));
    Open();
    // The boxes are built anew on each call, because the test is about the texts that dialogues
    // get when they are made after a switch.
    const auto stockTexts = [] {
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Yes | QMessageBox::No);
        QFileDialog files;
        // A native dialogue has no Qt button box inside, and findChild would return null. The
        // option is set before the dialogue's other properties.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        auto* buttons = files.findChild<QDialogButtonBox*>();
        return QStringList{box.button(QMessageBox::Yes)->text(),
                           box.button(QMessageBox::No)->text(),
                           buttons->button(QDialogButtonBox::Cancel)->text()};
    };
    const QStringList turkish = stockTexts();
    EXPECT_EQ(turkish, (QStringList{QStringLiteral("&Evet"), QStringLiteral("&Hayır"),
                                    QStringLiteral("İptal")}));

    QTest::mouseClick(Find<QPushButton>("cxButton22"), Qt::LeftButton);
    EXPECT_EQ(stockTexts(), (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"),
                                         QStringLiteral("Cancel")}));
    QTest::mouseClick(Find<QPushButton>("cxButton5"), Qt::LeftButton);
    EXPECT_EQ(stockTexts(), turkish);
}

}  // namespace
}  // namespace pelorin::test
