// The program's own player as users meet it: keys and menus, subtitles and
// audio tracks, full screen, the states of files that show no picture or
// play nothing, and a remote video whose streams a finder gives.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "library/player/PlayerRules.h"
#include "library/player/ResolveAnswer.h"
#include "library/qt/ElidedLabel.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/StreamFinding.h"
#include "tests/core/TempFolder.h"
#include "tests/gui/GuiTestKit.h"
#include "tests/gui/TestMedia.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

namespace media {
constexpr const char* kPicture = "-f lavfi -i testsrc2=size=160x120:rate=15:duration=10 ";
// Ten seconds of picture with two audio tracks, Turkish and English.
constexpr const char* kTwoTracks =
    "-f lavfi -i testsrc2=size=160x120:rate=15:duration=10 "
    "-f lavfi -i sine=frequency=440:duration=10 -f lavfi -i sine=frequency=880:duration=10 "
    "-map 0 -map 1 -map 2 -c:v mpeg4 -g 45 -c:a libmp3lame -b:a 32k "
    "-metadata:s:a:0 language=tur -metadata:s:a:1 language=eng";
constexpr const char* kSoundOnly =
    "-f lavfi -i sine=frequency=440:duration=10 -c:a libmp3lame -ar 22050 -b:a 32k";
const std::string kPictureOnly = std::string(kPicture) + "-c:v mpeg4 -g 45";
const std::string kH264 = std::string(kPicture) +
                          "-f lavfi -i sine=frequency=440:duration=10 -c:v libx264 "
                          "-preset ultrafast -g 45 -pix_fmt yuv420p -c:a aac -b:a 32k";

fs::path Make(const char* name, const std::string& arguments) {
    return test::MediaFile({name, arguments.c_str()});
}
}  // namespace media

// A finder that answers when the test says.
class FakeFinder : public StreamFinder {
  public:
    void Find(const std::string& watch, int quality, Done done) override {
        asked.push_back({watch, quality});
        pending = std::move(done);
    }
    void Cancel() override {
        ++cancelled;
        pending = nullptr;
    }
    void Answer(std::optional<PlaybackEngine::Media> media, const QString& error = {}) {
        ASSERT_TRUE(pending);
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(media), error);
    }
    std::vector<std::pair<std::string, int>> asked;
    Done pending;
    int cancelled = 0;
};

class OwnPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<QWidget>();
        host->resize(640, 480);
        auto* layout = new QVBoxLayout(host.get());
        player = NewLocalPlayer(QCoreApplication::applicationDirPath().toStdString(), host.get());
        layout->addWidget(player);
        player->SetTexts(PlayerTexts::For("TR"));
        player->SetStreamFinder(&finder);
        player->onFailed = [this](const QString& message) { failed = message; };
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    fs::path Put(const fs::path& made, const std::string& name) {
        fs::copy_file(made, folder / name, fs::copy_options::overwrite_existing);
        return folder / name;
    }

    // Plays `file` and waits for its length and a first picture (or sound).
    void PlayAndWait(const fs::path& file) {
        player->Play(Q(file));
        ASSERT_TRUE(test::WaitUntil([&] { return player->Length() > 0 || !failed.isEmpty(); }));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }

    template <class W = QWidget>
    W* Control(const char* name) {
        return test::FindWidget<W>(player, name);
    }
    QMenu* Menu(const char* name) { return player->findChild<QMenu*>(QLatin1String(name)); }
    static QAction* Checked(QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isChecked()) return action;
        }
        return nullptr;
    }
    static QAction* Named(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }

    test::TempFolder folder;
    FakeFinder finder;
    std::unique_ptr<QWidget> host;
    LocalPlayer* player = nullptr;
    QString failed;
};

