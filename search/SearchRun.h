#pragma once
// One search run: encodes the search box, loads the source's result pages one
// by one into the page buffer and hands each to the source's parser.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "search/LiveSearch.h"
#include "search/SearchContext.h"
#include "settings/Browser.h"
#include "settings/IniFile.h"

namespace pelorin {

struct Source;

// Web hosts ("host" or "host:port"), from section HOSTS of the settings file:
// the maker's, and each result-page source's under its host key.
// Read gives kDemoDefault for a missing entry and writes it back; when that
// write fails, the default is used and nothing is thrown.
struct Hosts {
    std::string maker;
    std::map<std::string, std::string, std::less<>> sites;  // by source name

    static Hosts Read(const IniFile& ini);
    // The maker and every result-page source on one host.
    static Hosts AllAt(const std::string& host);
    // The host of the source named `source`; empty when it has none.
    std::string_view Site(std::string_view source) const;
    static constexpr std::string_view kDemoDefault = "127.0.0.1:8461";
};

// Status panel 1's text for a run in `state` with `found` rows so far: the
// start text, the count, or the count and how the run ended. The texts are
// looked up, never written back, so a window may word its panel again at
// any time (after a language switch).
std::string RunStatusText(const IniFile& ini, std::string_view langCode, RunState state, int found);

// The encoding table: quotation mark, blank, the twelve Turkish letters,
// '#', '&', '+', '%' and '='; every other byte from 0x80 as its character's
// UTF-8 bytes in percent form; the rest of ASCII passes unchanged.
std::string EncodeQuery(std::string_view text);

// Only the query's delimiters ('&', '+', '%', '#', '=') in percent form,
// for a source whose letters go as code page bytes.
std::string EncodeDelimiters(std::string_view text);

// What the run needs of the window beyond the search state. A run that
// events move on never asks it to handle messages.
class SearchRunView : public MessagePump {
  public:
    void ProcessMessages() override {}
    virtual std::string SearchBoxText() const = 0;   // Edit1, code page 1254
    virtual void ShowStopPicture(bool running) = 0;  // btndurdur shown, btnara hidden
    virtual void SetAnimation(bool on) = 0;          // status panel 0
    // Called after each page: k (1-based) and the parser's answer.
    virtual void PageParsed(int /*k*/, bool /*more*/) {}
};

// A run has two ways to go. By default Start runs the whole search and
// returns at its end, waiting for each page and request in a loop of its
// own (the command-line tool's); the window is handled between turns
// through the view. Moved by events (MoveByEvents), Start takes the first
// steps and returns at once: each page and each API reply that the window's
// event loop reports takes the run one step on, and the run's end is
// reported through `ended`. The steps are the same both ways.
class SearchRun {
  public:
    // The run's end, with its error: one that ended it (the idle state is
    // back), or the errors of sources that searched together (SourceErrors)
    // after an end as usual. None: the run ended without one.
    using Ended = std::function<void(std::exception_ptr error)>;
    using EventsMaker = std::function<std::unique_ptr<TransferEvents>()>;

    SearchRun(SearchContext& context, SearchRunView& view, Browser& web1, Hosts hosts);
    ~SearchRun();

    // From now on the run is moved by events made by `events` (one for the
    // page loader, one for the API requests); `ended` is called once for
    // every run Start begins, possibly before Start returns. False when
    // `web1` cannot be moved by events: the run then stays as it was.
    bool MoveByEvents(const EventsMaker& events, Ended ended);

    // btnaraClick. A call while a run is in progress is ignored; true when a
    // run began. Waiting for its end: errors of the run propagate after the
    // idle state (pictures, animation) is put back. The errors of sources
    // that searched together (SourceErrors) come after the run has ended as
    // usual, the stop text included.
    bool Start();
    // "More results": the last live search's next pages, with its text and
    // filters, into the rows it found; as Start, true when a run began.
    // Nothing while a run is in progress or when no source of the last
    // search has more.
    bool More();
    // The waiting run asks the live sources through `fetcher` (which must
    // outlive the run) instead of libcurl: the seam for scripted answers.
    void SetApiFetcher(ApiFetcher& fetcher) { fetcher_ = &fetcher; }
    // btndurdurClick. Moved by events, the run ends before this returns:
    // the page in progress is parsed as far as it arrived, and the requests
    // under way are dropped.
    void Stop();
    bool Running() const { return running_; }

    // Address of page k for the current source (exposed for tests).
    std::string PageAddress(std::string_view source, const std::string& encoded, int k) const;

  private:
    bool Run(bool more);
    // The first steps; the source to search, or null for none.
    const Source* Begin(bool more);
    void PageLoop(const Source& source);
    // Loads page k_ and parses it: false once the run is to end.
    void CheckPageReached() const;
    bool ParsePage(bool cut);
    // The last steps of a run that did not fail.
    void Finish();
    void Failed();
    // Moved by events.
    void LoadPages();
    void PageLoaded();
    void ApiEnded(std::exception_ptr error);
    void EndByEvents(std::exception_ptr error, std::exception_ptr kept = nullptr);

    SearchContext& context_;
    SearchRunView& view_;
    Browser& web1_;
    Hosts hosts_;
    bool running_ = false;
    std::string document_;  // the page last loaded; its buffer serves every page
    CurlApiFetcher curlFetcher_;
    ApiFetcher* fetcher_ = &curlFetcher_;  // the waiting run's; a test may put in its own
    // The run in progress.
    const Source* source_ = nullptr;
    std::string encoded_;
    int k_ = 0;
    bool awaitingPage_ = false;
    // Moved by events.
    Ended ended_;
    std::unique_ptr<TransferEvents> pageEvents_, apiEvents_;
    std::unique_ptr<ApiRequests> apiRequests_;
    std::unique_ptr<ApiSearch> apiSearch_;
};

}  // namespace pelorin
