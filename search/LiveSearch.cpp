#include "search/LiveSearch.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "settings/Codec.h"
#include "settings/Error.h"
#include "settings/Language.h"

namespace pelorin {
namespace {

constexpr std::size_t kAnswerLimit = 8 * 1024 * 1024;

std::string Text(const SearchContext& context, std::string_view key) {
    return ReadLangText(context.Settings(), context.LangCode(), key);
}

[[noreturn]] void Fail(const std::string& text) { throw PelorinError(text); }

// The text says where the key goes, ending with the settings file's full path.
[[noreturn]] void FailWithoutKey(const SearchContext& context) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(context.Settings().Path(), ec);
    Fail(Text(context, "apinokey") +
         codec::Cp1254FromUtf8((ec ? context.Settings().Path() : path).string()));
}

// The answer's body when it is a 200; else the failure in the user's words.
std::string Checked(const SearchContext& context, const ApiReply& reply) {
    if (reply.status == 200) return reply.body;
    if (reply.status == 0) Fail(Text(context, "apiunreachable") + codec::T(reply.failure));
    const ApiError error = ReadErrorAnswer(reply.status, reply.body);
    switch (error.kind) {
        case ApiError::Kind::KeyInvalid:
            Fail(Text(context, "apikeyinvalid"));
        case ApiError::Kind::QuotaExceeded:
            Fail(Text(context, "apiquota"));
        case ApiError::Kind::Other:
            break;
    }
    Fail(Text(context, "apierror") + std::to_string(error.code) + ": " +
         codec::Cp1254FromUtf8(error.message));
}

void AddRow(SearchContext& context, const LiveVideo& video) {
    ResultTable& table = context.Results();
    table.Append();
    try {
        table.SetString(ResultField::SOURCE, std::string(kLiveSource));
        table.SetString(ResultField::VIDEO, video.id);
        table.SetString(ResultField::BASLIK, codec::Cp1254FromUtf8(video.title));
        table.SetString(ResultField::TANIM, codec::Cp1254FromUtf8(video.description));
        table.SetString(ResultField::TAGS, codec::Cp1254FromUtf8(video.tags));
        table.SetString(ResultField::SURE, DurationText(video.duration));
        table.SetInteger(ResultField::HIT, video.views);
        table.SetString(ResultField::RESIM, video.thumbnail);
    } catch (...) {
        table.Cancel();
        throw;
    }
    const std::uint64_t key = table.CurrentRow().key;
    table.Post();
    // The row is listed at once; its picture follows when it comes.
    if (context.PictureOption()) context.ResimYukle(key);
}

}  // namespace

ApiReply CurlApiFetcher::Get(const std::string& address) {
    ApiReply reply;
    Transfer transfer(
        {.userAgent = "Pelorin/2.0",
         .timeLimit = timeLimit_,
         .connectLimit = std::min<std::chrono::milliseconds>(timeLimit_, std::chrono::seconds(10))},
        kAnswerLimit);
    transfer.SetAddress(address);
    if (!driver_.Start(transfer)) {
        reply.failure = "no transfer handle";
        return reply;
    }
    if (!driver_.Run({.pump = pump_, .stop = stop_}, [](Transfer&) {})) {
        reply.stopped = true;
        return reply;
    }
    const CURLcode code = transfer.Result();
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.TooLarge())) {
        // libcurl's own words; they name the host at most, never the query.
        reply.failure = curl_easy_strerror(code);
        return reply;
    }
    reply.status = transfer.Status();
    if (!transfer.TooLarge()) reply.body = transfer.TakeBody();
    return reply;
}

void CheckApiKey(SearchContext& context, const YoutubeApiSettings& api, ApiFetcher& fetcher) {
    if (api.key.empty()) FailWithoutKey(context);
    const ApiReply reply = fetcher.Get(KeyCheckAddress(api));
    if (reply.stopped) return;
    if (!ReadSearchAnswer(Checked(context, reply))) Fail(Text(context, "apiunreadable"));
}

int RunLiveSearch(SearchContext& context, const YoutubeApiSettings& api, std::string_view text,
                  ApiFetcher& fetcher) {
    if (api.key.empty()) FailWithoutKey(context);
    std::string token;
    int pages = 0;
    std::unordered_set<std::string> listed;  // an id gives one row a search
    while (pages < api.pages && !context.StopRequested()) {
        // A request the user stopped ends the run as a stop between two
        // requests does.
        const ApiReply searchReply = fetcher.Get(SearchAddress(api, text, token));
        if (searchReply.stopped) break;
        const auto search = ReadSearchAnswer(Checked(context, searchReply));
        if (!search) Fail(Text(context, "apiunreadable"));
        ++pages;
        // A page's ids are distinct and at most ApiLimits::kIdsPerPage, so
        // one videos request asks for them all.
        std::vector<std::string> ids;
        for (const std::string& id : search->ids) {
            if (!listed.contains(id)) ids.push_back(id);
        }
        if (!ids.empty()) {
            if (context.StopRequested()) break;
            const ApiReply videosReply = fetcher.Get(VideosAddress(api, ids));
            if (videosReply.stopped) break;
            const auto videos = ReadVideosAnswer(Checked(context, videosReply));
            if (!videos) Fail(Text(context, "apiunreadable"));
            std::unordered_map<std::string_view, const LiveVideo*> byId;
            for (const LiveVideo& video : *videos) byId.emplace(video.id, &video);
            int rows = 0;
            for (const std::string& id : ids) {
                const auto found = byId.find(id);
                if (found == byId.end()) continue;
                AddRow(context, *found->second);
                listed.insert(id);
                ++rows;
            }
            context.TotalFound() += rows;
            context.SetStatusText(Text(context, "Find") + std::to_string(context.TotalFound()));
            context.ProcessMessages();
        }
        if (search->nextPageToken.empty()) break;
        token = search->nextPageToken;
    }
    return pages;
}

}  // namespace pelorin
