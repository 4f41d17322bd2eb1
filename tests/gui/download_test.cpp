// Video downloads through Web3 against the demo server, with the save
// dialogue answered by the test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "library/FavoritesStore.h"
#include "library/ProcessSpawn.h"
#include "library/qt/DownloadController.h"
#include "library/qt/DownloadList.h"
#include "library/qt/DownloadPanel.h"
#include "search/qt/ThumbnailCapture.h"
#include "search/qt/Web3Guard.h"
#include "settings/Language.h"
#include "settings/qt/QtText.h"
#include "tests/core/DemoServer.h"
#include "tests/core/LocalServer.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/LibraryTestKit.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = test::DialogRecorder::Kind;

// The tests look for this id in the suggested file name and in the file address.
constexpr char kVideo[] = "0B4KaEEhRh2";

DownloadRow Row(const std::string& source) { return {kVideo, source, "Komik kediler"}; }

// What the downloads panel was told.
struct RecordingPanel : DownloadPanel {
    void ShowDownloadText(const QString& text) override { texts << text; }
    void OfferDownloadCancel(bool offered) override { cancel = offered; }
    void DownloadEnded() override { ++ended; }

    QStringList texts;
    bool cancel = false;
    int ended = 0;
};

class DownloadTest : public ::testing::Test {
  protected:
    DownloadController::Context Context() {
        return {web3.get(),
                &guard,
                &dialogs,
                nullptr,
                &settings,
                [this] { return lang; },
                [this](std::string_view) { return server.HostPort(); },
                [] { return std::chrono::milliseconds(10s); },
                &panel,
                CurrentEnvironment(),
                &list,
                [] { return true; }};
    }

    // Starts a download and waits for its end; the saved path or empty.
    QString Download(const DownloadRow& row) {
        // wait() counts only signals that arrive after it is called, so this helper suits
        // downloads that end after Start() has returned. An end signalled inside Start() would
        // read as "(no end)".
        QSignalSpy done(&controller, &DownloadController::downloadDone);
        controller.Start(row);
        // A text of its own keeps a timeout apart from a cancelled download, which gives an empty
        // path.
        if (!done.wait(15000)) return QStringLiteral("(no end)");
        return done.at(0).at(0).toString();
    }

    // The file address Web3 asked for, as the server logged it.
    std::string FileAddress() const {
        // Needs a download that has already reached the server. Fetching the address again gives
        // the bytes a saved file is compared with.
        return server.Url(test::LoggedTarget(server.Log(), "/get_video?"));
    }

    // The built-in text, so it matches a box only while the test has not written its own text for
    // that key to settings.
    static QString Text(const char* key) { return ToQString(LangDefault(key)); }

    std::vector<Kind> Kinds() const {
        std::vector<Kind> kinds;
        for (const auto& box : dialogs.boxes) kinds.push_back(box.first);
        return kinds;
    }

    test::DemoServer server;
    test::TempFolder exe;
    test::TempFolder saves;
    IniFile settings{exe / "pelorin.Ini"};
    test::DialogRecorder dialogs;
    std::string lang = "TR";
    std::unique_ptr<WebView> web3 = test::OffScreenView(test::SharedProfile());
    Web3Guard guard;
    RecordingPanel panel;
    MemoryDownloadStore store;
    DownloadList list{
        DownloadQueueSetup{CurrentEnvironment(), [] { return std::string(); }, [] { return 1; },
                           [] { return std::string("tr"); }, [] { return false; }},
        store};
    DownloadController controller{Context()};
};

TEST_F(DownloadTest, SavesTheServersFileWhereTheUserSays) {
    const QString target = QString::fromStdString((saves / "film.flv").string());
    dialogs.nextFileName = target;
    QSignalSpy play(&controller, &DownloadController::playRequested);
    EXPECT_EQ(Download(Row("Youtube")), target);
    ASSERT_EQ(play.count(), 1) << "the user said yes to playing it now";
    EXPECT_EQ(play.at(0).at(0).toString(), target);

    // The last box tells where the video went and offers to play it.
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::Message, Kind::SaveFile, Kind::Question}));
    EXPECT_EQ(dialogs.boxes[0].second, Text("downmes"));
    EXPECT_TRUE(dialogs.boxes[1].second.endsWith(u"/0B4KaEEhRh2.flv"))
        << dialogs.boxes[1].second.toStdString();
    EXPECT_EQ(dialogs.boxes[2].second, QStringLiteral("Video kaydedildi: ") + target +
                                           QStringLiteral("\n\nŞimdi oynatılsın mı?"));
    EXPECT_EQ(panel.texts.back(), QStringLiteral("Video kaydedildi: ") + target);
    // The site's file is a line of the downloads list too.
    ASSERT_EQ(list.Queue().Items().size(), 1u);
    const DownloadItem& line = list.Queue().Items().front();
    EXPECT_TRUE(line.external);
    EXPECT_EQ(line.state, DownloadState::Done);
    EXPECT_EQ(line.saved, target.toStdString());
    EXPECT_EQ(line.source, "Youtube");

    const std::string address = FileAddress();
    ASSERT_NE(address.find("video_id=0B4KaEEhRh2&t="), std::string::npos) << server.Log();
    const std::string served = test::HttpGetBytes(address);
    ASSERT_FALSE(served.empty());
    EXPECT_EQ(test::ReadFileBytes(saves / "film.flv"), served);
    EXPECT_EQ(guard.CurrentHolder(), Web3Guard::Holder::None);
    EXPECT_EQ(controller.Pending(), 0);
}

