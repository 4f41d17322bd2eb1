/*
 * Runs a PeerTube search page by page, turns its JSON answers into result rows, and converts
 * between watch page and player addresses. Next gives the address of the page due; Take has the
 * reply checked and parsed, moves the page counter on, keeps the offset that follows and adds the
 * rows not listed yet. Next reads the counter and flag that Take sets, so the two are meant to
 * alternate.
 */
#include "search/PeerTube.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "search/ApiFields.h"
#include "search/ApiHost.h"
#include "search/ApiLimits.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kSection = "PEERTUBE";
constexpr std::size_t kMessageChars = 200;

[[noreturn]] void Fail(const std::string& text) { throw PelorinError(text); }

// Each part starts with "&" because the result goes behind a query that already has parameters. A
// sort other than Views or Date adds nothing. The duration bounds meet without overlap: 239
// seconds is Short, 240 and 1200 are Medium, 1201 is Long.
std::string FilterQuery(const LiveFilters& filters) {
    std::string query;
    if (filters.sort == LiveSort::Views) query += "&sort=-views";
    if (filters.sort == LiveSort::Date) query += "&sort=-publishedAt";
    if (const auto since = filters.Since()) {
        query += "&startDate=" + PercentEncodeComponent(Rfc3339(*since));
    }
    switch (filters.duration) {
        case LiveDuration::Short:
            query += "&durationMax=239";
            break;
        case LiveDuration::Medium:
            query += "&durationMin=240&durationMax=1200";
            break;
        case LiveDuration::Long:
            query += "&durationMin=1201";
            break;
        case LiveDuration::Any:
            break;
    }
    return query;
}

class PeerTubeSteps : public ApiSteps {
  public:
    PeerTubeSteps(SearchContext& context, const PeerTubeSettings& settings, std::string_view text)
        : context_(context), settings_(settings), text_(text), filters_(context.Live().filters) {
        // LiveStart gives the offset to begin at and is handed shown_ to fill. Without a start,
        // more_ is false and Next ends the search before any request.
        const std::optional<std::string> start = LiveStart(context, kPeerTubeSource, shown_);
        more_ = start.has_value();
        if (start) first_ = LiveStartNumber(*start, 0);
    }

    std::optional<std::string> Next() override {
        // The limit counts this search's own pages, not the offset: with pages at 2 and first_ at
        // 100, Next asks for 100 and 150 and then ends.
        if (!more_ || page_ >= settings_.pages) return std::nullopt;
        return PeerTubeAddress(settings_, text_, Start(), filters_);
    }

    void Take(const ApiReply& reply) override {
        const auto page = ReadPeerTubeAnswer(Checked(reply), settings_.host);
        if (!page) Fail(SourceText(context_, "ptunreadable"));
        const int start = Start();
        ++page_;
        const int next = start + PeerTubeSettings::kPageSize;
        // A short page is the last one. A full page is followed by another unless the total is
        // known and reached: from start 50, next is 100, so a total of 100 ends the search and 101
        // goes on. Without a total the full page alone decides.
        more_ = page->count >= static_cast<std::size_t>(PeerTubeSettings::kPageSize) &&
                !(page->total && next >= *page->total);
        // The offset is passed on even when the page limit ends this search, as it tells where the
        // results go on.
        KeepLiveNext(context_, kPeerTubeSource,
                     more_ ? std::optional(std::to_string(next)) : std::nullopt);
        int rows = 0;
        for (const PeerTubePage::Item& item : page->items) {
            // Results can shift between two requests, so a video may come again on a later page;
            // the reader drops repeats within one answer only.
            if (!listed_.insert(item.uuid).second) continue;
            if (shown_.contains(item.video.id)) continue;  // listed by the search continued
            AddApiRow(context_, kPeerTubeSource, item.video, item.video.duration);
            ++rows;
        }
        CountApiRows(context_, rows);
    }

  private:
    int Start() const { return first_ + page_ * PeerTubeSettings::kPageSize; }

    std::string Checked(const ApiReply& reply) const {
        return CheckedKeylessReply(context_, reply, "ptunreachable", "pterror", &ReadPeerTubeError);
    }

    // Held by reference, so the context must outlive this object. The settings, text and filters
    // are copies, which keeps the filter choices the same for all pages.
    SearchContext& context_;
    PeerTubeSettings settings_;
    std::string text_;
    LiveFilters filters_;
    int first_ = 0;  // the offset this search begins with
    int page_ = 0;   // pages read
    bool more_ = true;
    std::unordered_set<std::string> listed_;  // uuids of this search's rows
    std::unordered_set<std::string> shown_;   // ids of the rows of the search continued
};

}  // namespace

PeerTubeSettings PeerTubeSettings::Read(const IniFile& settings) {
    PeerTubeSettings read;
    read.host = ReadApiHost(settings, kSection, read.host);
    read.pages = ReadApiPages(settings, kSection);
    return read;
}

std::string PeerTubeSettings::ReadEmbed(const IniFile& settings) {
    return PeekApiHost(settings, kSection, PeerTubeSettings().host) + "/videos/embed/";
}

std::string PeerTubeSettings::ReadWatch(const IniFile& settings) {
    return PeekApiHost(settings, kSection, PeerTubeSettings().host) + "/w/";
}

