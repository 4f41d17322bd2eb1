/*
 * Builds the [DESKTOP] values afresh from the ini file at every call; both switches share one test
 * in which any text but a trimmed "0" means on.
 */
#include "desktop/DesktopSettings.h"

#include "settings/Text.h"

namespace pelorin {
namespace {

bool On(const IniFile& ini, std::string_view key) {
    return TrimControls(ini.Lookup(DesktopSettings::kSection, key)) != "0";
}

}  // namespace

DesktopSettings DesktopSettings::Read(const IniFile& ini) {
    DesktopSettings s;
    s.mediaControls = On(ini, kMediaControls);
    s.notifications = On(ini, kNotifications);
    s.appearance = ParseAppearance(ini.Lookup(kSection, kAppearance));
    return s;
}

}  // namespace pelorin
