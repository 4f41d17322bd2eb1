#pragma once
// Set-up of the browser engine shared by the program and its GUI tests.
#include <vector>

class QWebEngineProfile;

namespace pelorin {

// argv with the engine's switches added (null-terminated), unless the user
// gives his own through QTWEBENGINE_CHROMIUM_FLAGS: the engine then ignores
// the program's arguments altogether.
std::vector<char*> WithEngineSwitches(int argc, char** argv);

// Settings of the one profile that every view of the program shares.
void ConfigureProfile(QWebEngineProfile* profile);

}  // namespace pelorin