// Every key acts whichever control of the player has the focus; positions
// are checked paused, so the time does not run on between key and check.
TEST_F(OwnPlayerTest, KeysSeekPauseMuteAndSetTheSpeed) {
    PlayAndWait(Put(media::Make("h264.mkv", media::kH264), "clip.mkv"));
    QTest::keyClick(player, Qt::Key_K);  // pauses
    ASSERT_TRUE(test::WaitUntil([&] { return !player->Playing(); }));
    QWidget* seek = Control("PlayerSeek");
    const qint64 length = player->Length();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        qint64 expected;
    } steps[] = {
        {Qt::Key_5, {}, length / 2},
        {Qt::Key_L, {}, length / 2 + 10000 > length ? length : length / 2 + 10000},
        {Qt::Key_Home, {}, 0},
        {Qt::Key_L, {}, 10000 > length ? length : 10000},
        {Qt::Key_J, {}, 0},
        {Qt::Key_Right, {}, 5000},
        {Qt::Key_Left, Qt::ShiftModifier, 0},
        {Qt::Key_9, {}, length * 9 / 10},
        {Qt::Key_0, {}, 0},
        {Qt::Key_End, {}, length},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QTest::toString(QKeySequence(step.key | step.mods)));
        QTest::keyClick(seek, step.key, step.mods);
        EXPECT_NEAR(player->Position(), step.expected, 1);
    }
    QTest::keyClick(seek, Qt::Key_Home);

    // "," and "." step one picture while paused: 1/15 s at 15 pictures a second.
    const int painted = player->FramesPainted();
    QTest::keyClick(player, Qt::Key_5);
    ASSERT_TRUE(test::WaitUntil([&] {  // sought, and shown
        return player->FramesPainted() > painted && std::abs(player->Position() - length / 2) < 100;
    }));
    const qint64 before = player->Position();
    QTest::keyClick(player, Qt::Key_Period);
    // (A step pressed while the seek before it is still under way is seldom
    // lost by the engine: a second press then steps.)
    if (!test::WaitUntil([&] { return player->Position() > before + 30; }, 3000)) {
        QTest::keyClick(player, Qt::Key_Period);
    }
    EXPECT_TRUE(test::WaitUntil([&] { return player->Position() > before + 30; }))
        << player->Position() << " " << before << " " << player->Playing();
    EXPECT_TRUE(test::WaitUntil([&] { return !player->Playing(); }));  // paused after the step
    EXPECT_LT(player->Position(), before + 800);

    // Space plays again; M mutes and unmutes.
    QTest::keyClick(seek, Qt::Key_Space);
    EXPECT_TRUE(player->Playing());
    auto* mute = Control<QToolButton>("PlayerMute");
    QTest::keyClick(seek, Qt::Key_M);
    EXPECT_TRUE(player->Muted());
    EXPECT_EQ(mute->text(), u"Sesi aç");
    QTest::keyClick(player, Qt::Key_M);
    EXPECT_FALSE(player->Muted());

    // [ and ] go through the speeds, which the button and its menu show.
    auto* speed = Control<QToolButton>("PlayerSpeed");
    EXPECT_EQ(speed->text(), u"1×");
    QTest::keyClick(player, Qt::Key_BracketRight);
    EXPECT_DOUBLE_EQ(player->Speed(), 1.25);
    EXPECT_EQ(speed->text(), u"1,25×");
    QTest::keyClick(seek, Qt::Key_BracketLeft);
    QTest::keyClick(seek, Qt::Key_BracketLeft);
    EXPECT_DOUBLE_EQ(player->Speed(), 0.75);
    QMenu* speeds = Menu("PlayerSpeedMenu");
    ASSERT_NE(speeds, nullptr);
    QTest::mouseClick(speed, Qt::LeftButton);  // opens the menu, which does not wait
    EXPECT_TRUE(test::WaitUntil([&] { return speeds->isVisible(); }));
    EXPECT_EQ(Checked(speeds)->text(), u"0,75×");
    QStringList offered;
    for (QAction* action : speeds->actions()) offered << action->text();
    EXPECT_EQ(offered.first(), u"0,25×");
    EXPECT_EQ(offered.last(), u"4×");
    Named(speeds, QStringLiteral("1,5×"))->trigger();
    speeds->hide();
    EXPECT_DOUBLE_EQ(player->Speed(), 1.5);
    EXPECT_EQ(speed->text(), u"1,5×");
    player->SetTexts(PlayerTexts::For("ENG"));
    EXPECT_EQ(speed->text(), u"1.5×");
    for (int i = 0; i < 12; ++i) QTest::keyClick(player, Qt::Key_BracketRight);
    EXPECT_DOUBLE_EQ(player->Speed(), 4.0);  // the fastest stays
    // The engine plays at the speed shown: a second of playing is four of the video.
    const qint64 at = player->Position();
    EXPECT_TRUE(
        test::WaitUntil([&] { return player->Position() > at + 2500 || !player->Playing(); }));
}

