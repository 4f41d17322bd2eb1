/*
 * Runs live searches and puts what they find into the result table. A search is an ApiSteps object
 * that gives an address, takes the reply and is then asked again; the same steps can run one
 * request at a time, several searches side by side, or by events through ApiRequests. Sources
 * share the row, count and status helpers here, and the LiveRun in the context keeps where each
 * source's next page starts. Failures are thrown from Take, so each runner either lets them
 * through or hands them to its end callback.
 */
#include "search/LiveSearch.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "settings/Language.h"
#include "settings/net/NetworkReason.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

// An answer above this size is cut off and reaches the steps with its status but no body; see
// ApiReplyOf.
constexpr std::size_t kAnswerLimit = 8 * 1024 * 1024;

[[noreturn]] void Fail(const std::string& text) { throw PelorinError(text); }

// The text says where the key goes, ending with the settings file's full path.
std::string NoKeyText(const SearchContext& context) {
    std::error_code ec;
    // The error_code form does not throw; when the full path can't be made, the path as the
    // settings hold it is shown.
    const std::filesystem::path path = std::filesystem::absolute(context.Settings().Path(), ec);
    return SourceText(context, "apinokey") +
           codec::Cp1254FromUtf8((ec ? context.Settings().Path() : path).string());
}

[[noreturn]] void FailWithoutKey(const SearchContext& context) { Fail(NoKeyText(context)); }

// The answer's body when it is a 200; else the failure in the user's words.
std::string Checked(const SearchContext& context, const ApiReply& reply) {
    if (reply.status == 200) return reply.body;
    // Tested before status 0, since a refused peer leaves the status unset too and would otherwise
    // be told as plain unreachable.
    if (!reply.refused.empty()) Fail(SourceText(context, "loopbackother") + reply.refused);
    if (reply.status == 0)
        Fail(SourceText(context, "apiunreachable") + ReplyFailure(context, reply));
    const ApiError error = ReadErrorAnswer(reply.status, reply.body);
    switch (error.kind) {
        // Fail never returns, so these cases need no break.
        case ApiError::Kind::KeyInvalid:
            Fail(SourceText(context, "apikeyinvalid"));
        case ApiError::Kind::QuotaExceeded:
            Fail(SourceText(context, "apiquota"));
        case ApiError::Kind::Other:
            break;
    }
    Fail(SourceText(context, "apierror") + std::to_string(error.code) + ": " +
         codec::Cp1254FromUtf8(error.message));
}

// Pages of search answers, each followed by one videos request for the ids
// it lists first.
class YoutubeSteps : public ApiSteps {
  public:
    YoutubeSteps(SearchContext& context, const YoutubeApiSettings& api, std::string_view text)
        : context_(context), api_(api), text_(text), filters_(context.Live().filters) {
        // Thrown while the search is being made, before any request, and as a type of its own, so
        // a caller can tell a missing key from a failed search.
        if (api_.key.empty()) throw SourceNotReady(NoKeyText(context));
        const std::optional<std::string> start = LiveStart(context, kLiveSource, listed_);
        // An empty token asks for the first page, so a source with nothing left needs this flag of
        // its own; token_ alone could not tell the two apart.
        over_ = !start;
        token_ = start.value_or("");
    }

    std::optional<std::string> Next() override {
        // Ids left from a search page come before the limits: the last page allowed still needs
        // its videos request.
        if (!ids_.empty()) return VideosAddress(api_, ids_);
        if (over_ || pages_ >= api_.pages) return std::nullopt;
        return SearchAddress(api_, text_, token_) + YoutubeFilterQuery(filters_);
    }

    void Take(const ApiReply& reply) override {
        // The same test as in Next tells which request this reply answers, so ids_ must not change
        // between Next and Take.
        if (ids_.empty()) {
            TakeSearch(reply);
        } else {
            TakeVideos(reply);
        }
    }

    int Pages() const { return pages_; }

