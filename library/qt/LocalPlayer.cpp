/*
 * Builds the full set of captions and messages the player shows, in English or Turkish. The result
 * is a plain value that PlayerWidget keeps from SetTexts and reads again when it redraws a caption
 * or a failure, so a language change reaches what is already on screen. Some texts are finished
 * sentences, some are fragments put into cannotPlay, and some hold place markers that the widget
 * fills with arg().
 */
#include "library/qt/LocalPlayer.h"

namespace pelorin {

// Only the exact code "ENG" gives English; any other code, an empty one included, gets Turkish,
// while langCode keeps what was passed and goes on to SpeedText. A text set in one branch only
// would stay empty in the other language.
PlayerTexts PlayerTexts::For(const std::string& langCode) {
    PlayerTexts t;
    t.langCode = langCode;
    if (langCode == "ENG") {
        t.play = QStringLiteral("Play");
        t.pause = QStringLiteral("Pause");
        t.mute = QStringLiteral("Mute");
        t.unmute = QStringLiteral("Sound on");
        t.fullScreen = QStringLiteral("Full screen");
        t.close = QStringLiteral("Close");
        // The full stop is here, so the reasons below carry none: "clip.flv" with the empty-file
        // reason reads "clip.flv cannot be played: the file is empty."
        t.cannotPlay = QStringLiteral("%1 cannot be played: %2.");
        t.notAFormat = QStringLiteral("it is not a video file");
        t.noStreams = QStringLiteral("there is no picture or sound in it");
        t.unreadable = QStringLiteral("the file cannot be read");
        t.empty = QStringLiteral("the file is empty");
        t.undecodable = QStringLiteral("nothing in it could be decoded");
        t.noEngine = QStringLiteral("the video player cannot be loaded (%1)");
        t.endedEarly = QStringLiteral("%1 ended early: the rest of the file is missing.");
        t.noSound = QStringLiteral("No sound device: playing without sound.");
        t.leaveFullScreen = QStringLiteral("Leave full screen");
        t.nothingToPlay = QStringLiteral("nothing to play in this file");
        t.noPicture = QStringLiteral("This file has no picture, only sound.");
        t.options = QStringLiteral("Options");
        t.speed = QStringLiteral("Speed");
        t.subtitles = QStringLiteral("Subtitles");
        t.subtitlesOff = QStringLiteral("Off");
        t.audioTrack = QStringLiteral("Audio track");
        // Names a track that has neither language nor title: id 2 becomes "Track 2".
        t.track = QStringLiteral("Track %1");
        t.quality = QStringLiteral("Quality");
        t.soundOnly = QStringLiteral("Sound only");
        t.keys = QStringLiteral("Keys");
        // Adjacent literals join into one string, so only \n starts a new line. The seconds repeat
        // kStepMs, kJumpMs and kLongStepMs of PlayerWidget and must change with them, in both
        // languages.
        t.keyList = QStringLiteral(
            "Space, K: pause / play    J, L: 10 s back / on    ←, →: 5 s (Shift: 30 s)\n"
            "Home, End: start, end    0–9: 0–90 %    ↑, ↓: volume    M: mute\n"
            "[, ]: slower, faster    C: subtitles on / off    , .: a picture back / on "
            "(pauses)\n"
            "F, double-click: full screen    Escape: leave full screen");
        t.preparing = QStringLiteral("Preparing…");
        t.playOnPage = QStringLiteral("Play on the page");
    } else {
        t.play = QStringLiteral("Oynat");
        t.pause = QStringLiteral("Duraklat");
        t.mute = QStringLiteral("Sesi kapat");
        t.unmute = QStringLiteral("Sesi aç");
        t.fullScreen = QStringLiteral("Tam ekran");
        t.close = QStringLiteral("Kapat");
        t.cannotPlay = QStringLiteral("%1 oynatılamıyor: %2.");
        t.notAFormat = QStringLiteral("bu bir video dosyası değil");
        t.noStreams = QStringLiteral("içinde görüntü de ses de yok");
        t.unreadable = QStringLiteral("dosya okunamıyor");
        t.empty = QStringLiteral("dosya boş");
        t.undecodable = QStringLiteral("içindeki hiçbir şey çözülemedi");
        t.noEngine = QStringLiteral("video oynatıcısı yüklenemiyor (%1)");
        t.endedEarly = QStringLiteral("%1 erken bitti: dosyanın geri kalanı eksik.");
        t.noSound = QStringLiteral("Ses aygıtı bulunamadı: ses çalınmıyor.");
        t.leaveFullScreen = QStringLiteral("Tam ekrandan çık");
        t.nothingToPlay = QStringLiteral("oynatılacak görüntü ya da ses bulunamadı");
        t.noPicture = QStringLiteral("Bu dosyada görüntü yok, yalnızca ses.");
        t.options = QStringLiteral("Seçenekler");
        t.speed = QStringLiteral("Hız");
        t.subtitles = QStringLiteral("Altyazı");
        t.subtitlesOff = QStringLiteral("Kapalı");
        t.audioTrack = QStringLiteral("Ses izi");
        t.track = QStringLiteral("İz %1");
        t.quality = QStringLiteral("Kalite");
        t.soundOnly = QStringLiteral("Yalnızca ses");
        t.keys = QStringLiteral("Tuşlar");
        // Shown as it is: passed through arg(), "%90" would be taken for a place marker.
        t.keyList = QStringLiteral(
            "Boşluk, K: duraklat / oynat    J, L: 10 sn geri / ileri    ←, →: 5 sn (Shift: 30 sn)\n"
            "Home, End: baş, son    0–9: %0–%90    ↑, ↓: ses düzeyi    M: sesi kapat\n"
            "[, ]: yavaş, hızlı    C: altyazı aç / kapat    , .: bir kare geri / "
            "ileri\n"
            "F, çift tıklama: tam ekran    Escape: tam ekrandan çık");
        t.preparing = QStringLiteral("Hazırlanıyor…");
        t.playOnPage = QStringLiteral("Sayfada oynat");
    }
    // Needs no translation, so it is set once for both languages; it stands in the time line while
    // Length() is 0.
    t.unknownLength = QStringLiteral("--:--");
    return t;
}

}  // namespace pelorin
