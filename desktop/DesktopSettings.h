#pragma once
// Section [DESKTOP] of the settings file: the media controls on the session
// bus, the notifications, and the window's look. Read at each use, so that
// a change on the settings page counts from the next one.
#include <string_view>

#include "desktop/Appearance.h"
#include "settings/IniFile.h"

namespace pelorin {

struct DesktopSettings {
    static constexpr std::string_view kSection = "DESKTOP";
    static constexpr std::string_view kMediaControls = "MediaControls";  // 1 or 0
    static constexpr std::string_view kNotifications = "Notifications";  // 1 or 0
    static constexpr std::string_view kAppearance = "Appearance";        // system, light or dark

    bool mediaControls = true;
    bool notifications = true;
    AppearanceChoice appearance = AppearanceChoice::kSystem;

    // A missing or unreadable value is its default ("0" alone turns an
    // option off); nothing is written.
    static DesktopSettings Read(const IniFile& ini);
};

}  // namespace pelorin