  private:
    void TakeSearch(const ApiReply& reply) {
        const auto search = ReadSearchAnswer(Checked(context_, reply));
        if (!search) Fail(SourceText(context_, "apiunreadable"));
        ++pages_;
        // A page's ids are distinct and at most ApiLimits::kIdsPerPage, so
        // one videos request asks for them all.
        for (const std::string& id : search->ids) {
            // When the grid has every id of the page, ids_ stays empty, no videos request is made
            // and Next goes on to the following search page.
            if (!listed_.contains(id)) ids_.push_back(id);
        }
        token_ = search->nextPageToken;
        over_ = token_.empty();
        // Kept even when the page limit ends the run, so "more results" can go on from this token.
        KeepLiveNext(context_, kLiveSource, over_ ? std::nullopt : std::optional(token_));
    }

    void TakeVideos(const ApiReply& reply) {
        auto videos = ReadVideosAnswer(Checked(context_, reply));
        if (!videos) Fail(SourceText(context_, "apiunreadable"));
        // Keys and pointers refer into *videos, so that vector must not grow or be reordered while
        // the map is in use.
        std::unordered_map<std::string_view, LiveVideo*> byId;
        for (LiveVideo& video : *videos) byId.emplace(video.id, &video);
        int rows = 0;
        // Going by ids_ keeps the search's order, whatever order the videos answer has. An id the
        // answer lacks gives no row.
        for (const std::string& id : ids_) {
            const auto found = byId.find(id);
            if (found == byId.end()) continue;
            found->second->watch = api_.watch + id;
            AddApiRow(context_, kLiveSource, *found->second, DurationText(found->second->duration));
            // Listed only once its row exists, so an id that got no answer can be asked for again
            // if a later page names it.
            listed_.insert(id);
            ++rows;
        }
        // Emptying ids_ is what sends Next back to search pages; it must happen even when no video
        // came, or the same request would repeat.
        ids_.clear();
        CountApiRows(context_, rows);
    }

    SearchContext& context_;
    YoutubeApiSettings api_;
    std::string text_;
    LiveFilters filters_;
    std::string token_;
    int pages_ = 0;
    bool over_ = false;
    std::vector<std::string> ids_;            // the page's ids still to be asked for
    std::unordered_set<std::string> listed_;  // an id gives one row a search
};

}  // namespace

// The message has one "source: text" line for each failure. The base class is initialised before
// the members, so the text is built before failures is moved away.
SourceErrors::SourceErrors(std::vector<Failure> failures, bool allFailed)
    : PelorinError([&] {
          std::string message;
          for (const Failure& failure : failures) {
              if (!message.empty()) message += '\n';
              message += failure.source + ": " + failure.text;
          }
          return message;
      }()),
      failures_(std::move(failures)),
      allFailed_(allFailed) {}

std::string ReplyFailure(const SearchContext& context, const ApiReply& reply) {
    // A curl code is put in the user's words by NetworkReason; without one, as when no transfer
    // could start, the reply's own text is used.
    if (reply.code != 0) return NetworkReason(context.Settings(), context.LangCode(), reply.code);
    return codec::T(reply.failure);
}

// The counterpart of Checked for sources without a key: each brings its own text keys and its own
// reader of error bodies. A 400 reads as the errorKey text, "400: " and the message readError
// found.
std::string CheckedKeylessReply(const SearchContext& context, const ApiReply& reply,
                                const char* unreachableKey, const char* errorKey,
                                std::string (*readError)(std::string_view body)) {
    if (reply.status == 200) return reply.body;
    if (!reply.refused.empty()) Fail(SourceText(context, "loopbackother") + reply.refused);
    if (reply.status == 0) Fail(SourceText(context, unreachableKey) + ReplyFailure(context, reply));
    Fail(SourceText(context, errorKey) + std::to_string(reply.status) + ": " +
         codec::Cp1254FromUtf8(readError(reply.body)));
}

std::string SourceText(const SearchContext& context, std::string_view key) {
    return ReadLangText(context.Settings(), context.LangCode(), key);
}