// The messages are read in the interface language when they are shown.
TEST_F(DownloadTest, MessagesAreReadInTheCurrentLanguage) {
    settings.WriteIni("LENG", "onlyyoutube", "YouTube only");
    lang = "ENG";
    controller.Start(Row("Google"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].second, u"YouTube only");
}

// "Hayır" to replacing a file asks again, and a file chosen then is saved;
// the one the user kept stays as it was. "Evet" replaces it.
TEST_F(DownloadTest, AnExistingFileIsReplacedOnlyAfterConfirmation) {
    test::WriteFileBytes(saves / "film.flv", "mine");
    const QString kept = QString::fromStdString((saves / "film.flv").string());
    const QString other = QString::fromStdString((saves / "other.flv").string());
    dialogs.fileNames = {kept, other};
    dialogs.nextAnswer = false;
    EXPECT_EQ(Download(Row("Youtube")), other);
    EXPECT_EQ(test::ReadFileBytes(saves / "film.flv"), "mine");
    EXPECT_EQ(test::ReadFileBytes(saves / "other.flv"), test::HttpGetBytes(FileAddress()));
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::Message, Kind::SaveFile, Kind::Question,
                                          Kind::SaveFile, Kind::Question}));
    EXPECT_TRUE(dialogs.boxes[2].second.contains(kept));
    EXPECT_EQ(dialogs.boxes[3].second, kept) << "the dialogue opens again on the file kept";

    dialogs.boxes.clear();
    dialogs.fileNames = {kept};
    dialogs.nextAnswer = true;
    EXPECT_EQ(Download(Row("Youtube")), kept);
    EXPECT_EQ(test::ReadFileBytes(saves / "film.flv"), test::HttpGetBytes(FileAddress()));
}

TEST_F(DownloadTest, CancellingTheDialogueCancelsTheDownload) {
    dialogs.nextFileName = QString();
    EXPECT_EQ(Download(Row("Youtube")), QString());
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Message, Kind::SaveFile}));
    EXPECT_EQ(panel.texts, QStringList{QStringLiteral("İndirme iptal edildi")});
    EXPECT_TRUE(fs::is_empty(saves.Path()));
}

// The file comes in while the dialogue is open: the panel shows nothing of
// it until the name is chosen, then the outcome, and clears later.
TEST_F(DownloadTest, NoProgressShowsBeforeTheFileNameIsChosen) {
    QSignalSpy requests(test::SharedProfile(), &QWebEngineProfile::downloadRequested);
    dialogs.whileSaveFileOpen = [&] {
        ASSERT_TRUE(test::WaitUntil([&] {
            return !requests.isEmpty() &&
                   requests.last().at(0).value<QWebEngineDownloadRequest*>()->isFinished();
        }));
        QCoreApplication::processEvents();  // the engine's last progress signals, queued
        EXPECT_TRUE(panel.texts.isEmpty()) << panel.texts.join(u'|').toStdString();
    };
    const QString target = QString::fromStdString((saves / "film.flv").string());
    dialogs.nextFileName = target;
    EXPECT_EQ(Download(Row("Youtube")), target);
    EXPECT_EQ(panel.texts, QStringList{QStringLiteral("Video kaydedildi: ") + target});
    EXPECT_EQ(panel.ended, 1);
}

