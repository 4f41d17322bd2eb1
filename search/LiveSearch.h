#pragma once
// The live sources' searches: each a sequence of API requests, the next
// one known from the answers so far, with rows into the result table as
// they come. One search runs alone, or several at the same time on one
// transfer driver (all live sources in one search). A failure ends a search
// where it is, with the rows stored so far, by a PelorinError whose text the
// user reads (never holding a key).
//
// The live YouTube source's search: pages of the API's search answers, each
// followed by one videos request for its ids.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "search/SearchContext.h"
#include "search/YoutubeApi.h"
#include "settings/Browser.h"
#include "settings/Error.h"
#include "settings/net/TransferDriver.h"
#include "settings/net/TransferEvents.h"

namespace pelorin {

// One GET of an API address.
struct ApiReply {
    long status = 0;       // 0 when no answer came
    std::string body;      // the answer's body
    std::string failure;   // why no answer came
    int code = 0;          // its libcurl code, when libcurl said why
    bool stopped = false;  // the user stopped the search while it was asked
    // The loopback "host:port" not connected to: another user's program
    // listens there (see LoopbackGuard.h).
    std::string refused = {};
};

// One live source's search, one request at a time: the run asks for the
// next address, fetches it and hands the reply back.
class ApiSteps {
  public:
    virtual ~ApiSteps() = default;
    // The next request's address; nothing once the search is over.
    virtual std::optional<std::string> Next() = 0;
    // The reply to the address Next gave last, not a stopped one. Throws
    // PelorinError with the user's text; the search is then over.
    virtual void Take(const ApiReply& reply) = 0;
};

class ApiFetcher {
  public:
    virtual ~ApiFetcher() = default;
    virtual ApiReply Get(const std::string& address) = 0;
    // Runs every search to its end, their requests at the same time where
    // the fetcher can (one request of each search under way at once), until
    // all are over or `stop` is set. A Take that throws passes the error on;
    // the searches that run together take care of their own errors. The
    // fetcher's own way: each search's requests in turn, one at a time.
    virtual void RunTogether(std::span<ApiSteps* const> searches, const std::atomic<bool>& stop);
};

// Over libcurl: no redirects (the key must not travel elsewhere), at most
// `timeLimit` a request and 8 MiB an answer. A connection to the API's host
// serves the requests that follow.
// While a request runs, `pump` (when given) handles the window's messages,
// so the window stays usable and its stop button can be clicked; a set
// `*stop` ends the request at once with a stopped reply.
class CurlApiFetcher : public ApiFetcher {
  public:
    explicit CurlApiFetcher(std::chrono::milliseconds timeLimit = std::chrono::seconds(30))
        : timeLimit_(timeLimit) {}
    void SetWait(MessagePump* pump, const std::atomic<bool>* stop) {
        pump_ = pump;
        stop_ = stop;
    }
    ApiReply Get(const std::string& address) override;
    // Every search's requests on the one transfer driver, side by side.
    void RunTogether(std::span<ApiSteps* const> searches, const std::atomic<bool>& stop) override;

  private:
    std::unique_ptr<Transfer> NewTransfer() const;
    ApiReply ReplyOf(Transfer& transfer) const;

    std::chrono::milliseconds timeLimit_;
    MessagePump* pump_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    TransferDriver driver_;
};

// A search of one live source or of several side by side: the steps that
// run, and what is said once they have run.
class ApiSearch {
  public:
    virtual ~ApiSearch() = default;
    virtual std::vector<ApiSteps*> Steps() = 0;
    // After the steps have run to their end or to a stop: throws the errors
    // the sources kept for the end (SourceErrors); nothing by default.
    virtual void Ended() {}
};
// One source's steps alone: a Take that throws ends the search with its error.
std::unique_ptr<ApiSearch> OneApiSearch(std::unique_ptr<ApiSteps> steps);

// The requests of live searches on a transfer driver that the events of a
// loop move on (the window's): nothing waits. Each search has one request
// under way at a time, each reply starts that search's next request, and
// `done` is called once every search is over, with the error of a Take
// that threw (which ends them all) or none. The rules are RunTogether's
// over libcurl (CurlApiFetcher).
class ApiRequests {
  public:
    using Done = std::function<void(std::exception_ptr error)>;
    explicit ApiRequests(TransferEvents& events,
                         std::chrono::milliseconds timeLimit = std::chrono::seconds(30));
    ~ApiRequests();
    ApiRequests(const ApiRequests&) = delete;
    ApiRequests& operator=(const ApiRequests&) = delete;

    // Starts the searches; `stop` is looked at before every request. When
    // none has a request to make, `done` is called before this returns.
    void Begin(const std::vector<ApiSteps*>& searches, const std::atomic<bool>& stop, Done done);
    // The requests under way are dropped and `done` is called, with no error.
    void Stop();
    bool Running() const { return done_ != nullptr; }

  private:
    struct Search;
    void StartNext(Search& search);
    void Ended(Transfer& transfer) noexcept;
    void End(std::exception_ptr error);