void AddApiRow(SearchContext& context, std::string_view source, const LiveVideo& video,
               std::string duration) {
    ResultTable& table = context.Results();
    table.Append();
    // A value that can't be set cancels the opened row, so no half-filled row stays in the table.
    try {
        // Titles, names and other texts are converted from UTF-8 to the table's code page; the
        // source, the video id and the addresses go in unchanged.
        table.SetString(ResultField::SOURCE, source);
        table.SetString(ResultField::VIDEO, video.id);
        table.SetString(ResultField::BASLIK, codec::Cp1254FromUtf8(video.title));
        table.SetString(ResultField::TANIM, codec::Cp1254FromUtf8(video.description));
        table.SetString(ResultField::TAGS, codec::Cp1254FromUtf8(video.tags));
        table.SetString(ResultField::SURE, std::move(duration));
        table.SetInteger(ResultField::HIT, video.views);
        table.SetString(ResultField::RESIM, video.thumbnail);
        table.SetString(ResultField::IZLE, video.watch);
        table.SetString(ResultField::KANAL, codec::Cp1254FromUtf8(video.channel));
        table.SetString(ResultField::KANALID, codec::Cp1254FromUtf8(video.channelId));
        table.SetString(ResultField::YAYIN, codec::Cp1254FromUtf8(video.published));
        table.SetString(ResultField::RESIM2X, video.largeThumbnail);
    } catch (...) {
        table.Cancel();
        throw;
    }
    // Read while the new row is still the current one; the picture is then asked for by key, not
    // by position.
    const std::uint64_t key = table.CurrentRow().key;
    table.Post();
    // The row is listed at once; its picture follows when it comes.
    if (context.PictureOption()) context.ResimYukle(key);
}

void CountApiRows(SearchContext& context, int rows) {
    // The total lives in the context, so several sources searching together add to one number.
    context.TotalFound() += rows;
    context.SetStatusText(context.RunText("Find") + std::to_string(context.TotalFound()));
    context.ProcessMessages();
}

// Gives empty text for a fresh search, the kept start for a continued one, and nothing when a
// continued search has no entry for this source. In the second case it also adds the source's ids
// in the grid to listed, so the rows already there aren't added twice.
std::optional<std::string> LiveStart(SearchContext& context, std::string_view source,
                                     std::unordered_set<std::string>& listed) {
    const LiveRun& live = context.Live();
    if (!live.continuing) return std::string();
    const auto found = live.next.find(source);
    if (found == live.next.end()) return std::nullopt;
    const ResultTable& table = context.Results();
    for (int r = 0; r < table.RowCount(); ++r) {
        const ResultRow& row = table.Row(r);
        // Only this source's rows count, since another source may use the same id for a different
        // video.
        if (row.SOURCE == source) listed.insert(row.VIDEO);
    }
    return found->second;
}

// The whole text must be a number of at least first: with first 1, "12" gives 12, while "12a",
// "0", empty text and a number too large for an int all give 1.
int LiveStartNumber(const std::string& point, int first) {
    int value = 0;
    const auto [end, error] = std::from_chars(point.data(), point.data() + point.size(), value);
    return error == std::errc() && end == point.data() + point.size() && value >= first ? value
                                                                                        : first;
}

// Without a next start the entry is removed, and a missing entry is what keeps the source silent
// when the search is continued. LiveRun::HasMore also goes by these entries.
void KeepLiveNext(SearchContext& context, std::string_view source,
                  std::optional<std::string> next) {
    auto& points = context.Live().next;
    if (next) {
        points.insert_or_assign(std::string(source), std::move(*next));
    } else if (const auto found = points.find(source); found != points.end()) {
        points.erase(found);
    }
}

