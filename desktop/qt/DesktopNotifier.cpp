/*
 * Turns download and channel events into desktop notifications on the session bus. Each event puts
 * together a summary in the interface's language and a body, and both go to Notify. That is the
 * one gate: it checks the bus and reads the setting again for every notice, so a change needs no
 * restart.
 */
#include "desktop/qt/DesktopNotifier.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include "desktop/DesktopSettings.h"
#include "settings/Language.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kAppId = "org.pelorin.Pelorin";
// The titles a notice of new videos lists; the rest as a count.
constexpr size_t kTitlesShown = 5;

}  // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, const IniFile& settings,
                                 std::function<std::string()> langCode)
    : bus_(std::move(bus)), settings_(settings), langCode_(std::move(langCode)) {}

QString DesktopNotifier::Text(const char* key) const {
    return ToQString(PeekLangText(settings_, langCode_(), key));
}

void DesktopNotifier::DownloadFinished(const std::filesystem::path& file) {
    // Only the last part of the path is shown, not the folder.
    Notify(Text("notifydone"), QFileInfo(QString::fromStdString(file.string())).fileName());
}

void DesktopNotifier::DownloadFailed(const std::string& reason) {
    Notify(Text("notifyfailed"), ToQString(reason));
}

void DesktopNotifier::NewVideos(const std::string& channel,
                                const std::vector<std::string>& titles) {
    if (titles.empty()) return;
    QStringList lines;
    for (size_t i = 0; i < titles.size() && i < kTitlesShown; ++i) lines << ToQString(titles[i]);
    // Seven titles give five lines and a sixth that carries the count 2; exactly five give no
    // count line.
    if (titles.size() > kTitlesShown) {
        lines << Text("notifymore").arg(static_cast<qulonglong>(titles.size() - kTitlesShown));
    }
    Notify(Text("notifynew").arg(ToQString(channel)), lines.join(QLatin1Char('\n')));
}

void DesktopNotifier::Notify(const QString& summary, const QString& body) {
    if (!bus_.isConnected() || !DesktopSettings::Read(settings_).notifications) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(kAppId)}};
    // The order and the types are the D-Bus signature of Notify, so the casts matter. The 0
    // replaces no earlier notice, the empty list offers no actions, and -1 leaves the display time
    // to the service.
    call << QStringLiteral("Pelorin") << uint(0) << QString::fromLatin1(kAppId) << summary
         << body.toHtmlEscaped() << QStringList() << hints << int(-1);
    bus_.send(call);
}

}  // namespace pelorin
