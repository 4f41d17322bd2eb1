/*
 * Reads three kinds of channel feeds into one FeedPage form: YouTube's Atom XML, and the JSON
 * video lists of Dailymotion and PeerTube. The XML goes through AtomReader, whose expat callbacks
 * follow the depth of open elements, gather text into the entry being read and keep that entry
 * when it closes. The JSON readers walk an array of items instead. All three skip videos without
 * an id and repeated ones, hold to the same limits on videos and text, and take the channel's
 * title from the first place that gives one. A document of the wrong shape gives nothing, while a
 * valid one without videos gives an empty page.
 */
#include "library/feeds/FeedDocuments.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "search/ApiFields.h"
#include "search/ApiLimits.h"

namespace pelorin {
namespace {

constexpr std::string_view kAtom = "http://www.w3.org/2005/Atom";
constexpr std::string_view kYt = "http://www.youtube.com/xml/schemas/2015";
constexpr std::string_view kMedia = "http://search.yahoo.com/mrss/";
// Expat puts this between an element's namespace and its local name. XML 1.0 does not allow the
// character in a document, so the first one found is the boundary.
constexpr char kSeparator = '\x01';

// Both views point into the string expat passed to the callback, so a Name must not be kept after
// it returns.
struct Name {
    std::string_view space, local;
    bool Is(std::string_view s, std::string_view l) const { return space == s && local == l; }
};

Name Split(const XML_Char* full) {
    const std::string_view name(full);
    const std::size_t at = name.find(kSeparator);
    if (at == std::string_view::npos) return {{}, name};
    return {name.substr(0, at), name.substr(at + 1)};
}

// An attribute without a prefix has no namespace, even on an element that has one, so a prefixed
// attribute of the same local name is not taken. Unlike an empty value, a missing attribute gives
// null.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view wanted) {
    for (int i = 0; attributes[i]; i += 2)
        if (Split(attributes[i]).local == wanted && Split(attributes[i]).space.empty())
            return attributes[i + 1];
    return nullptr;
}

std::int64_t Count(std::string_view text) {
    std::int64_t value = 0;
    // Eighteen digits always fit in 64 signed bits, so the sum below cannot overflow; nineteen
    // might not. A longer text, or one with any other character ("12a", "-5"), counts as 0.
    if (text.empty() || text.size() > 18) return 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Reads the feed as expat reports it. Only the elements named above are
// looked at; their place is known from the stack of open elements.
class AtomReader {
  public:
    // Good for one Read: the page, the seen ids and the flags are not reset. The text behind
    // `watch` must outlive the reader, which keeps only a view of it.
    explicit AtomReader(std::string_view watch) : watch_(watch) {}

    std::optional<FeedPage> Read(std::string_view xml) {
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreateNS("UTF-8", kSeparator), XML_ParserFree);
        if (!parser) return std::nullopt;
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &AtomReader::OnStart, &AtomReader::OnEnd);
        XML_SetCharacterDataHandler(parser_, &AtomReader::OnText);
        // A feed has no document type: one (and with it entity definitions,
        // the way to blow a small document up) ends the reading.
        XML_SetStartDoctypeDeclHandler(parser_, &AtomReader::OnDoctype);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
        const auto ok = XML_Parse(parser_, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
        // Entries gathered before an error are dropped with the reader. A well-formed document
        // whose root is not an Atom feed ends here too.
        if (ok != XML_STATUS_OK || refused_ || !atom_) return std::nullopt;
        return std::move(page_);
    }

  private:
    static void OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* reader = static_cast<AtomReader*>(self);
        reader->refused_ = true;
        XML_StopParser(reader->parser_, XML_FALSE);
    }