std::string YoutubeFilterQuery(const LiveFilters& filters) {
    std::string query;
    if (filters.sort == LiveSort::Views) query += "&order=viewCount";
    if (filters.sort == LiveSort::Date) query += "&order=date";
    if (const auto since = filters.Since()) {
        query += "&publishedAfter=" + PercentEncodeComponent(Rfc3339(*since));
    }
    // Indexed by LiveDuration; the empty first entry only holds the place of Any, which the test
    // below keeps out.
    constexpr std::string_view kDurations[] = {"", "short", "medium", "long"};
    if (filters.duration != LiveDuration::Any) {
        query += "&videoDuration=";
        query += kDurations[static_cast<std::size_t>(filters.duration)];
    }
    return query;
}

// The simple form for fetchers with a blocking Get: the searches take turns, one request each a
// round, until none has an address left. Every reply is taken before the next request goes out.
void ApiFetcher::RunTogether(std::span<ApiSteps* const> searches, const std::atomic<bool>& stop) {
    std::vector<ApiSteps*> running(searches.begin(), searches.end());
    while (!running.empty()) {
        for (auto it = running.begin(); it != running.end();) {
            if (stop.load()) return;
            const std::optional<std::string> address = (*it)->Next();
            if (!address) {
                it = running.erase(it);
                continue;
            }
            const ApiReply reply = Get(*address);
            // A stopped reply is not handed on, because the steps would take it for a failure and
            // throw.
            if (reply.stopped) return;
            (*it)->Take(reply);
            ++it;
        }
    }
}

namespace {

std::unique_ptr<Transfer> NewApiTransfer(std::chrono::milliseconds timeLimit) {
    return std::make_unique<Transfer>(CurlSetup{.userAgent = "Pelorin/2.0",
                                                .timeLimit = timeLimit,
                                                .connectLimit = std::min<std::chrono::milliseconds>(
                                                    timeLimit, std::chrono::seconds(10))},
                                      kAnswerLimit);
}

ApiReply ApiReplyOf(Transfer& transfer) {
    ApiReply reply;
    const CURLcode code = transfer.Result();
    // Cutting off an oversized answer ends the transfer with a write error, yet the service did
    // answer. It is passed on with its status and an empty body, so it isn't told as a network
    // failure.
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.TooLarge())) {
        // libcurl's own words; they name the host at most, never the query.
        reply.failure = curl_easy_strerror(code);
        reply.refused = transfer.RefusedPeer();
        reply.code = code;
        return reply;
    }
    reply.status = transfer.Status();
    if (!transfer.TooLarge()) reply.body = transfer.TakeBody();
    return reply;
}

class OneSearch : public ApiSearch {
  public:
    explicit OneSearch(std::unique_ptr<ApiSteps> steps) : steps_(std::move(steps)) {}
    // The pointer stays owned by this object, which must therefore outlive the run that uses it.
    std::vector<ApiSteps*> Steps() override { return {steps_.get()}; }

  private:
    std::unique_ptr<ApiSteps> steps_;
};

}  // namespace

std::unique_ptr<ApiSearch> OneApiSearch(std::unique_ptr<ApiSteps> steps) {
    return std::make_unique<OneSearch>(std::move(steps));
}

std::unique_ptr<Transfer> CurlApiFetcher::NewTransfer() const { return NewApiTransfer(timeLimit_); }

ApiReply CurlApiFetcher::ReplyOf(Transfer& transfer) const { return ApiReplyOf(transfer); }

// One search of the run. The steps belong to the caller; the transfer is made once and started
// again for each request.
struct ApiRequests::Search {
    ApiSteps* steps;
    std::unique_ptr<Transfer> transfer;
};

ApiRequests::ApiRequests(TransferEvents& events, std::chrono::milliseconds timeLimit)
    : timeLimit_(timeLimit) {
    // The callback holds this object's address, so the object must stay where it is while the
    // driver lives.
    driver_.MoveByEvents(events, [this](Transfer& transfer) { Ended(transfer); });
}

// Takes the transfers out of the driver before anything is destroyed. A run still going ends
// without its done being called.
ApiRequests::~ApiRequests() { driver_.DropAll(); }

