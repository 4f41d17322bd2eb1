#include "search/Dailymotion.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "search/ApiFields.h"
#include "search/ApiLimits.h"
#include "settings/Codec.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kSection = "DAILYMOTION";
constexpr std::size_t kMessageChars = 200;
// Ten years: no video runs longer.
constexpr std::int64_t kLongestSeconds = 315'360'000;

std::string Duration(const Json& seconds) {
    if (!seconds.is_number_integer()) return {};  // a string, a fraction, missing
    if (seconds.is_number_unsigned()) {
        const auto value = seconds.get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(kLongestSeconds) ? std::string()
                                                                   : ClockText(value);
    }
    const auto value = seconds.get<std::int64_t>();
    if (value < 0 || value > kLongestSeconds) return {};
    return ClockText(static_cast<std::uint64_t>(value));
}

std::int64_t Views(const Json& count) {
    if (count.is_number_unsigned()) {
        const auto value = count.get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(value);
    }
    if (count.is_number_integer()) return std::max<std::int64_t>(0, count.get<std::int64_t>());
    return 0;
}

std::string Text(const SearchContext& context, std::string_view key) {
    return ReadLangText(context.Settings(), context.LangCode(), key);
}

[[noreturn]] void Fail(const std::string& text) { throw PelorinError(text); }

class DailymotionSteps : public ApiSteps {
  public:
    DailymotionSteps(SearchContext& context, const DailymotionSettings& settings,
                     std::string_view text)
        : context_(context), settings_(settings), text_(text) {}

    std::optional<std::string> Next() override {
        if (!more_ || page_ >= settings_.pages) return std::nullopt;
        return DailymotionAddress(settings_, text_, page_ + 1);
    }

    void Take(const ApiReply& reply) override {
        const auto page = ReadDailymotionAnswer(Checked(reply));
        if (!page) Fail(Text(context_, "dmunreadable"));
        ++page_;
        more_ = page->hasMore;
        int rows = 0;
        for (const LiveVideo& video : page->videos) {
            if (!listed_.insert(video.id).second) continue;
            AddApiRow(context_, kDailymotionSource, video, video.duration);
            ++rows;
        }
        CountApiRows(context_, rows);
    }

  private:
    // The answer's body when it is a 200; else the failure in the user's
    // words.
    std::string Checked(const ApiReply& reply) const {
        if (reply.status == 200) return reply.body;
        if (!reply.refused.empty()) Fail(Text(context_, "loopbackother") + reply.refused);
        if (reply.status == 0)
            Fail(Text(context_, "dmunreachable") + ReplyFailure(context_, reply));
        Fail(Text(context_, "dmerror") + std::to_string(reply.status) + ": " +
             codec::Cp1254FromUtf8(ReadDailymotionError(reply.body)));
    }

    SearchContext& context_;
    DailymotionSettings settings_;
    std::string text_;
    int page_ = 0;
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
    return PeekAddressStart(settings, kSection, "Embed", DailymotionSettings().embed);
}

std::string DailymotionSettings::ReadWatch(const IniFile& settings) {
    return PeekAddressStart(settings, kSection, "Watch", DailymotionSettings().watch);
}

std::string DailymotionAddress(const DailymotionSettings& settings, std::string_view text,
                               int page) {
    const std::string search = codec::Utf8FromCp1254(TrimControls(text));
    const std::string number = std::to_string(page);
    return settings.host + "/videos" +
           ApiQuery({{"search", search},
                     {"fields", "id,title,description,duration,views_total,thumbnail_120_url,tags"},
                     {"limit", "50"},
                     {"page", number}});
}

std::optional<DailymotionPage> ReadDailymotionAnswer(std::string_view json) {
    const Json answer =
        ParseApiJson(json, {"list", "has_more", "id", "title", "description", "duration",
                            "views_total", "thumbnail_120_url", "tags"});
    const Json& list = JsonMember(answer, "list");
    if (!answer.is_object() || !list.is_array()) return std::nullopt;
    DailymotionPage page;
    const Json& more = JsonMember(answer, "has_more");
    page.hasMore = more.is_boolean() && more.get<bool>();
    std::vector<std::string> ids;
    for (const Json& item : list) {
        if (ids.size() == ApiLimits::kIdsPerPage) break;
        const std::string id = JsonText(item, "id");
        const std::size_t before = ids.size();
        AddPageId(ids, id);
        if (ids.size() == before) continue;  // no id, or one the page listed
        LiveVideo& video = page.videos.emplace_back();
        video.id = id;
        video.title = JsonText(item, "title");
        video.description =
            FirstCodePoints(JsonText(item, "description"), ApiLimits::kDescriptionChars);
        video.tags = JsonJoined(JsonMember(item, "tags"));
        video.duration = Duration(JsonMember(item, "duration"));
        video.views = Views(JsonMember(item, "views_total"));
        video.thumbnail = JsonText(item, "thumbnail_120_url");
    }
    return page;
}

std::string ReadDailymotionError(std::string_view json) {
    const Json answer = ParseApiJson(json, {"error", "message"});
    return FirstCodePoints(JsonText(JsonMember(answer, "error"), "message"), kMessageChars);
}

std::unique_ptr<ApiSteps> DailymotionSearch(SearchContext& context,
                                            const DailymotionSettings& settings,
                                            std::string_view text) {
    return std::make_unique<DailymotionSteps>(context, settings, text);
}

}  // namespace pelorin
