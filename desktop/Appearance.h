#pragma once
// Light or dark: the setting "Görünüm" / "Appearance" chooses, and with
// "system" the desktop's colour-scheme preference does (the desktop
// portal's org.freedesktop.appearance color-scheme), else the name of the
// GTK theme.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

enum class AppearanceChoice { kSystem, kLight, kDark };
enum class Look { kLight, kDark };

// The setting's value: "light", "dark", anything else "system".
AppearanceChoice ParseAppearance(std::string_view value);
std::string_view AppearanceName(AppearanceChoice choice);

// The portal's color-scheme: 1 prefers dark, 2 prefers light, 0 (or none)
// says nothing, and the GTK theme's name decides ("…-dark", "…:dark").
Look ChooseLook(AppearanceChoice choice, std::optional<std::uint32_t> portalScheme,
                std::string_view gtkTheme);

// The GTK theme as the desktop names it: $GTK_THEME when set, else
// gtk-theme-name in `configHome`/gtk-3.0/settings.ini (with
// gtk-application-prefer-dark-theme=true giving a dark name).
std::string GtkThemeName(const char* gtkThemeVariable, const std::filesystem::path& configHome);

}  // namespace pelorin