// Replaces a run still going, whose done is then never called. The steps and the stop flag are
// only pointed to, so both must last until done is called. With nothing to ask for, done is called
// before Begin returns.
void ApiRequests::Begin(const std::vector<ApiSteps*>& searches, const std::atomic<bool>& stop,
                        Done done) {
    driver_.DropAll();
    searches_.clear();
    stop_ = &stop;
    done_ = std::move(done);
    inFlight_ = 0;
    try {
        // Every transfer is made before the first request starts, so a failure to make one ends
        // the run with nothing sent.
        for (ApiSteps* steps : searches) searches_.push_back({steps, NewApiTransfer(timeLimit_)});
        for (Search& search : searches_) StartNext(search);
    } catch (...) {
        // An error from one search's steps ends the run for all of them.
        return End(std::current_exception());
    }
    // With nothing in flight no transfer will ever report back, so the run has to end here.
    if (inFlight_ == 0) End(nullptr);
}

// As CurlApiFetcher::RunTogether: a request that cannot start is a reply
// without an answer.
void ApiRequests::StartNext(Search& search) {
    while (!stop_->load()) {
        const std::optional<std::string> address = search.steps->Next();
        if (!address) return;
        search.transfer->SetAddress(*address);
        if (driver_.Start(*search.transfer)) {
            ++inFlight_;
            return;
        }
        ApiReply failed;
        failed.failure = "no transfer handle";
        // The steps judge the failed start as they judge any reply without a status; if they don't
        // throw, the loop asks them for the next address.
        search.steps->Take(failed);
    }
}

// The run ends once every reply asked for has been taken: the driver may
// have finished several transfers before it reports the first, so its own
// count of running transfers says nothing of the replies still to come.
void ApiRequests::Ended(Transfer& transfer) noexcept {
    // Nothing is taken for a run that is already over. An exception must not leave this noexcept
    // callback, so it is passed to done.
    if (!Running()) return;
    try {
        for (Search& search : searches_) {
            if (search.transfer.get() != &transfer) continue;
            // Lowered for the reply just in and raised again by StartNext if another request
            // follows, so the count is zero only when no search awaits a reply.
            --inFlight_;
            search.steps->Take(ApiReplyOf(transfer));
            StartNext(search);
            break;
        }
    } catch (...) {
        return End(std::current_exception());
    }
    if (inFlight_ == 0) End(nullptr);
}

// Ends the run as a normal end does, with no error, so done can't tell the two apart by its
// argument. Without a run it does nothing.
void ApiRequests::Stop() {
    if (Running()) End(nullptr);
}

void ApiRequests::End(std::exception_ptr error) {
    driver_.DropAll();
    // done_ is emptied before the call, so done may itself begin a new run without its callback
    // being cleared afterwards.
    Done done = std::exchange(done_, nullptr);
    done(error);
}

ApiReply CurlApiFetcher::Get(const std::string& address) {
    ApiReply reply;
    const std::unique_ptr<Transfer> transfer = NewTransfer();
    transfer->SetAddress(address);
    if (!driver_.Start(*transfer)) {
        reply.failure = "no transfer handle";
        return reply;
    }
    // Run gives false when the user stopped it. The callback has nothing to do, as the one
    // transfer is read after Run returns.
    if (!driver_.Run({.pump = pump_, .stop = stop_}, [](Transfer&) {})) {
        reply.stopped = true;
        return reply;
    }
    return ReplyOf(*transfer);
}

