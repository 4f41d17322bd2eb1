#pragma once
// Set-up of the application and the browser engine, shared by the program
// and its GUI tests.
#include <vector>

class QWebEngineProfile;

namespace pelorin {

// Call before the QApplication exists. Returns argv with the engine's
// switches added (null-terminated), unless the user gives his own through
// QTWEBENGINE_CHROMIUM_FLAGS, and composites the views in software unless
// QT_QUICK_BACKEND names another scene backend.
std::vector<char*> PrepareEngine(int argc, char** argv);

// The application's name and icon, once the QApplication exists.
void IdentifyApplication();

// Settings of the one profile that every view of the program shares.
void ConfigureProfile(QWebEngineProfile* profile);

}  // namespace pelorin
