#include "library/qt/LocalPlayer.h"

#include <QLibrary>

namespace pelorin {

PlayerTexts PlayerTexts::For(const std::string& langCode) {
    if (langCode == "ENG") {
        return {QStringLiteral("Play"),
                QStringLiteral("Pause"),
                QStringLiteral("Mute"),
                QStringLiteral("Sound on"),
                QStringLiteral("Full screen"),
                QStringLiteral("Close"),
                QStringLiteral("%1 cannot be played: %2"),
                QStringLiteral("nothing in it could be decoded"),
                QStringLiteral("--:--")};
    }
    return {QStringLiteral("Oynat"),
            QStringLiteral("Duraklat"),
            QStringLiteral("Sesi kapat"),
            QStringLiteral("Sesi aç"),
            QStringLiteral("Tam ekran"),
            QStringLiteral("Kapat"),
            QStringLiteral("%1 oynatılamıyor: %2"),
            QStringLiteral("içindeki hiçbir şey çözülemedi"),
            QStringLiteral("--:--")};
}

LocalPlayer* NewLocalPlayer(const std::filesystem::path& folder, QWidget* parent, QString* error) {
    // The module stays loaded when this object goes (it is never unloaded):
    // the player's code must stay while any player lives.
    QLibrary module(QString::fromStdString((folder / "libpelorin-player.so").string()));
    if (!module.load()) {
        if (error) *error = module.errorString();
        return nullptr;
    }
    using Make = LocalPlayer* (*)(QWidget*);
    const auto make = reinterpret_cast<Make>(module.resolve("pelorin_new_player"));
    if (!make) {
        if (error) *error = module.errorString();
        return nullptr;
    }
    return make(parent);
}

}  // namespace pelorin
