#pragma once
// The live YouTube source's search: pages of the API's search answers, each
// followed by one videos request for its ids, into result rows in the
// search's order. A failure ends the run where it is, with the rows stored
// so far, by a PelorinError whose text the user reads (never holding the
// key).
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "search/SearchContext.h"
#include "search/YoutubeApi.h"
#include "settings/Browser.h"
#include "settings/transfer/TransferDriver.h"

namespace pelorin {

// One GET of an API address.
struct ApiReply {
    long status = 0;       // 0 when no answer came
    std::string body;      // the answer's body
    std::string failure;   // why no answer came
    bool stopped = false;  // the user stopped the search while it was asked
};

class ApiFetcher {
  public:
    virtual ~ApiFetcher() = default;
    virtual ApiReply Get(const std::string& address) = 0;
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

  private:
    std::chrono::milliseconds timeLimit_;
    MessagePump* pump_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    TransferDriver driver_;
};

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

}  // namespace pelorin
