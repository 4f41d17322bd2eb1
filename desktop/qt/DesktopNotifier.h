#pragma once
// Notifications through org.freedesktop.Notifications on the session bus,
// in the interface's language, while the setting allows them. Sent without
// waiting for an answer; without a bus or a notification service nothing
// is shown and nothing said.
#include <QDBusConnection>
#include <QString>
#include <functional>

#include "desktop/DesktopNotices.h"

namespace pelorin {

class IniFile;

class DesktopNotifier : public DesktopNotices {
  public:
    // `settings` must outlive the notifier.
    DesktopNotifier(QDBusConnection bus, const IniFile& settings,
                    std::function<std::string()> langCode);

    void DownloadFinished(const std::filesystem::path& file) override;
    void DownloadFailed(const std::string& reason) override;
    void NewVideos(const std::string& channel, const std::vector<std::string>& titles) override;

  private:
    // The body is outside text (a title, a file name): escaped, since a
    // notification service may read markup in it.
    void Notify(const QString& summary, const QString& body);
    QString Text(const char* key) const;

    QDBusConnection bus_;
    const IniFile& settings_;
    std::function<std::string()> langCode_;
};

}  // namespace pelorin