// The file's own audio tracks and the side-car subtitles of the same name
// are offered; C turns the subtitles off and on again.
TEST_F(OwnPlayerTest, AudioTracksAndSideCarSubtitles) {
    const fs::path clip = Put(media::Make("two-tracks.mkv", media::kTwoTracks), "clip.mkv");
    test::WriteFileBytes(folder / "clip.tr.srt", "1\n00:00:00,000 --> 00:00:09,000\nMerhaba\n");
    test::WriteFileBytes(folder / "clip.SRT", "1\n00:00:00,000 --> 00:00:09,000\nHello\n");
    test::WriteFileBytes(folder / "other.srt", "1\n00:00:00,000 --> 00:00:09,000\nNo\n");
    PlayAndWait(clip);
    QMenu* audio = Menu("PlayerAudioMenu");
    QMenu* subtitles = Menu("PlayerSubtitleMenu");
    ASSERT_TRUE(audio && subtitles);
    ASSERT_TRUE(test::WaitUntil([&] {
        audio = Menu("PlayerAudioMenu");
        subtitles = Menu("PlayerSubtitleMenu");
        return audio->actions().size() == 2 && subtitles->actions().size() == 3;
    })) << audio->actions().size()
        << " " << subtitles->actions().size();
    EXPECT_EQ(audio->actions()[0]->text(), u"tur");
    EXPECT_EQ(audio->actions()[1]->text(), u"eng");
    EXPECT_EQ(Checked(audio)->text(), u"tur");
    QStringList offered;
    for (QAction* action : subtitles->actions()) offered << action->text();
    EXPECT_EQ(offered[0], u"Kapalı");
    EXPECT_TRUE(offered.contains(u"tr")) << offered.join(u',').toStdString();
    EXPECT_EQ(offered.size(), 3);  // other.srt is not this video's

    audio->actions()[1]->trigger();
    EXPECT_EQ(Checked(Menu("PlayerAudioMenu"))->text(), u"eng");

    const auto shownSubtitle = [&] { return Checked(Menu("PlayerSubtitleMenu"))->text(); };
    Named(Menu("PlayerSubtitleMenu"), QStringLiteral("tr"))->trigger();
    EXPECT_EQ(shownSubtitle(), u"tr");
    QTest::keyClick(Control("PlayerSeek"), Qt::Key_C);
    EXPECT_EQ(shownSubtitle(), u"Kapalı");
    QTest::keyClick(player, Qt::Key_C);
    EXPECT_EQ(shownSubtitle(), u"tr");  // the one shown last comes back
}

