/*
 * Turns a text search into page requests to the Dailymotion data API, and the JSON answers into
 * grid rows. The steps object is driven from outside in strict turns: Next gives the address of a
 * page, Take reads its reply, adds the rows and settles whether Next has another page to give.
 * Building an address and reading an answer are free functions without state, so they work without
 * a running search. A failed or unreadable reply leaves Take as a PelorinError, in the user's
 * language.
 */
#include "search/Dailymotion.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "search/ApiFields.h"
#include "search/ApiLimits.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kSection = "DAILYMOTION";
constexpr std::size_t kMessageChars = 200;
// created_time: Unix seconds; kept as the service wrote them.
std::string Published(const Json& seconds) {
    // A whole number becomes its decimal digits, a form PublishedSeconds can read back; a fraction
    // or any other type gives empty text.
    if (seconds.is_number_integer()) return seconds.dump();
    return seconds.is_string() ? seconds.get<std::string>() : std::string();
}

[[noreturn]] void Fail(const std::string& text) { throw PelorinError(text); }

// Each part begins with "&" because it is appended to a query ApiQuery has already begun.
// Relevance order and the Any choices add nothing, so default filters leave the address as it was.
std::string FilterQuery(const LiveFilters& filters) {
    std::string query;
    if (filters.sort == LiveSort::Views) query += "&sort=visited";
    if (filters.sort == LiveSort::Date) query += "&sort=recent";
    if (const auto since = filters.Since()) query += "&created_after=" + std::to_string(*since);
    switch (filters.duration) {
        case LiveDuration::Short:
            query += "&shorter_than=4";
            break;
        // These bounds are minutes: 4 and 20 are the 240 and 1200 seconds of
        // LiveFilters::DurationFits.
        case LiveDuration::Medium:
            query += "&longer_than=4&shorter_than=20";
            break;
        case LiveDuration::Long:
            query += "&longer_than=20";
            break;
        case LiveDuration::Any:
            break;
    }
    return query;
}

// Holds the context by reference, so the context must outlive the search; settings, text and
// filters are copies that later changes outside don't reach.
class DailymotionSteps : public ApiSteps {
  public:
    DailymotionSteps(SearchContext& context, const DailymotionSettings& settings,
                     std::string_view text)
        : context_(context), settings_(settings), text_(text), filters_(context.Live().filters) {
        // Only this copy is changed: Read never sets the flag, which adds thumbnail_240_url to the
        // fields asked for.
        settings_.largePictures = context.LargePictures();
        // Nothing comes back when a continued search has no further page here, and then Next asks
        // nothing. The call also fills listed_ with the ids the grid already holds for this
        // source.
        const std::optional<std::string> start = LiveStart(context, kDailymotionSource, listed_);
        more_ = start.has_value();
        // A fresh search gets empty text, which is no number and so gives page 1; a kept "3"
        // begins at page 3.
        if (start) first_ = LiveStartNumber(*start, 1);
    }

    std::optional<std::string> Next() override {
        // page_ counts from 0 in each run, so the page limit applies afresh to a continued search:
        // with first_ 3 and two pages allowed, pages 3 and 4 are asked for.
        if (!more_ || page_ >= settings_.pages) return std::nullopt;
        return DailymotionAddress(settings_, text_, first_ + page_, filters_);
    }

    void Take(const ApiReply& reply) override {
        auto page = ReadDailymotionAnswer(Checked(reply));
        if (!page) Fail(SourceText(context_, "dmunreadable"));
        // Must go up before the next start is kept: with first_ 1 and one page read, first_ +
        // page_ is then 2, the first page not yet read.
        ++page_;
        more_ = page->hasMore;
        // Kept even when the page limit ends this run, so a later search can continue there;
        // without more pages the entry is removed.
        KeepLiveNext(context_, kDailymotionSource,
                     more_ ? std::optional(std::to_string(first_ + page_)) : std::nullopt);
        int rows = 0;
        for (LiveVideo& video : page->videos) {
            // A page's own ids are already distinct; this catches an id repeated on a later page
            // or listed by an earlier run.
            if (!listed_.insert(video.id).second) continue;
            video.watch = settings_.watch + video.id;
            AddApiRow(context_, kDailymotionSource, video, video.duration);
            ++rows;
        }
        // Called for a page without new rows too, so the status text still follows the search.
        CountApiRows(context_, rows);
    }

  private:
    std::string Checked(const ApiReply& reply) const {
        return CheckedKeylessReply(context_, reply, "dmunreachable", "dmerror",
                                   &ReadDailymotionError);
    }

