// A search as the user meets it, in the whole program against the demo
// server: "kedi" (61 rows over four pages) with the picture option unticked
// and ticked, side by side, eight rounds. For each round it prints
// - the time until the run has listed all its rows (the final status text
//   shown), without and with pictures, and their ratio;
// - with pictures, the time from the search's start to the last picture,
//   per picture;
// - the memory of the program and its helper processes (PSS, summed) after
//   the round's picture search, beside the idle figure before the first.
//
//   QT_QPA_PLATFORM=offscreen build/bin/pictures_guibench [ROUNDS]
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/Engine.h"
#include "app/Program.h"
#include "app/SearchSession.h"
#include "app/TfMain.h"
#include "bench/GuiBenchKit.h"
#include "library/BrowseUrl.h"
#include "search/qt/ThumbnailCapture.h"
#include "settings/qt/Dialogs.h"
#include "tests/core/DemoServer.h"
#include "tests/core/TempFolder.h"

namespace pelorin {
namespace {

using bench::QuietDialogs;
using bench::WaitUntil;

namespace fs = std::filesystem;

struct NoLauncher : Launcher {
    void Launch(const std::string&, const std::string&) override {}
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

long KbOf(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

// PSS of this process and every process below it, in kB; with `show`, each
// process's share is printed.
long TreePss(bool show = false) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // pid, parent
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state;
        pid_t parent = 0;
        rest >> state >> parent;
        parents.emplace_back(std::stoi(name), parent);
    }
    std::vector<pid_t> tree{getpid()};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, parent] : parents) {
            if (parent == tree[i]) tree.push_back(pid);
        }
    }
    long total = 0;
    for (pid_t pid : tree) {
        const long pss = KbOf(pid, "Pss:");
        total += pss;
        if (!show) continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        std::string cmdline((std::istreambuf_iterator<char>(in)), {});
        const auto type = cmdline.find("--type=");
        std::printf("  %7d kB  %s\n", static_cast<int>(pss),
                    type == std::string::npos
                        ? "main"
                        : cmdline.substr(type, cmdline.find('\0', type) - type).c_str());
    }
    return total;
}

int Run(int rounds) {
    test::DemoServer server;
    test::TempFolder exe;
    std::string settings = ReadFile(PELORIN_SOURCE_DIR "/app/data/pelorin.Ini");
    for (auto at = settings.find("127.0.0.1:8461"); at != std::string::npos;
         at = settings.find("127.0.0.1:8461", at)) {
        settings.replace(at, 14, server.HostPort());
    }
    std::ofstream(exe / "pelorin.Ini", std::ios::binary) << settings;
    fs::copy_file(PELORIN_SOURCE_DIR "/app/data/Bos.htm", exe / "Bos.htm");

    QWebEngineProfile profile;
    ConfigureProfile(&profile);
    QuietDialogs dialogs;
    NoLauncher launcher;
    FileLayout files = ChooseFileLayout(exe / "pelorin", {exe / ".config", exe / ".local/share"},
                                        InstallPaths::Built());
    files.modulesFolder = QCoreApplication::applicationDirPath().toStdString();
    // Never a demo server of its own: the settings name the test's.
    Program program({[&profile] { return &profile; },
                     dialogs,
                     launcher,
                     CurrentEnvironment(),
                     {},
                     files,
                     {},
                     ""});
    TfMain& window = program.fMain();
    window.show();
    window.StartEngine();
    SearchSession& session = window.Session();
    WaitUntil([&] { return !session.Texts().Pending(); }, 30000);
    WaitUntil([] { return false; }, 5000);  // the start-up pages settle
    const long idle = TreePss(true);
    std::printf("idle PSS: %ld MB\n", idle / 1024);
    std::printf("%5s %12s %12s %6s %14s %14s %10s\n", "round", "listed (ms)", "with pics", "ratio",
                "last pic (ms)", "ms/picture", "PSS (MB)");

    auto* box = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    const auto search = [&](bool pictures) {
        window.Ch1()->setChecked(pictures);
        box->setText(QStringLiteral("kedi"));
        QElapsedTimer clock;
        clock.start();
        window.btnaraClick();
        WaitUntil([&] { return !session.Searching(); }, 60000);  // the rows are listed
        return clock;
    };
    std::vector<double> ratios, perPicture;
    double plainTotal = 0, listedTotal = 0;
    long highest = 0;
    for (int round = 1; round <= rounds; ++round) {
        const double plain = static_cast<double>(search(false).elapsed());
        QElapsedTimer clock = search(true);
        const double listed = static_cast<double>(clock.elapsed());
        WaitUntil([&] { return !session.PicturesPending(); }, 120000);
        const double last = static_cast<double>(clock.elapsed());
        const int rows = session.Results().RowCount();
        ratios.push_back(listed / plain);
        plainTotal += plain;
        listedTotal += listed;
        perPicture.push_back(last / rows);
        const long pss = TreePss();
        highest = std::max(highest, pss);
        std::printf("%5d %12.0f %12.0f %6.2f %14.0f %14.1f %10ld\n", round, plain, listed,
                    listed / plain, last, last / rows, pss / 1024);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    TreePss(true);
    std::printf(
        "listing with pictures: median ratio %.2f, all rounds %.2f; median %.1f ms a picture "
        "(%d rows); highest PSS %ld MB, %ld MB above idle\n",
        median(ratios), listedTotal / plainTotal, median(perPicture), session.Results().RowCount(),
        highest / 1024, (highest - idle) / 1024);
    window.close();
    return 0;
}

}  // namespace
}  // namespace pelorin

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    std::vector<char*> args = pelorin::bench::PrepareBenchEngine(1, argv);
    int count = static_cast<int>(args.size()) - 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(count, args.data());
    pelorin::IdentifyApplication();
    return pelorin::Run(rounds);
}