TEST(PlayerRules, SideCarSubtitlesBelongByName) {
    test::TempFolder folder;
    for (const char* name :
         {"a.mkv", "a.srt", "a.en.VTT", "a.ass", "a.b.c.srt", "ab.srt", "b.srt", "a.txt"}) {
        test::WriteFileBytes(folder / name, "x");
    }
    fs::create_directory(folder / "a.tr.srt");  // a folder, not a file
    std::vector<std::string> names;
    for (const fs::path& file : SideCarSubtitles(folder / "a.mkv")) {
        names.push_back(file.filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.ass", "a.en.VTT", "a.srt"}));
}

// A file that plays nothing says so, and only "Kapat" acts then; a file
// with sound only shows the program's picture and says it has no picture.
TEST_F(OwnPlayerTest, NothingToPlayAndSoundOnly) {
    const std::string h264 = test::ReadFileBytes(media::Make("h264.flv", media::kH264));
    ASSERT_GT(h264.size(), 600u);
    test::WriteFileBytes(folder / "header.flv", h264.substr(0, 600));
    player->Play(Q(folder / "header.flv"));
    ASSERT_TRUE(test::WaitUntil([&] { return !failed.isEmpty(); }, 20000))
        << player->Position() << " / " << player->Length();
    EXPECT_EQ(player->Message(),
              u"header.flv oynatılamıyor: oynatılacak görüntü ya da ses bulunamadı.");
    for (const char* name : {"PlayerPlay", "PlayerMute", "PlayerVolume", "PlayerFullScreen",
                             "PlayerSpeed", "PlayerOptions", "PlayerSeek"}) {
        EXPECT_FALSE(Control(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Control("PlayerClose")->isEnabled());
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_F, Qt::Key_M}) QTest::keyClick(player, key);
    EXPECT_FALSE(player->Playing());
    EXPECT_FALSE(player->FullScreen());
    EXPECT_FALSE(player->Muted());
    bool closed = false;
    player->onClose = [&] { closed = true; };
    QTest::mouseClick(Control("PlayerClose"), Qt::LeftButton);
    EXPECT_TRUE(closed);

    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(icon));
    failed.clear();
    player->Play(Q(Put(media::Make("sound.flv", media::kSoundOnly), "sound.flv")));
    ASSERT_TRUE(test::WaitUntil([&] { return !player->Still().isEmpty() || !failed.isEmpty(); }));
    EXPECT_EQ(player->Still(), u"Bu dosyada görüntü yok, yalnızca ses.");
    EXPECT_TRUE(Control("PlayerStill")->isVisible());
    EXPECT_FALSE(Control("PlayerPicture")->isVisible());
    EXPECT_FALSE(Control<QLabel>("PlayerStillPicture")->pixmap().isNull());
    EXPECT_TRUE(Control("PlayerPlay")->isEnabled());
    player->SetTexts(PlayerTexts::For("ENG"));
    EXPECT_EQ(player->Still(), u"This file has no picture, only sound.");
    // It plays, and to its end, without a message.
    bool ended = false;
    player->onEnded = [&] { ended = true; };
    QTest::keyClick(player, Qt::Key_9);
    EXPECT_TRUE(test::WaitUntil([&] { return ended || !failed.isEmpty(); }, 20000));
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    QApplication::setWindowIcon(QIcon());
}

// In full screen the button says how to leave it, and the controls and the
// name hide after two seconds without a mouse movement, back with one. The
// buttons keep their width whatever they say, so nothing beside them moves.
TEST_F(OwnPlayerTest, FullScreenHidesTheControlsAndButtonsKeepTheirWidth) {
    PlayAndWait(Put(media::Make("h264.mkv", media::kH264), "clip.mkv"));
    auto* play = Control<QToolButton>("PlayerPlay");
    auto* mute = Control<QToolButton>("PlayerMute");
    QWidget* volume = Control("PlayerVolume");
    const int volumeAt = volume->x();
    const int playWidth = play->width(), muteWidth = mute->width();
    QTest::keyClick(player, Qt::Key_Space);
    QTest::keyClick(player, Qt::Key_M);
    QCoreApplication::processEvents();
    EXPECT_EQ(play->text(), u"Oynat");
    EXPECT_EQ(mute->text(), u"Sesi aç");
    EXPECT_EQ(play->width(), playWidth);
    EXPECT_EQ(mute->width(), muteWidth);
    EXPECT_EQ(volume->x(), volumeAt);

    auto* full = Control<QToolButton>("PlayerFullScreen");
    EXPECT_EQ(full->text(), u"Tam ekran");
    const int fullWidth = full->width();
    QTest::keyClick(player, Qt::Key_F);
    ASSERT_TRUE(player->FullScreen());
    EXPECT_EQ(full->text(), u"Tam ekrandan çık");
    EXPECT_EQ(full->width(), fullWidth);
    QWidget* controls = Control("PlayerControls");
    QWidget* name = Control("PlayerFile");
    EXPECT_TRUE(controls->isVisible());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test::WaitUntil([&] { return !controls->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_FALSE(name->isVisible());
    QWidget* picture = Control("PlayerPicture");
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), picture->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    EXPECT_TRUE(controls->isVisible());
    EXPECT_TRUE(name->isVisible());
    QTest::keyClick(player, Qt::Key_Escape);
    EXPECT_FALSE(player->FullScreen());
    EXPECT_EQ(full->text(), u"Tam ekran");
    EXPECT_TRUE(controls->isVisible());

    // The key list is one click away.
    QWidget* keys = Control("PlayerKeyList");
    EXPECT_FALSE(keys->isVisible());
    QTest::mouseClick(Control("PlayerKeys"), Qt::LeftButton);
    EXPECT_TRUE(keys->isVisible());
    EXPECT_TRUE(Control<QLabel>("PlayerKeyList")->text().contains(u"Boşluk, K"));
}

// A remote video: its title and picture with "Hazırlanıyor…" while the
// finder works; Escape ends the finding as "Kapat" does.
TEST_F(OwnPlayerTest, RemoteVideoPreparesAndEscapeCancels) {
    bool closed = false;
    player->onClose = [&] { closed = true; };
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    player->PlayRemote(
        {QStringLiteral("Kedi videosu"), picture, "https://example.test/w?v=1", 720});
    ASSERT_EQ(finder.asked.size(), 1u);
    EXPECT_EQ(finder.asked[0], (std::pair<std::string, int>{"https://example.test/w?v=1", 720}));
    EXPECT_EQ(player->Still(), u"Hazırlanıyor…");
    EXPECT_EQ(Control<ElidedLabel>("PlayerFile")->FullText(), u"Kedi videosu");
    EXPECT_FALSE(Control<QLabel>("PlayerStillPicture")->pixmap().isNull());
    EXPECT_TRUE(player->Active());
    player->SetTexts(PlayerTexts::For("ENG"));
    EXPECT_EQ(player->Still(), u"Preparing…");
    QTest::keyClick(Control("PlayerSeek"), Qt::Key_Escape);
    EXPECT_EQ(finder.cancelled, 1);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(player->Active());
}

// The finder's reason is said with the title, and "Sayfada oynat" hands
// the video to the page.
TEST_F(OwnPlayerTest, RemoteFailureOffersThePage) {
    bool onPage = false;
    player->onPlayOnPage = [&] { onPage = true; };
    player->PlayRemote({QStringLiteral("Kedi"), {}, "https://example.test/w?v=1", 1080});
    finder.Answer(std::nullopt, QStringLiteral("ERROR: [site] 1: Video unavailable."));
    EXPECT_EQ(player->Message(), u"Kedi oynatılamıyor: ERROR: [site] 1: Video unavailable.");
    auto* button = Control<QPushButton>("PlayerPlayOnPage");
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), u"Sayfada oynat");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(onPage);
}

