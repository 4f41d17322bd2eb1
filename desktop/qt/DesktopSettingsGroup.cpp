/*
 * Builds the group's widgets and keeps them in step with the settings in both directions. A change
 * in a widget goes through Store to the write function, and changed() follows when the write
 * succeeded. Reload goes the other way, from the stored settings into the widgets, with their
 * signals held back so that nothing is written. SetTexts can run again at any time, because it
 * touches the labels and leaves the selection alone.
 */
#include "desktop/qt/DesktopSettingsGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "desktop/DesktopSettings.h"
#include "settings/Language.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// The look box's rows, in this order.
constexpr AppearanceChoice kChoices[] = {AppearanceChoice::kSystem, AppearanceChoice::kLight,
                                         AppearanceChoice::kDark};
// Text keys matched to kChoices by index: row 1 is kLight and shows "setapplight". SetTexts and
// the look box's handler both index by row, so a new choice needs an entry at the same place in
// both arrays.
constexpr const char* kChoiceTexts[] = {"setappsystem", "setapplight", "setappdark"};

}  // namespace

// The settings are kept by reference and must outlive the group. The language code is a function,
// so that a later SetTexts uses the language of that moment.
DesktopSettingsGroup::DesktopSettingsGroup(const IniFile& settings,
                                           std::function<std::string()> langCode, Write write,
                                           QWidget* parent)
    : QGroupBox(parent),
      settings_(settings),
      langCode_(std::move(langCode)),
      write_(std::move(write)),
      appearanceCaption_(new QLabel(this)),
      appearance_(new QComboBox(this)),
      mediaControls_(new QCheckBox(this)),
      notifications_(new QCheckBox(this)) {
    setObjectName(QStringLiteral("setDesktopGroup"));
    appearance_->setObjectName(QStringLiteral("setAppearance"));
    mediaControls_->setObjectName(QStringLiteral("setMediaControls"));
    notifications_->setObjectName(QStringLiteral("setNotifications"));
    appearanceCaption_->setBuddy(appearance_);
    // The rows start without text and SetTexts names them by index. They are added before the
    // signals are connected, since the first row added becomes the current one and would otherwise
    // be stored as a choice.
    for (size_t i = 0; i < std::size(kChoices); ++i) appearance_->addItem(QString());
    auto* grid = new QGridLayout(this);
    grid->addWidget(appearanceCaption_, 0, 0);
    grid->addWidget(appearance_, 0, 1);
    grid->addWidget(mediaControls_, 1, 0, 1, 2);
    grid->addWidget(notifications_, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(appearance_, &QComboBox::currentIndexChanged, this, [this](int row) {
        // The row is -1 when nothing is selected, which must not index kChoices.
        if (row >= 0) {
            Store(DesktopSettings::kAppearance, std::string(AppearanceName(kChoices[row])));
        }
    });
    connect(mediaControls_, &QCheckBox::toggled, this,
            [this](bool on) { Store(DesktopSettings::kMediaControls, on ? "1" : "0"); });
    connect(notifications_, &QCheckBox::toggled, this,
            [this](bool on) { Store(DesktopSettings::kNotifications, on ? "1" : "0"); });
    SetTexts();
    Reload();
}

QString DesktopSettingsGroup::Text(const char* key) const {
    return ToQString(PeekLangText(settings_, langCode_(), key));
}

void DesktopSettingsGroup::SetTexts() {
    setTitle(Text("setdesktop"));
    appearanceCaption_->setText(Text("setappearance"));
    for (int i = 0; i < appearance_->count(); ++i) {
        appearance_->setItemText(i, Text(kChoiceTexts[i]));
    }
    appearance_->setAccessibleName(Text("setappearance"));
    mediaControls_->setText(Text("setmediakeys"));
    notifications_->setText(Text("setnotify"));
}

void DesktopSettingsGroup::Reload() {
    const DesktopSettings stored = DesktopSettings::Read(settings_);
    // Blocked until the end of the method. Without this, setting the widgets would call Store and
    // write back the values just read.
    const QSignalBlocker a(appearance_), m(mediaControls_), n(notifications_);
    for (size_t i = 0; i < std::size(kChoices); ++i) {
        if (kChoices[i] == stored.appearance) appearance_->setCurrentIndex(static_cast<int>(i));
    }
    mediaControls_->setChecked(stored.mediaControls);
    notifications_->setChecked(stored.notifications);
}

void DesktopSettingsGroup::Store(std::string_view key, const std::string& value) {
    if (write_(DesktopSettings::kSection, key, value)) emit changed();
}

}  // namespace pelorin
