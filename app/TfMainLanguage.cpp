// Interface texts of the main window and the two language buttons.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>
#include <string_view>

#include "app/AccessibleTexts.h"
#include "app/LiveChoices.h"
#include "app/SettingsPage.h"
#include "app/StatusBar.h"
#include "app/TfMain.h"
#include "library/qt/DownloadsPage.h"
#include "library/qt/FavoritesModel.h"
#include "library/qt/FavoritesPage.h"
#include "library/qt/FlvPlayerPage.h"
#include "library/qt/LibraryWindow.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/TfBrowser.h"
#include "search/Sources.h"
#include "search/qt/ResultModel.h"
#include "settings/Language.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/QtText.h"

namespace pelorin {

// dilYukle: the window's texts, each found by its key and set where the
// table below puts it, each read and set before the next is read (in the
// order of the text table's first rows), so a failed write leaves the
// earlier texts shown. A copy takes the caption back from the control it was
// just set on.
void TfMain::dilYukle() {
    SearchSession& session = *session_;
    session.SetLangCode(ReadLangCode(session.Settings()));
    qtTexts_.Use(session.LangCode());
    const auto favourite = [this](TextTargets::Target target, const QString& text) {
        favourites_->SetInterfaceText(target, text);
    };
    const auto node = [this](int number) {
        return [this, number](const QString& text) { Node(number)->setText(0, text); };
    };
    const auto tab = [this](int index) {
        return [this, index](const QString& text) { page1_->setTabText(index, text); };
    };
    const int pages = 1 + static_cast<int>(Sources().size());  // the first node after the sources
    struct Place {
        std::string_view key;
        std::function<void(const QString&)> set;
    };
    const Place places[] = {
        {"Search", node(0)},
        {"Favori", node(pages)},
        {"Player", node(pages + 1)},
        {"Help", node(pages + 2)},
        {"Searchtext", [this](const QString& t) { label1_->setText(t); }},
        {"Preview", [this](const QString& t) { ch1_->setText(t); }},
        {"innerpage", [this](const QString& t) { ch2_->setText(t); }},
        {"addfavorites", [this](const QString& t) { cxButton4_->setText(t); }},
        {"download",
         [this, favourite](const QString& t) {
             cxButton1_->setText(t);
             favourite(TextTargets::FavouritesDownload, cxButton1_->text());
         }},
        {"newversion", [this](const QString& t) { lblUpdate_->setText(t); }},
        {"caption",
         [this, favourite](const QString& t) {
             model_->SetCaption(ResultModel::BASLIK, t);
             favourite(TextTargets::FavouritesCaption, model_->Caption(ResultModel::BASLIK));
         }},
        {"view", [this](const QString& t) { model_->SetCaption(ResultModel::HIT, t); }},
        {"thumbnail",
         [this, favourite](const QString& t) {
             model_->SetCaption(ResultModel::IMG, t);
             favourite(TextTargets::FavouritesThumbnail, model_->Caption(ResultModel::IMG));
         }},
        {"Search", tab(0)},
        {"browser",
         [this](const QString& t) {
             label4_->setText(t);
             browserLinkCaption_ = FromQString(label4_->text());
         }},
        {"Viewvideo", tab(1)},
        {"favorites", tab(2)},
        {"Help", tab(4)},
        {"Delete", [favourite](const QString& t) { favourite(TextTargets::FavouritesDelete, t); }},
        {"Date", [favourite](const QString& t) { favourite(TextTargets::FavouritesDate, t); }},
    };
    if (flv_) flv_->SetLanguage(session.LangCode());  // the player's own texts
    library_->SetLanguage();
    LibraryTexts();
    downloads_->SetLanguage(session.LangCode());
    const DownloadListTexts downloads = DownloadListTexts::For(session.LangCode());
    NodeNamed(QStringLiteral("#%1").arg(kDownloadsPicture))->setText(0, downloads.node);
    page1_->setTabText(page1_->indexOf(downloads_), downloads.node);
    for (LocalPlayer* player : {innerPlayer_, fBrowser_ ? fBrowser_->Player() : nullptr}) {
        if (player) player->SetTexts(PlayerTexts::For(session.LangCode()));
    }
    status_->SetDownloadCancelText(
        ToQString(PeekLangText(session.Settings(), session.LangCode(), "cancel")));
    for (const Place& place : places) {
        place.set(ToQString(ReadLangText(session.Settings(), session.LangCode(), place.key)));
    }
    // The sources' nodes whose captions follow the language, after the
    // texts above; their texts are not written into the file, which
    // keeps the table's rows only.
    for (std::size_t i = 0; i < Sources().size(); ++i) {
        const std::string_view key = Sources()[i].node.captionKey;
        if (key.empty()) continue;
        node(1 + static_cast<int>(i))(
            ToQString(PeekLangText(session.Settings(), session.LangCode(), key)));
    }
    // The settings node, its page and the key bar, as the sources' nodes.
    const auto peek = [&](const char* key) {
        return ToQString(PeekLangText(session.Settings(), session.LangCode(), key));
    };
    NodeNamed(QStringLiteral("#%1").arg(kSettingsPicture))->setText(0, peek("SettingsNode"));
    page1_->setTabText(5, peek("SettingsNode"));
    keyBarText_->setText(peek("setneedkey"));
    keyBarButton_->setText(peek("setopenkey"));
    settings_->SetTexts();
    ShowGridTexts();
    status_->Rerender();
    NameControls(this, session.Settings(), session.LangCode());
}

// The grid's columns of their own and the separator of its view counts.
// Like the sources' captions, their texts are not written into the file.
void TfMain::ShowGridTexts() {
    const SearchSession& session = *session_;
    const auto text = [&](std::string_view key) {
        return ToQString(PeekLangText(session.Settings(), session.LangCode(), key));
    };
    model_->SetCaption(ResultModel::SURE, text("Duration"));
    model_->SetCaption(ResultModel::SOURCE, text("Source"));
    // The favourites' group rows name their source with the same word.
    favourites_->Model()->SetCaption(FavoritesModel::SOURCE, text("Source"));
    model_->SetCaption(ResultModel::KANAL, text("channel"));
    model_->SetCaption(ResultModel::YAYIN, text("published"));
    liveChoices_->SetTexts(text);
    moreButton_->setText(text("moreresults"));
    model_->SetLanguage(session.LangCode());
    const auto peek = [&](std::string_view key) {
        return PeekLangText(session.Settings(), session.LangCode(), key);
    };
    QHash<QString, QString> captions;
    for (const Source& source : Sources()) {
        captions.insert(QString::fromUtf8(source.name.data(), qsizetype(source.name.size())),
                        ToQString(NodeCaption(source, peek)));
    }
    model_->SetSourceCaptions(captions);
}

void TfMain::cxButton22Click() {
    session_->Settings().WriteIni("LANG", "LANGUAGE", "ENG");
    dilYukle();
}

void TfMain::cxButton5Click() {
    session_->Settings().WriteIni("LANG", "LANGUAGE", "TR");
    dilYukle();
}

}  // namespace pelorin