// For the id "abc" the address has to end in "/w/abc", and what stands before that has to pass as
// a host. An empty id is turned down, as its tail "/w/" would name no video.
std::string PeerTubeEmbedFromWatch(std::string_view watch, std::string_view id) {
    const std::string tail = "/w/" + std::string(id);
    if (id.empty() || !watch.ends_with(tail)) return {};
    const std::string_view host = watch.substr(0, watch.size() - tail.size());
    if (!UsableApiHost(host)) return {};
    return std::string(host) + "/videos/embed/";
}

std::string PeerTubeWatchFromEmbed(std::string_view shown) {
    constexpr std::string_view kEmbed = "/videos/embed/", kTail = "?autoplay=1";
    if (!shown.ends_with(kTail)) return {};
    shown.remove_suffix(kTail.size());
    // The first match splits the address, so a further path part or query lands in id, where its
    // "/", "?" or "=" fails the check below.
    const std::size_t at = shown.find(kEmbed);
    if (at == std::string_view::npos) return {};
    const std::string_view host = shown.substr(0, at), id = shown.substr(at + kEmbed.size());
    const bool plain = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
    if (!plain || !UsableApiHost(host)) return {};
    return std::string(host) + "/w/" + std::string(id);
}

std::string PeerTubeAddress(const PeerTubeSettings& settings, std::string_view text, int start,
                            const LiveFilters& filters) {
    const std::string search = codec::Utf8FromCp1254(TrimControls(text));
    const std::string from = std::to_string(start);
    // The count of 50 has to equal kPageSize: Start moves on by that size, and Take treats a page
    // with fewer entries as the last.
    return settings.host + "/api/v1/search/videos" +
           ApiQuery({{"search", search}, {"start", from}, {"count", "50"}}) + FilterQuery(filters);
}

std::optional<PeerTubePage> ReadPeerTubeAnswer(std::string_view json, std::string_view host) {
    const Json answer =
        ParseApiJson(json, {"total", "data", "uuid", "shortUUID", "name", "description", "tags",
                            "duration", "views", "thumbnailUrl", "thumbnailPath", "previewPath",
                            "url", "channel", "displayName", "host", "publishedAt"});
    const Json& data = JsonMember(answer, "data");
    if (!answer.is_object() || !data.is_array()) return std::nullopt;
    PeerTubePage page;
    // Taken before any item is skipped, because Take judges by it whether the page was full: with
    // 3 of 50 entries lacking a uuid, it is still 50.
    page.count = data.size();
    const Json& total = JsonMember(answer, "total");
    if (total.is_number_integer()) page.total = total.get<std::int64_t>();
    std::unordered_set<std::string> uuids;
    for (const Json& item : data) {
        if (page.items.size() == ApiLimits::kIdsPerPage) break;
        const Json& uuid = JsonMember(item, "uuid");
        if (!uuid.is_string() || !uuids.insert(uuid.get<std::string>()).second) continue;
        PeerTubePage::Item& read = page.items.emplace_back();
        read.uuid = uuid.get<std::string>();
        LiveVideo& video = read.video;
        const Json& shortUuid = JsonMember(item, "shortUUID");
        video.id = shortUuid.is_string() ? shortUuid.get<std::string>() : read.uuid;
        video.title = JsonText(item, "name");
        video.description =
            FirstCodePoints(JsonText(item, "description"), ApiLimits::kDescriptionChars);
        video.tags = JsonJoined(JsonMember(item, "tags"));
        video.duration = JsonSecondsText(JsonMember(item, "duration"));
        video.views = JsonCount(JsonMember(item, "views"));
        const Json& thumbnail = JsonMember(item, "thumbnailUrl");
        const Json& thumbnailPath = JsonMember(item, "thumbnailPath");
        if (thumbnail.is_string()) {
            video.thumbnail = thumbnail.get<std::string>();
        } else if (thumbnailPath.is_string()) {
            video.thumbnail = std::string(host) + thumbnailPath.get<std::string>();
        }
        // The larger picture, for the window's sharp thumbnails.
        const Json& previewPath = JsonMember(item, "previewPath");
        if (previewPath.is_string() && previewPath.get<std::string>().starts_with('/')) {
            video.largeThumbnail = std::string(host) + previewPath.get<std::string>();
        }
        const std::string url = JsonText(item, "url");
        // The item's own url can lead to another instance than host, the one that holds the video.
        // If it is missing or not https, the watch page on host is used.
        video.watch =
            StartsWithNoCase(url, "https://") ? url : std::string(host) + "/w/" + video.id;
        const Json& channel = JsonMember(item, "channel");
        video.channel = JsonText(channel, "displayName");
        const Json& name = JsonMember(channel, "name");
        const Json& channelHost = JsonMember(channel, "host");
        // A channel name is unique only within its host, so the id needs both: "news" on HOST
        // becomes "news@HOST". With either missing, channelId is not set.
        if (name.is_string() && channelHost.is_string()) {
            video.channelId = name.get<std::string>() + "@" + channelHost.get<std::string>();
        }
        video.published = JsonText(item, "publishedAt");
    }
    return page;
}

std::string ReadPeerTubeError(std::string_view json) {
    const Json answer = ParseApiJson(json, {"detail", "error", "title"});
    for (const char* name : {"detail", "error", "title"}) {
        const std::string text = JsonText(answer, name);
        if (!text.empty()) return FirstCodePoints(text, kMessageChars);
    }
    return {};
}

std::unique_ptr<ApiSteps> PeerTubeSearch(SearchContext& context, const PeerTubeSettings& settings,
                                         std::string_view text) {
    return std::make_unique<PeerTubeSteps>(context, settings, text);
}

}  // namespace pelorin
