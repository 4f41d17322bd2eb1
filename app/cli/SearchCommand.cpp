#include "app/cli/SearchCommand.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>

#include "app/cli/CliOptions.h"
#include "app/cli/CliOutput.h"
#include "app/cli/Commands.h"
#include "search/SearchRun.h"
#include "settings/Codec.h"
#include "settings/Language.h"
#include "settings/PageLoaderSettings.h"

namespace pelorin::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The command line's window: the search box holds TEXT, the pictures and the
// animation have nothing to show, and the message pump is where an interrupt
// becomes the stop flag.
class CliView : public SearchRunView {
  public:
    CliView(std::string box, SearchContext& context, const std::atomic<bool>& interrupt,
            std::ostream& err, bool progress)
        : box_(std::move(box)),
          context_(context),
          interrupt_(interrupt),
          err_(err),
          progress_(progress) {}

    std::string SearchBoxText() const override { return box_; }
    void ShowStopPicture(bool) override {}
    void SetAnimation(bool) override { ClearProgress(); }

    void PageParsed(int k, bool more) override {
        ClearProgress();
        PrintPage(err_, k, more);
        loading_ = k + 1;
    }

    void ProcessMessages() override {
        if (interrupt_.load()) context_.StopRequested() = true;
        if (progress_) ShowProgress();
    }

    void ClearProgress() {
        if (!shown_) return;
        err_ << "\r\033[K" << std::flush;
        shown_ = false;
    }

  private:
    // At most five times a second, and not at all for a run that is over
    // within the first fifth of a second.
    void ShowProgress() {
        const auto now = Clock::now();
        if (now - lastShown_ < std::chrono::milliseconds(200)) return;
        lastShown_ = now;
        err_ << "\rsearching: page " << loading_ << ", " << context_.TotalFound() << " rows"
             << (context_.StopRequested() ? ", stopping" : "") << "\033[K" << std::flush;
        shown_ = true;
    }

    std::string box_;
    SearchContext& context_;
    const std::atomic<bool>& interrupt_;
    std::ostream& err_;
    bool progress_;
    bool shown_ = false;
    int loading_ = 1;
    Clock::time_point lastShown_ = Clock::now();
};

// The run's state, kept so that the status line words the run's end as the
// window's status bar does.
class CliContext : public BasicSearchContext {
  public:
    using BasicSearchContext::BasicSearchContext;
    void SetRunState(RunState state) override { state_ = state; }

    // The window's words for how the run ended (with the run's note, which
    // a terminal keeps), or the last text set when it did not run.
    std::string EndText() {
        if (!state_ || *state_ == RunState::Started || *state_ == RunState::Running)
            return StatusText();
        return RunNote() + RunStatusText(Settings(), LangCode(), *state_, TotalFound());
    }

  private:
    std::optional<RunState> state_;
};

// Set by SIGINT and SIGTERM. A signal handler can reach nothing but a
// global, and a lock-free atomic is safe to store from one.
std::atomic<bool> stopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) { stopSignalled.store(true); }

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // a second signal ends the program at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int RunSearch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::filesystem::path& defaultIni, const std::atomic<bool>& interrupt,
              bool progress) {
    const auto options = ParseCliOptions(args, true);
    if (!options || options->operands.size() != 1) {
        PrintUsage(err);
        return kExitUsage;
    }
    if (options->filtersGiven && !TakesLiveFilters(options->source)) {
        PrintError(err, "--sort, --date and --duration are for the live sources only, not " +
                            options->source);
        return kExitUsage;
    }
    CliContext context{IniFile(options->ini.value_or(defaultIni))};
    context.SetSearchSource(options->source);
    context.SetFilters(options->filters);
    CliView view(codec::Cp1254FromUtf8(options->operands[0]), context, interrupt, err, progress);
    std::vector<std::string> failures;  // one a source that failed
    try {
        const IniFile& ini = context.Settings();
        context.SetLangCode(ReadLangCode(ini));
        PageLoader loader(ReadPageLoaderLimits(ini));
        SearchRun(context, view, loader, Hosts::Read(ini)).Start();
    } catch (const SourceErrors& e) {
        for (const auto& failure : e.Failures())
            failures.push_back(failure.source + ": " + failure.text);
    } catch (const std::exception& e) {
        failures.emplace_back(e.what());
    }
    view.ClearProgress();
    return PrintOutcome(out, err, context.Results(), failures, context.EndText(),
                        options->json ? RowFormat::Json : RowFormat::Tabs);
}

int RunSearchCommand(int argc, char** argv) {
    InstallStopHandlers();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunSearch(args, std::cout, std::cerr, DefaultIniPath(), stopSignalled,
                     isatty(STDERR_FILENO) == 1);
}

}  // namespace pelorin::cli
