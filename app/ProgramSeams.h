#pragma once
// What the program takes from outside: the browser profile that every view
// shares (asked for when the first view is made: making it starts the
// browser engine, which the window does not wait for), where its files are,
// and the seams where the desktop comes in: the dialogues, the launcher of
// the default browser and the desktop's folders that name that browser.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "library/FileLayout.h"
#include "library/XdgBrowserFinder.h"
#include "search/SearchRun.h"

class QWebEngineProfile;

namespace pelorin {

class Dialogs;
class Launcher;

struct ProgramSeams {
    std::function<QWebEngineProfile*()> profile;
    Dialogs& dialogs;
    Launcher& launcher;
    // The environment the program started with, before it set variables
    // for its own use: what the programs it starts get.
    Environment environment;
    XdgEnvironment desktop;
    // Which folder holds which of the program's files; where its module,
    // its defaults and its helper programs (the demo server) are.
    FileLayout files;
    // Where Qt's own translations are (qtbase_tr.qm), for the stock buttons
    // and dialogues in the interface's language.
    std::filesystem::path qtTranslations;
    // The built-in demo server's address: when the settings send a host
    // there and nothing answers, the program starts the demo server (never
    // when this is empty).
    std::string demoAddress = std::string(Hosts::kDemoDefault);
    // The clock of the window's timing rules (the clicks after a run's end).
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
    // The desktop's session bus, by its address: the media controls, the
    // screensaver, the notifications and the portal's colour scheme are
    // there. Empty: no bus, and the program offers nothing on one.
    std::string sessionBus = {};
    // Where later starts hand over their command line (InstanceSocketPath);
    // empty: this program does not listen for them.
    std::filesystem::path instanceSocket = {};
    // The GTK theme's name, asked when the look follows the desktop.
    std::function<std::string()> gtkTheme = {};
};

}  // namespace pelorin