    static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<AtomReader*>(self)->Start(Split(name), attributes);
    }
    static void OnEnd(void* self, const XML_Char* name) {
        static_cast<AtomReader*>(self)->End(Split(name));
    }
    static void OnText(void* self, const XML_Char* text, int length) {
        auto* reader = static_cast<AtomReader*>(self);
        // Expat may deliver one element's text in several pieces, so they are appended. The size
        // is checked before each piece, so the text can pass the limit by part of one piece.
        if (reader->text_ && reader->text_->size() < kTextBytes)
            reader->text_->append(text, static_cast<std::size_t>(length));
    }

    static constexpr std::size_t kTextBytes = 64 * 1024;

    // The depths are: feed 1; entry and the feed's author 2; an entry's fields and the media group
    // 3; thumbnail and description 4; statistics 5, one element further down inside the group.
    void Start(Name name, const XML_Char** attributes) {
        ++depth_;
        // A child element ends the collecting for its parent: `a<b>c</b>d` leaves just "a".
        text_ = nullptr;
        if (depth_ == 1) {
            atom_ = name.Is(kAtom, "feed");
            return;
        }
        if (!atom_) return;
        if (depth_ == 2 && name.Is(kAtom, "entry")) {
            inEntry_ = true;
            // Clears what the last entry left, whether it was kept and moved out or turned down;
            // otherwise its title would run into this one.
            entry_ = FeedVideo{};
            entryTitle_.clear();
            return;
        }
        // The depth sets the feed's author apart from an entry's own, which sits at 3 and so never
        // names the channel.
        if (depth_ == 2 && name.Is(kAtom, "author")) inAuthor_ = true;
        if (depth_ == 3 && inAuthor_ && name.Is(kAtom, "name")) text_ = &authorName_;
        if (!inEntry_) return;
        if (depth_ == 3 && name.Is(kYt, "videoId")) text_ = &entry_.video;
        if (depth_ == 3 && name.Is(kAtom, "title")) text_ = &entryTitle_;
        if (depth_ == 3 && name.Is(kAtom, "published")) text_ = &entry_.published;
        if (depth_ == 3 && name.Is(kAtom, "link")) {
            const XML_Char* rel = Attribute(attributes, "rel");
            const XML_Char* href = Attribute(attributes, "href");
            // In Atom a link without rel means "alternate". The first such link wins, and Keep
            // builds an address when there is none.
            if (href && (!rel || std::string_view(rel) == "alternate") && entry_.watch.empty())
                entry_.watch = href;
        }
        if (depth_ == 3 && name.Is(kMedia, "group")) inGroup_ = true;
        if (depth_ == 4 && inGroup_ && name.Is(kMedia, "thumbnail")) {
            if (const XML_Char* url = Attribute(attributes, "url"); url && entry_.picture.empty())
                entry_.picture = url;
        }
        if (depth_ == 4 && inGroup_ && name.Is(kMedia, "description")) text_ = &entry_.description;
        if (depth_ == 5 && inGroup_ && name.Is(kMedia, "statistics")) {
            if (const XML_Char* views = Attribute(attributes, "views")) entry_.views = Count(views);
        }
    }

    void End(Name name) {
        // Without this, the white space between elements would be added to the text just read.
        text_ = nullptr;
        if (depth_ == 2 && inEntry_ && name.Is(kAtom, "entry")) {
            inEntry_ = false;
            Keep();
        }
        if (depth_ == 2 && name.Is(kAtom, "author")) {
            inAuthor_ = false;
            if (page_.channelTitle.empty())
                page_.channelTitle = FirstCodePoints(authorName_, FeedLimits::kTitleChars);
        }
        if (depth_ == 3 && name.Is(kMedia, "group")) inGroup_ = false;
        // Counted down last, so the checks above see the same depth that Start saw for this
        // element.
        --depth_;
    }

    void Keep() {
        if (entry_.video.empty() || page_.videos.size() >= FeedLimits::kVideos) return;
        // Comes after the check for an empty id and a full page, so only ids of kept videos are
        // recorded.
        if (!ids_.insert(entry_.video).second) return;
        entry_.title = FirstCodePoints(entryTitle_, FeedLimits::kTitleChars);
        // Cut only now, when the whole text is in: pieces from expat can end anywhere, and the
        // limit counts code points, not bytes.
        entry_.description = FirstCodePoints(entry_.description, ApiLimits::kDescriptionChars);
        if (entry_.watch.empty()) entry_.watch = std::string(watch_) + entry_.video;
        entry_.at = PublishedUnixSeconds(entry_.published);
        page_.videos.push_back(std::move(entry_));
    }

    std::string_view watch_;
    XML_Parser parser_ = nullptr;
    FeedPage page_;
    FeedVideo entry_;
    std::string entryTitle_, authorName_;
    std::set<std::string> ids_;
    // Where character data goes at the moment, or null when it is not wanted. It points at a
    // string inside this object.
    std::string* text_ = nullptr;
    int depth_ = 0;
    bool atom_ = false, refused_ = false, inEntry_ = false, inAuthor_ = false, inGroup_ = false;
};

bool Https(std::string_view address) { return address.starts_with("https://"); }

}  // namespace

