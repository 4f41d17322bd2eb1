/*
 * Decides between the light and dark look from an explicit choice, the desktop portal's colour
 * scheme and the GTK theme's name, in that order. GtkThemeName yields a name in the form
 * ChooseLook tests, with "-dark" at its end when the settings prefer dark. Unknown or missing
 * input is no error: it falls through to the next source and at last to light.
 */
#include "desktop/Appearance.h"

#include <fstream>

#include "settings/Text.h"

namespace pelorin {
namespace {

std::string_view Trimmed(std::string_view text) { return TrimAnyOf(text, " \t\r"); }

}  // namespace

AppearanceChoice ParseAppearance(std::string_view value) {
    const std::string v = LowerAscii(Trimmed(value));
    if (v == "light") return AppearanceChoice::kLight;
    if (v == "dark") return AppearanceChoice::kDark;
    return AppearanceChoice::kSystem;
}

std::string_view AppearanceName(AppearanceChoice choice) {
    switch (choice) {
        case AppearanceChoice::kLight:
            return "light";
        case AppearanceChoice::kDark:
            return "dark";
        case AppearanceChoice::kSystem:
            break;
    }
    return "system";
}

Look ChooseLook(AppearanceChoice choice, std::optional<std::uint32_t> portalScheme,
                std::string_view gtkTheme) {
    if (choice == AppearanceChoice::kLight) return Look::kLight;
    if (choice == AppearanceChoice::kDark) return Look::kDark;
    // Any other portal value, or none, leaves the decision to the theme name.
    if (portalScheme == 1u) return Look::kDark;
    if (portalScheme == 2u) return Look::kLight;
    const std::string theme = LowerAscii(gtkTheme);
    return theme.ends_with("-dark") || theme.ends_with(":dark") || theme.ends_with("_dark") ||
                   theme.find("-dark-") != std::string::npos
               ? Look::kDark
               : Look::kLight;
}

std::string GtkThemeName(const char* gtkThemeVariable, const std::filesystem::path& configHome) {
    if (gtkThemeVariable && *gtkThemeVariable) return gtkThemeVariable;
    if (configHome.empty()) return {};
    std::ifstream in(configHome / "gtk-3.0" / "settings.ini");
    std::string line, name;
    bool preferDark = false;
    while (std::getline(in, line)) {
        const std::string_view l = Trimmed(line);
        const size_t eq = l.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = LowerAscii(Trimmed(l.substr(0, eq)));
        const std::string_view value = Trimmed(l.substr(eq + 1));
        // value points into line, which the next getline overwrites, so the name is copied.
        if (key == "gtk-theme-name") name = std::string(value);
        if (key == "gtk-application-prefer-dark-theme") {
            const std::string v = LowerAscii(value);
            preferDark = v == "true" || v == "1";
        }
    }
    // Done after the loop because the two keys may come in either order. With no name set the
    // result is just "-dark", which ChooseLook still reads as dark.
    if (preferDark && !LowerAscii(name).ends_with("-dark")) name += "-dark";
    return name;
}

}  // namespace pelorin