void CurlApiFetcher::RunTogether(std::span<ApiSteps* const> searches,
                                 const std::atomic<bool>& stop) {
    // One transfer a search, started again for each of its requests.
    std::vector<std::unique_ptr<Transfer>> transfers;
    // Keyed by the transfer's address, which stays the same while the vector grows because the
    // vector holds pointers.
    std::unordered_map<Transfer*, ApiSteps*> owner;
    // Starts the search's next request, or returns when it has none or a stop is asked for. A
    // request that can't start is handed back as a failed reply, and the search is asked again.
    const auto startNext = [&](ApiSteps& search, Transfer& transfer) {
        while (!stop.load()) {
            const std::optional<std::string> address = search.Next();
            if (!address) return;
            transfer.SetAddress(*address);
            if (driver_.Start(transfer)) return;
            ApiReply failed;
            failed.failure = "no transfer handle";
            search.Take(failed);
        }
    };
    for (ApiSteps* search : searches) {
        Transfer& transfer = *transfers.emplace_back(NewTransfer());
        owner.emplace(&transfer, search);
        startNext(*search, transfer);
    }
    // Each search goes on as soon as its own reply is in, without waiting for the others; Run
    // carries on with the requests started from the callback.
    driver_.Run({.pump = pump_, .stop = &stop}, [&](Transfer& transfer) {
        ApiSteps& search = *owner.at(&transfer);
        search.Take(ReplyOf(transfer));
        startNext(search, transfer);
    });
}

std::unique_ptr<ApiSteps> YoutubeSearch(SearchContext& context, const YoutubeApiSettings& api,
                                        std::string_view text) {
    return std::make_unique<YoutubeSteps>(context, api, text);
}

// Fetching and judging are separate functions: the fetch needs no context, so a caller can do it
// apart and judge the reply later.
void CheckApiKey(SearchContext& context, const YoutubeApiSettings& api, ApiFetcher& fetcher) {
    if (api.key.empty()) FailWithoutKey(context);
    JudgeKeyCheck(context, api, FetchKeyCheck(api, fetcher));
}

std::optional<ApiReply> FetchKeyCheck(const YoutubeApiSettings& api, ApiFetcher& fetcher) {
    if (api.key.empty()) return std::nullopt;
    return fetcher.Get(KeyCheckAddress(api));
}

void JudgeKeyCheck(const SearchContext& context, const YoutubeApiSettings& api,
                   const std::optional<ApiReply>& reply) {
    // FetchKeyCheck gives no reply only when the key is empty, so both cases get the same text,
    // and the reply can be read from here on.
    if (api.key.empty() || !reply) FailWithoutKey(context);
    // A stopped check says nothing about the key, so it returns without an error.
    if (reply->stopped) return;
    // The key passes only with a 200 whose body reads as a search answer; Checked throws the
    // reason for anything else.
    if (!ReadSearchAnswer(Checked(context, *reply))) Fail(SourceText(context, "apiunreadable"));
}

KeyCheckSteps::KeyCheckSteps(SearchContext& context, const YoutubeApiSettings& api)
    : context_(context) {
    if (api.key.empty()) FailWithoutKey(context);
    address_ = KeyCheckAddress(api);
}

std::optional<std::string> KeyCheckSteps::Next() {
    // The first call sets the flag and gives the address, and later ones give nothing, so the
    // check is one request.
    if (std::exchange(asked_, true)) return std::nullopt;
    return address_;
}

void KeyCheckSteps::Take(const ApiReply& reply) {
    // Stored before it is judged, so the reply is still there when the next line throws; works_ is
    // set only after the judgement.
    reply_ = reply;
    if (!ReadSearchAnswer(Checked(context_, reply))) Fail(SourceText(context_, "apiunreadable"));
    works_ = true;
}

// Drives one search to its end, one request at a time on the calling thread. Errors thrown by Take
// pass to the caller, with the rows added so far left in the table.
void RunSteps(ApiSteps& search, SearchContext& context, ApiFetcher& fetcher) {
    while (!context.StopRequested()) {
        const std::optional<std::string> address = search.Next();
        if (!address) return;
        // A request the user stopped ends the run as a stop between two
        // requests does.
        const ApiReply reply = fetcher.Get(*address);
        if (reply.stopped) return;
        search.Take(reply);
    }
}

int RunLiveSearch(SearchContext& context, const YoutubeApiSettings& api, std::string_view text,
                  ApiFetcher& fetcher) {
    YoutubeSteps search(context, api, text);
    RunSteps(search, context, fetcher);
    // Counts search pages only, not the videos requests between them.
    return search.Pages();
}

}  // namespace pelorin