std::optional<FeedPage> ReadYoutubeFeed(std::string_view xml, std::string_view watch) {
    // XML_Parse takes its length as an int, so Read's cast would spoil a larger size.
    if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return AtomReader(watch).Read(xml);
}

std::optional<FeedPage> ReadDailymotionVideos(std::string_view json, std::string_view watch) {
    const nlohmann::json answer = ParseApiJson(
        json, {"list", "id", "title", "description", "duration", "views_total", "thumbnail_120_url",
               "tags", "owner.id", "owner.screenname", "created_time"});
    const nlohmann::json& list = JsonMember(answer, "list");
    if (!list.is_array()) return std::nullopt;
    FeedPage page;
    std::set<std::string> ids;
    for (const nlohmann::json& item : list) {
        const std::string id = JsonText(item, "id");
        // The id is recorded before the limit is checked, so a repeated item is skipped even on a
        // full page and the loop ends at the first new one.
        if (id.empty() || !ids.insert(id).second) continue;
        if (page.videos.size() >= FeedLimits::kVideos) break;
        FeedVideo v;
        v.video = id;
        v.watch = std::string(watch) + id;
        v.title = FirstCodePoints(JsonText(item, "title"), FeedLimits::kTitleChars);
        v.description =
            FirstCodePoints(JsonText(item, "description"), ApiLimits::kDescriptionChars);
        v.duration = JsonSecondsText(JsonMember(item, "duration"));
        v.views = JsonCount(JsonMember(item, "views_total"));
        v.picture = JsonText(item, "thumbnail_120_url");
        const nlohmann::json& created = JsonMember(item, "created_time");
        // The time comes as a number, and the published text is that same number in digits. With
        // any other type both fields keep their defaults.
        if (created.is_number_integer() || created.is_number_unsigned()) {
            v.at = JsonCount(created);
            v.published = std::to_string(v.at);
        }
        // Items are tried in turn until one names the owner, as the first may lack it.
        if (page.channelTitle.empty())
            page.channelTitle =
                FirstCodePoints(JsonText(item, "owner.screenname"), FeedLimits::kTitleChars);
        page.videos.push_back(std::move(v));
    }
    return page;
}

std::optional<FeedPage> ReadPeerTubeVideos(std::string_view json, std::string_view origin) {
    const nlohmann::json answer = ParseApiJson(
        json, {"data", "uuid", "shortUUID", "name", "description", "duration", "views",
               "thumbnailPath", "thumbnailUrl", "url", "publishedAt", "channel", "displayName"});
    const nlohmann::json& data = JsonMember(answer, "data");
    if (!data.is_array()) return std::nullopt;
    FeedPage page;
    std::set<std::string> ids;
    for (const nlohmann::json& item : data) {
        const std::string uuid = JsonText(item, "uuid");
        // Repeats are found by the long id, which each item must have, although the short one is
        // preferred as the video's id below.
        if (uuid.empty() || !ids.insert(uuid).second) continue;
        if (page.videos.size() >= FeedLimits::kVideos) break;
        FeedVideo v;
        const std::string shortId = JsonText(item, "shortUUID");
        v.video = shortId.empty() ? uuid : shortId;
        const std::string url = JsonText(item, "url");
        // The item's own address is taken only when it is https. Otherwise one is built on the
        // origin: id "abc" gives the origin followed by "/w/abc".
        v.watch = Https(url) ? url : std::string(origin) + "/w/" + v.video;
        v.title = FirstCodePoints(JsonText(item, "name"), FeedLimits::kTitleChars);
        v.description =
            FirstCodePoints(JsonText(item, "description"), ApiLimits::kDescriptionChars);
        v.duration = JsonSecondsText(JsonMember(item, "duration"));
        v.views = JsonCount(JsonMember(item, "views"));
        const std::string picture = JsonText(item, "thumbnailUrl");
        const std::string path = JsonText(item, "thumbnailPath");
        // A full picture address wins. A path is joined to the origin only when it starts with a
        // slash, as "/t/1.jpg" does; anything else would run into the host name, so the picture
        // stays empty.
        v.picture = !picture.empty()        ? picture
                    : path.starts_with("/") ? std::string(origin) + path
                                            : std::string();
        v.published = JsonText(item, "publishedAt");
        v.at = PublishedUnixSeconds(v.published);
        if (page.channelTitle.empty())
            page.channelTitle = FirstCodePoints(
                JsonText(JsonMember(item, "channel"), "displayName"), FeedLimits::kTitleChars);
        page.videos.push_back(std::move(v));
    }
    return page;
}

}  // namespace pelorin
