#pragma once
// One search run: encodes the search box, loads the source's result pages one
// by one into the page buffer and hands each to the source's parser.
#include <functional>
#include <map>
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

// What the run needs of the window beyond the search state.
class SearchRunView : public MessagePump {
  public:
    virtual std::string SearchBoxText() const = 0;   // Edit1, code page 1254
    virtual void ShowStopPicture(bool running) = 0;  // btndurdur shown, btnara hidden
    virtual void SetAnimation(bool on) = 0;          // status panel 0
    // Called after each page: k (1-based) and the parser's answer.
    virtual void PageParsed(int /*k*/, bool /*more*/) {}
};

class SearchRun {
  public:
    SearchRun(SearchContext& context, SearchRunView& view, Browser& web1, Hosts hosts);

    // btnaraClick. A call while a run is in progress is ignored. Errors of the
    // run propagate after the idle state (pictures, animation) is put back.
    // The errors of sources that searched together (SourceErrors) come after
    // the run has ended as usual, the stop text included.
    void Start();
    void Stop() { context_.StopRequested() = true; }  // btndurdurClick
    bool Running() const { return running_; }
    // Where the live source's requests go (libcurl unless given).
    void SetApiFetcher(ApiFetcher& fetcher) { fetcher_ = &fetcher; }

    // Address of page k for the current source (exposed for tests).
    std::string PageAddress(std::string_view source, const std::string& encoded, int k) const;

  private:
    void PageLoop(const Source& source, const std::string& encoded);

    SearchContext& context_;
    SearchRunView& view_;
    Browser& web1_;
    Hosts hosts_;
    bool running_ = false;
    std::string document_;  // the page last loaded; its buffer serves every page
    CurlApiFetcher curlFetcher_;
    ApiFetcher* fetcher_ = &curlFetcher_;
};

}  // namespace pelorin