// Found streams play: a picture-only video with its sound as an extra file.
// Another quality is found again and goes on from the same moment; sound
// only asks for no picture.
TEST_F(OwnPlayerTest, RemoteStreamsPlayAndQualityChanges) {
    const fs::path video = Put(media::Make("picture.mkv", media::kPictureOnly), "v.mkv");
    const fs::path sound = Put(media::Make("sound.flv", media::kSoundOnly), "a.flv");
    QString started;
    player->onStarted = [&](const QString& what, const QString&) { started = what; };
    player->PlayRemote({QStringLiteral("Kedi"), {}, "https://example.test/w?v=1", 1080});
    PlaybackEngine::Media media;
    media.address = video.string();
    media.audio = sound.string();
    finder.Answer(media);
    ASSERT_TRUE(
        test::WaitUntil([&] { return player->Length() > 0 && player->FramesPainted() > 0; }));
    EXPECT_EQ(started, u"https://example.test/w?v=1");
    EXPECT_TRUE(player->Still().isEmpty());
    QMenu* audio = nullptr;
    EXPECT_TRUE(test::WaitUntil([&] {
        audio = Menu("PlayerAudioMenu");
        return audio && audio->actions().size() == 1;  // the extra sound file
    }));

    QTest::keyClick(player, Qt::Key_5);
    const qint64 at = player->Position();
    QMenu* quality = Menu("PlayerQualityMenu");
    ASSERT_NE(quality, nullptr);
    ASSERT_NE(Checked(quality), nullptr);
    EXPECT_EQ(Checked(quality)->text().toStdString(), "1080p");
    Named(quality, QStringLiteral("720p"))->trigger();
    ASSERT_EQ(finder.asked.size(), 2u);
    EXPECT_EQ(finder.asked[1].second, 720);
    EXPECT_TRUE(player->Notice().startsWith(u"Hazırlanıyor…")) << player->Notice().toStdString();
    finder.Answer(media);
    EXPECT_TRUE(test::WaitUntil([&] { return player->Position() >= at && player->Playing(); }));
    EXPECT_GE(player->Position(), at - 100);
    EXPECT_EQ(player->Quality(), 720);

    QAction* soundOnly = nullptr;
    for (QAction* action : Menu("PlayerOptionsMenu")->actions()) {
        if (action->text() == u"Yalnızca ses") soundOnly = action;
    }
    ASSERT_NE(soundOnly, nullptr);
    soundOnly->trigger();
    ASSERT_EQ(finder.asked.size(), 3u);
    EXPECT_EQ(finder.asked[2].second, 0);
    PlaybackEngine::Media onlySound;
    onlySound.address = sound.string();
    finder.Answer(onlySound);
    EXPECT_TRUE(test::WaitUntil(
        [&] { return player->Still() == u"Bu dosyada görüntü yok, yalnızca ses."; }));
}