// Sources whose videos do not download are refused at once: no notice that
// a download begins, and nothing is loaded. Names are exact.
TEST_F(DownloadTest, OtherSourcesAreRefusedBeforeAnyNotice) {
    for (const char* source : {"Google", "Milliyet", "youtube", "YOUTUBE", "Youtube ", ""}) {
        SCOPED_TRACE(source);
        dialogs.boxes.clear();
        controller.Start(Row(source));
        ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::Message}));  // the refusal has ended
        EXPECT_EQ(dialogs.boxes[0].second, Text("onlyyoutube"));
        QCoreApplication::processEvents();  // what it left queued
        EXPECT_EQ(web3->Navigations(), 0);
    }
    EXPECT_EQ(server.Log().find("GET /v/"), std::string::npos);
    EXPECT_EQ(web3->ReadyState(), 0);
    EXPECT_EQ(controller.Pending(), 0);
    EXPECT_TRUE(panel.texts.isEmpty());
}

TEST_F(DownloadTest, NoCurrentFavouriteDoesNothing) {
    FavoritesStore closed;
    controller.Start(closed);
    ASSERT_TRUE(test::MakeFavoritesFile(exe / "Tarvesk.sys"));
    FavoritesStore empty;
    empty.Open(exe / "Tarvesk.sys");
    controller.Start(empty);  // returns once it has refused
    QCoreApplication::processEvents();
    EXPECT_EQ(web3->Navigations(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(web3->ReadyState(), 0);
    EXPECT_EQ(server.Log(), "");
}

// A picture wanted while a download drives Web3 waits for it (Web3 is the
// capture's only view here); both end with what they should.
TEST_F(DownloadTest, CaptureWaitsForTheDownloadOnWeb3) {
    ResultTable tv;
    tv.Open();
    ThumbnailCapture capture(*web3, guard, nullptr, exe.Path(),
                             {&tv,
                              [this] { return server.HostPort(); },
                              [] { return std::chrono::milliseconds(10s); },
                              {},
                              {}});
    const QString target = QString::fromStdString((saves / "film.flv").string());
    dialogs.nextFileName = target;
    QSignalSpy done(&controller, &DownloadController::downloadDone);
    controller.Start(Row("Youtube"));
    ASSERT_EQ(guard.CurrentHolder(), Web3Guard::Holder::Async);

    tv.Append();
    const std::uint64_t row = tv.CurrentRow().key;
    tv.SetString(ResultField::RESIM, server.Url("/vi/OfUJ-SZNlZs/2.jpg"));
    tv.Post();
    QSignalSpy stored(&capture, &ThumbnailCapture::pictureStored);
    capture.LoadPicture(row);
    ASSERT_TRUE(stored.wait(15000));
    EXPECT_TRUE(tv.Row(0).IMG.starts_with("\xFF\xD8\xFF"));
    const std::string log = server.Log();
    EXPECT_LT(log.find("GET /get_video?"), log.find("GET /resim.asp?")) << log;

    ASSERT_TRUE(done.count() > 0 || done.wait(15000));
    EXPECT_EQ(done.at(0).at(0).toString(), target);
    EXPECT_EQ(test::ReadFileBytes(saves / "film.flv"), test::HttpGetBytes(FileAddress()));
}

// What a page in Web3 starts to download by itself (a picture page during a
// capture, say) is refused before a byte is stored and asks nothing; the
// user's own download after it is the only one saved.
TEST_F(DownloadTest, DownloadsNoUserAskedForAreRefused) {
    test::HttpServer pages;
    pages.Http().Get("/picture", [](const auto&, auto& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"x.flv\"");
        res.set_content(std::string(64 * 1024, 'x'), "application/octet-stream");
    });
    pages.Http().Get("/refresh", [&pages](const auto&, auto& res) {
        res.set_content("<html><head><meta http-equiv=refresh content='0;url=" +
                            pages.Url("/picture") + "'></head></html>",
                        "text/html");
    });
    pages.Http().set_keep_alive_timeout(1);
    pages.Start();

    QSignalSpy requests(test::SharedProfile(), &QWebEngineProfile::downloadRequested);
    for (const char* path : {"/picture", "/refresh"}) {
        SCOPED_TRACE(path);
        const int before = requests.count();
        web3->Navigate(pages.Url(path));
        ASSERT_TRUE(requests.count() > before || requests.wait(15000));
        auto* request = requests.last().at(0).value<QWebEngineDownloadRequest*>();
        EXPECT_EQ(request->state(), QWebEngineDownloadRequest::DownloadCancelled);
    }

    const QString target = QString::fromStdString((saves / "film.flv").string());
    dialogs.nextFileName = target;
    EXPECT_EQ(Download(Row("Youtube")), target);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Message, Kind::SaveFile, Kind::Question}));
    EXPECT_EQ(test::ReadFileBytes(saves / "film.flv"), test::HttpGetBytes(FileAddress()));
}

}  // namespace
}  // namespace pelorin
