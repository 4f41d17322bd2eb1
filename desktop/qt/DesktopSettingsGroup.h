#pragma once
// The settings page's group "Masaüstü" / "Desktop": the look ("Görünüm":
// system, light or dark), the media controls on the session bus and the
// notifications. Each change is written at once, through the page.
#include <QGroupBox>
#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;

namespace pelorin {

class IniFile;

class DesktopSettingsGroup : public QGroupBox {
    Q_OBJECT
  public:
    // `write` writes one entry and says whether it could.
    using Write = std::function<bool(std::string_view section, std::string_view key,
                                     const std::string& value)>;
    DesktopSettingsGroup(const IniFile& settings, std::function<std::string()> langCode,
                         Write write, QWidget* parent = nullptr);

    void SetTexts();
    void Reload();

  signals:
    void changed();  // after a write of the group's

  private:
    QString Text(const char* key) const;
    void Store(std::string_view key, const std::string& value);

    const IniFile& settings_;
    std::function<std::string()> langCode_;
    Write write_;
    QLabel* appearanceCaption_;
    QComboBox* appearance_;
    QCheckBox* mediaControls_;
    QCheckBox* notifications_;
};

}  // namespace pelorin
