/*
 * Supplies the default document copy and timed wait of a browser, and the polling loop that waits
 * for a load to end.
 */
#include "settings/Browser.h"

#include <thread>

namespace pelorin {

bool Browser::DocumentInto(std::string& out) {
    std::optional<std::string> document = Document();
    if (!document) return false;
    out = std::move(*document);
    return true;
}

void Browser::WaitForChange(std::chrono::milliseconds limit) { std::this_thread::sleep_for(limit); }

void WaitForPage(Browser& browser, MessagePump& pump, const std::atomic<bool>* stop) {
    using namespace std::chrono_literals;
    for (;;) {
        const int state = browser.ReadyState();
        // State 0 returns too: before the first Navigate there is no load to wait for.
        if (state == 0 || state >= 4) return;
        if (stop && stop->load()) return;
        pump.ProcessMessages();
        browser.WaitForChange(10ms);
    }
}

}  // namespace pelorin