    SearchContext& context_;
    DailymotionSettings settings_;
    std::string text_;
    LiveFilters filters_;
    int first_ = 1;  // the page this search begins with
    int page_ = 0;   // pages read
    bool more_ = true;
    std::unordered_set<std::string> listed_;
};

}  // namespace

DailymotionSettings DailymotionSettings::Read(const IniFile& settings) {
    DailymotionSettings read;
    read.host = ReadApiHost(settings, kSection, read.host);
    read.pages = ReadApiPages(settings, kSection);
    read.embed = ReadAddressStart(settings, kSection, "Embed", read.embed);
    read.watch = ReadAddressStart(settings, kSection, "Watch", read.watch);
    return read;
}

std::string DailymotionSettings::ReadEmbed(const IniFile& settings) {
    // The fallback comes from a default-made settings object, so the default address is written in
    // one place, the struct.
    return PeekAddressStart(settings, kSection, "Embed", DailymotionSettings().embed);
}

std::string DailymotionSettings::ReadWatch(const IniFile& settings) {
    return PeekAddressStart(settings, kSection, "Watch", DailymotionSettings().watch);
}

std::string DailymotionAddress(const DailymotionSettings& settings, std::string_view text, int page,
                               const LiveFilters& filters) {
    // Trimmed while still in code page 1254, at one byte a character, then converted for the
    // request.
    const std::string search = codec::Utf8FromCp1254(TrimControls(text));
    const std::string number = std::to_string(page);
    return settings.host + "/videos" +
           ApiQuery({{"search", search},
                     {"fields",
                      std::string("id,title,description,duration,views_total,thumbnail_120_url,"
                                  "tags,owner.id,owner.screenname,created_time") +
                          (settings.largePictures ? ",thumbnail_240_url" : "")},
                     {"limit", "50"},
                     {"page", number}}) +
           FilterQuery(filters);
}

std::optional<DailymotionPage> ReadDailymotionAnswer(std::string_view json) {
    const Json answer =
        ParseApiJson(json, {"list", "has_more", "id", "title", "description", "duration",
                            "views_total", "thumbnail_120_url", "thumbnail_240_url", "tags",
                            "owner.id", "owner.screenname", "created_time"});
    const Json& list = JsonMember(answer, "list");
    // An empty list is a valid page without videos; only a missing list or one of another type
    // makes the answer unreadable.
    if (!answer.is_object() || !list.is_array()) return std::nullopt;
    DailymotionPage page;
    const Json& more = JsonMember(answer, "has_more");
    // A has_more that is a number or text counts as false and ends the search.
    page.hasMore = more.is_boolean() && more.get<bool>();
    std::vector<std::string> ids;
    for (const Json& item : list) {
        if (ids.size() == ApiLimits::kIdsPerPage) break;
        const std::string id = JsonText(item, "id");
        const std::size_t before = ids.size();
        AddPageId(ids, id);
        // The list of ids grows only when AddPageId took the id, so an equal size means there is
        // nothing to add.
        if (ids.size() == before) continue;  // no id, or one the page listed
        LiveVideo& video = page.videos.emplace_back();
        video.id = id;
        video.title = JsonText(item, "title");
        video.description =
            FirstCodePoints(JsonText(item, "description"), ApiLimits::kDescriptionChars);
        video.tags = JsonJoined(JsonMember(item, "tags"));
        video.duration = JsonSecondsText(JsonMember(item, "duration"));
        video.views = JsonCount(JsonMember(item, "views_total"));
        video.thumbnail = JsonText(item, "thumbnail_120_url");
        video.channel = JsonText(item, "owner.screenname");
        video.channelId = JsonText(item, "owner.id");
        video.published = Published(JsonMember(item, "created_time"));
        video.largeThumbnail = JsonText(item, "thumbnail_240_url");
    }
    return page;
}

std::string ReadDailymotionError(std::string_view json) {
    const Json answer = ParseApiJson(json, {"error", "message"});
    // The message sits one level down, as in {"error": {"message": "..."}}.
    return FirstCodePoints(JsonText(JsonMember(answer, "error"), "message"), kMessageChars);
}

std::unique_ptr<ApiSteps> DailymotionSearch(SearchContext& context,
                                            const DailymotionSettings& settings,
                                            std::string_view text) {
    return std::make_unique<DailymotionSteps>(context, settings, text);
}

}  // namespace pelorin