    std::chrono::milliseconds timeLimit_;
    const std::atomic<bool>* stop_ = nullptr;
    Done done_;
    std::vector<Search> searches_;
    int inFlight_ = 0;       // requests started whose replies are still to be taken
    TransferDriver driver_;  // after the searches' transfers: it drops them first
};

// Stores one row of an API source: the texts (UTF-8) in code page 1254,
// `duration` as the grid shows it; its picture is asked for when Ch1 is on.
void AddApiRow(SearchContext& context, std::string_view source, const LiveVideo& video,
               std::string duration);
// An interface text in the run's language (code page 1254).
std::string SourceText(const SearchContext& context, std::string_view key);

// Why no answer came, in the interface's language where the reason has a
// text of its own (code page 1254).
std::string ReplyFailure(const SearchContext& context, const ApiReply& reply);

// A keyless source's answer: its body when it is a 200; else the run fails
// in the user's words: another user's listener, no answer (the text of
// `unreachableKey` and why), or the status with what `readError` finds in
// the body (the text of `errorKey` first).
std::string CheckedKeylessReply(const SearchContext& context, const ApiReply& reply,
                                const char* unreachableKey, const char* errorKey,
                                std::string (*readError)(std::string_view body));

// Counts a page's rows into the total and the status text.
void CountApiRows(SearchContext& context, int rows);

// Where a live source's search begins, for its steps at their start: empty
// text for its first page; for a search that continues the last one, the
// point its last page left (and nothing when it had no more, so that it asks
// nothing), with the ids of its rows already in the table put in `listed`.
std::optional<std::string> LiveStart(SearchContext& context, std::string_view source,
                                     std::unordered_set<std::string>& listed);
// A point LiveStart gave that is a page number or an offset; `first` for
// the first page's (empty text) or for one that is no such number.
int LiveStartNumber(const std::string& point, int first);
// Keeps where the source's next page starts after a page read; nothing:
// the source has no more.
void KeepLiveNext(SearchContext& context, std::string_view source, std::optional<std::string> next);

// Runs one search alone: the stop flag looked at before every request, and
// a stopped request ends it as a stop between two requests does.
void RunSteps(ApiSteps& search, SearchContext& context, ApiFetcher& fetcher);

// A source that cannot search with the settings it has (the live YouTube
// source without a key): said before any request. All live sources in one
// search leave such a source out.
class SourceNotReady : public PelorinError {
  public:
    using PelorinError::PelorinError;
};

// The errors of several sources that searched together, each with its
// source's name (SOURCE); the message holds one line "name: text" each.
class SourceErrors : public PelorinError {
  public:
    struct Failure {
        std::string source, text;  // code page 1254
    };
    // `allFailed`: no source that searched ended well.
    explicit SourceErrors(std::vector<Failure> failures, bool allFailed = false);
    const std::vector<Failure>& Failures() const { return failures_; }
    bool AllFailed() const { return allFailed_; }

  private:
    std::vector<Failure> failures_;
    bool allFailed_ = false;
};

// The live YouTube source's search for `text` (code page 1254) with the
// settings' API: at most api.pages pages. An id gives one row a search: a
// page's ids listed on an earlier page are not asked for again. Throws
// SourceNotReady with the user's text when there is no key.
std::unique_ptr<ApiSteps> YoutubeSearch(SearchContext& context, const YoutubeApiSettings& api,
                                        std::string_view text);

// The filters' parameters of a YouTube search request ("&order=…" and so
// on); empty for the defaults.
std::string YoutubeFilterQuery(const LiveFilters& filters);

// Runs the search for `text` (code page 1254) with the settings' API: at
// most api.pages pages, the stop flag looked at before every request. An id
// gives one row a search: a page's ids listed on an earlier page are not
// asked for again.
// Returns the number of pages read. Throws PelorinError with the user's
// text on a failure; with no key, before any request.
int RunLiveSearch(SearchContext& context, const YoutubeApiSettings& api, std::string_view text,
                  ApiFetcher& fetcher);

// One search request of one result with api.key, to tell whether the key
// works. Returns normally when it does; throws PelorinError with the text a
// search would end with otherwise (a stop throws nothing).
void CheckApiKey(SearchContext& context, const YoutubeApiSettings& api, ApiFetcher& fetcher);
// The same in two steps, for a window that words the outcome again in
// another language: the request (nothing without a key), and the judgement
// of its reply in the context's language, which throws as CheckApiKey does.
std::optional<ApiReply> FetchKeyCheck(const YoutubeApiSettings& api, ApiFetcher& fetcher);
void JudgeKeyCheck(const SearchContext& context, const YoutubeApiSettings& api,
                   const std::optional<ApiReply>& reply);
// The same request as steps, for a caller that runs them itself (ApiRequests):
// throws the no-key text at once; its reply's Take throws what CheckApiKey
// throws. Answered tells whether the reply came and said the key works.
class KeyCheckSteps : public ApiSteps {
  public:
    KeyCheckSteps(SearchContext& context, const YoutubeApiSettings& api);
    std::optional<std::string> Next() override;
    void Take(const ApiReply& reply) override;
    bool Works() const { return works_; }
    // The reply taken, for a caller that words it again (JudgeKeyCheck).
    const std::optional<ApiReply>& Reply() const { return reply_; }

  private:
    SearchContext& context_;
    std::string address_;
    std::optional<ApiReply> reply_;
    bool asked_ = false;
    bool works_ = false;
};

}  // namespace pelorin
