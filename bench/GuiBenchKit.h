#pragma once
// What the window benchmarks share: the environment they start the browser
// engine in, and a wait that keeps the event loop turning.
#include <functional>
#include <vector>

#include "settings/qt/Dialogs.h"

namespace pelorin::bench {

// Off screen and with the engine's start-up chatter off, unless the caller's
// environment says otherwise; as root, without the engine's sandbox, which
// refuses to run as root. Then argv with the engine's switches, as the
// program prepares it (PrepareEngine). Call before the QApplication exists.
std::vector<char*> PrepareBenchEngine(int argc, char** argv);

// Runs the event loop until `done`, for at most `limitMs`; whether it came.
// The loop wakes every millisecond, so a timed wait ends close to its event.
bool WaitUntil(const std::function<bool()>& done, int limitMs);

// Dialogues that answer no and cancel, and print an error box's text.
struct QuietDialogs : Dialogs {
    void Message(QWidget*, const QString&) override {}
    void Error(QWidget*, const QString& text) override;
    bool Question(QWidget*, const QString&) override { return false; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
};

}  // namespace pelorin::bench
