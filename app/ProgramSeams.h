#pragma once
// What the program takes from outside: the browser profile that every view
// shares (asked for when the first view is made: making it starts the
// browser engine, which the window does not wait for), the program's own path (its folder holds the
// program's files, and the settings file is named after it), and the seams where the desktop comes
// in: the dialogues, the launcher of the default browser and the desktop's
// folders that name that browser.
#include <filesystem>
#include <functional>

#include "library/XdgBrowserFinder.h"

class QWebEngineProfile;

namespace pelorin {

class Dialogs;
class Launcher;

struct ProgramSeams {
    std::function<QWebEngineProfile*()> profile;
    std::filesystem::path executable;
    Dialogs& dialogs;
    Launcher& launcher;
    XdgEnvironment desktop;
    // Where the program's loadable modules are (the video player).
    std::filesystem::path modules;
};

}  // namespace pelorin
