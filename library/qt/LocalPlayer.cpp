#include "library/qt/LocalPlayer.h"

namespace pelorin {

PlayerTexts PlayerTexts::For(const std::string& langCode) {
    PlayerTexts t;
    if (langCode == "ENG") {
        t.play = QStringLiteral("Play");
        t.pause = QStringLiteral("Pause");
        t.mute = QStringLiteral("Mute");
        t.unmute = QStringLiteral("Sound on");
        t.fullScreen = QStringLiteral("Full screen");
        t.close = QStringLiteral("Close");
        t.cannotPlay = QStringLiteral("%1 cannot be played: %2.");
        t.notAFormat = QStringLiteral("it is not a video file");
        t.noStreams = QStringLiteral("there is no picture or sound in it");
        t.unreadable = QStringLiteral("the file cannot be read");
        t.empty = QStringLiteral("the file is empty");
        t.undecodable = QStringLiteral("nothing in it could be decoded");
        t.noEngine = QStringLiteral("the video player cannot be loaded (%1)");
        t.endedEarly = QStringLiteral("%1 ended early: the rest of the file is missing.");
        t.noSound = QStringLiteral("No sound device: playing without sound.");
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
    }
    t.unknownLength = QStringLiteral("--:--");
    return t;
}

}  // namespace pelorin
