#pragma once
// The search state of the main window, as the parsers and the search run see
// it. The window implements it on top of its controls; the command-line tool
// and the tests use BasicSearchContext.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/LiveFilters.h"
#include "search/PageLines.h"
#include "search/ResultTable.h"
#include "search/Sources.h"
#include "settings/IniFile.h"

namespace pelorin {

// Where a run stands, for a window that words it itself (RunStatusText).
enum class RunState {
    Started,   // no count shown yet
    Running,   // a page's count shown
    Complete,  // the run ended on its own
    Stopped,   // the user (or closing the window) stopped it
    Failed,    // an error ended it
};

class SearchContext {
  public:
    virtual ~SearchContext() = default;

    virtual PageLines& Pages() = 0;
    virtual ResultTable& Results() = 0;
    virtual int& TotalFound() = 0;
    virtual int& MilliyetTaken() = 0;
    virtual std::atomic<bool>& StopRequested() = 0;
    virtual std::string SearchSource() const = 0;
    virtual std::string LangCode() const = 0;
    virtual const IniFile& Settings() const = 0;

    virtual bool PictureOption() const = 0;      // Ch1: capture thumbnails
    virtual std::string StatusText() const = 0;  // status panel 1
    virtual void SetStatusText(const std::string& text) = 0;
    // The run's state changed; its status texts still come through
    // SetStatusText, before the state that follows them. Nothing by default.
    virtual void SetRunState(RunState /*state*/) {}

    // Hooks into the window; no-ops for the command-line tool.
    virtual void ProcessMessages() = 0;
    // The stored row with `row` as its key wants its thumbnail; it comes
    // later, and the run does not wait for it. ResimYukle is the parsers'
    // given name for it.
    void ResimYukle(std::uint64_t row) { LoadPicture(row); }
    virtual void LoadPicture(std::uint64_t row) = 0;

    // An interface text in the current language, read from the settings
    // once a run: every page words its count with it, so a run's pages
    // cost no settings read each. A run starts with ForgetRunTexts.
    const std::string& RunText(std::string_view key);
    void ForgetRunTexts() { runTexts_.clear(); }

    // A note for the status text while the run goes on, before its count
    // (a source left out of the search); a run starts without one.
    void SetRunNote(std::string note) { runNote_ = std::move(note); }
    const std::string& RunNote() const { return runNote_; }
    // The order and filters chosen for a live search; the defaults unless
    // the window or the tool says otherwise.
    virtual LiveFilters ChosenFilters() const { return {}; }
    // Whether the live sources are to ask for their larger pictures too (the
    // window's high-DPI grid); the command-line tool asks for what it prints.
    virtual bool LargePictures() const { return false; }
    // The last live search's text, filters and where its sources' next
    // pages start: a search sets it, "more results" continues from it.
    virtual LiveRun& Live() { return live_; }

  private:
    std::string runNote_;
    LiveRun live_;
    struct RunTextEntry {
        std::string langCode;
        std::string key;
        std::string text;
    };
    std::vector<RunTextEntry> runTexts_;
};

// Plain fields with no window behind them.
class BasicSearchContext : public SearchContext {
  public:
    explicit BasicSearchContext(IniFile settings) : settings_(std::move(settings)) {}

    PageLines& Pages() override { return pages_; }
    ResultTable& Results() override { return table_; }
    int& TotalFound() override { return totalFound_; }
    int& MilliyetTaken() override { return milliyetTaken_; }
    std::atomic<bool>& StopRequested() override { return stop_; }
    std::string SearchSource() const override { return searchSource_; }
    std::string LangCode() const override { return langCode_; }
    const IniFile& Settings() const override { return settings_; }
    bool PictureOption() const override { return pictureOption_; }
    std::string StatusText() const override { return status_; }
    void SetStatusText(const std::string& text) override { status_ = text; }
    void ProcessMessages() override {}
    void LoadPicture(std::uint64_t) override {}

    void SetSearchSource(std::string source) { searchSource_ = std::move(source); }
    void SetLangCode(std::string code) { langCode_ = std::move(code); }
    void SetPictureOption(bool on) { pictureOption_ = on; }
    LiveFilters ChosenFilters() const override { return filters_; }
    void SetFilters(const LiveFilters& filters) { filters_ = filters; }

  private:
    IniFile settings_;
    PageLines pages_;
    ResultTable table_;
    int totalFound_ = 0;
    int milliyetTaken_ = 0;
    std::atomic<bool> stop_{false};
    std::string searchSource_ = std::string(DefaultSource().name);
    std::string langCode_ = "TR";
    bool pictureOption_ = false;
    std::string status_;
    LiveFilters filters_;
};

}  // namespace pelorin
