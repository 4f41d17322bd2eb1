#include "library/qt/DefaultBrowser.h"

#include <QFile>
#include <QProcess>

#include "library/ProcessSpawn.h"
#include "library/XdgBrowserFinder.h"
#include "settings/qt/QtText.h"

namespace pelorin {

void QtLauncher::Launch(const std::string& program, const std::string& url) {
    // An argument list and no shell: no address can run a command.
    QProcess::startDetached(QFile::decodeName(program.c_str()), {ToQString(url)});
}

bool OpenInDefaultBrowser(const std::string& url) {
    XdgEnvironment env = XdgEnvironment::FromProcess();
    SpawnRunner runner(env.path);
    XdgBrowserFinder finder(runner, std::move(env));
    QtLauncher launcher;
    return BrowseURL(url, finder, launcher);
}

}  // namespace pelorin