// What the engine is given for resolved streams: the video with the sound
// as an extra file and the video's headers; the sound alone for sound
// only; the subtitles with their languages.
TEST(StreamFinding, TheEngineGetsExactlyTheStreams) {
    ResolvedMedia both;
    both.video = MediaStream{"https://v.test/v.m3u8",
                             {{"Referer", "https://w.test/"}, {"User-Agent", "UA"}}};
    both.audio = MediaStream{"https://v.test/a.m3u8", {{"X-Audio", "1"}}};
    both.subtitles = {{"en", "https://v.test/en.vtt"}, {"tr", "https://v.test/tr.vtt"}};
    PlaybackEngine::Media media = MediaOf(both);
    EXPECT_EQ(media.address, "https://v.test/v.m3u8");
    EXPECT_EQ(media.audio, "https://v.test/a.m3u8");
    EXPECT_EQ(media.headers,
              (std::vector<std::string>{"Referer: https://w.test/", "User-Agent: UA"}));
    EXPECT_EQ(media.subtitles, both.subtitles);
    std::string refused;
    EXPECT_TRUE(CheckedAddresses(media, &refused));
    EXPECT_EQ(media.address, "https://v.test/v.m3u8");  // not routed elsewhere

    ResolvedMedia sound;
    sound.audio = MediaStream{"https://v.test/a.m4a", {{"X-Audio", "1"}}};
    media = MediaOf(sound);
    EXPECT_EQ(media.address, "https://v.test/a.m4a");
    EXPECT_TRUE(media.audio.empty());
    EXPECT_EQ(media.headers, std::vector<std::string>{"X-Audio: 1"});
}

}  // namespace
}  // namespace pelorin
