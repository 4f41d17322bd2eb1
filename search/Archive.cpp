/*
 * Searches an archive's movies page by page and turns its JSON answers into rows. ArchiveSteps
 * drives it: Next gives the address of the page due, built by ArchiveAddress, and Take reads the
 * reply with ReadArchiveAnswer, notes where a later search goes on and adds the rows. Only Take
 * moves to the next page, so each address from Next needs its reply taken before Next is asked
 * again. Descriptions and runtimes come in several forms, which PlainDescription and
 * ArchiveRuntime bring into one.
 */
#include "search/Archive.h"

#include <charconv>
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

constexpr std::string_view kSection = "ARCHIVE";
constexpr std::size_t kMessageChars = 200;
constexpr std::uint64_t kLongestSeconds = 315'360'000;  // ten years

[[noreturn]] void Fail(const std::string& text) { throw PelorinError(text); }

bool IsSpace(char c) {
    // ASCII blanks only, so no byte of a longer UTF-8 sequence is ever taken for one.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The entity or character reference at text[at] ('&'): its text and
// length; nothing when it is none of those decoded.
std::optional<std::pair<std::string, std::size_t>> Entity(std::string_view text, std::size_t at) {
    const std::size_t semicolon = text.find(';', at);
    // The limit keeps a bare "&" from pairing with a semicolon much further on in the text.
    if (semicolon == std::string_view::npos || semicolon - at > 12) return std::nullopt;
    const std::string_view name = text.substr(at + 1, semicolon - at - 1);
    const std::size_t length = semicolon - at + 1;
    constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& [entity, shown] : kNamed) {
        if (name == entity) return std::pair(std::string(shown), length);
    }
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    // "&#65;" leaves "65" in base 10 and "&#x41;" leaves "41" in base 16; both are "A".
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t cp = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    // from_chars stops at the first character that is no digit, so the end is compared too:
    // "&#12z;" stays as text. A number too large for 32 bits is an error here.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Surrogates and values above 10FFFF have no valid UTF-8 form, and 0 would put a NUL into the
    // text.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    std::string out;
    codec::AppendUtf8(out, static_cast<char32_t>(cp));
    return std::pair(std::move(out), length);
}

// "NN" as a number below 60; -1 otherwise.
int TwoDigits(std::string_view text) {
    if (text.size() != 2 || !IsDigit(text[0]) || !IsDigit(text[1])) return -1;
    const int value = (text[0] - '0') * 10 + (text[1] - '0');
    return value < 60 ? value : -1;
}

bool AllDigits(std::string_view text) {
    // Twelve digits always fit 64 bits, so ArchiveRuntime can convert them without checking for
    // overflow.
    return !text.empty() && text.size() <= 12 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Starts with a space and AND because it is appended to a finished query; without a start date it
// adds nothing.
std::string FilterDate(const LiveFilters& filters) {
    const auto since = filters.Since();
    return since ? " AND publicdate:[" + Rfc3339(*since) + " TO null]" : std::string();
}

// The page due is always first_ + page_: first_ is where this search begins, page_ how many pages
// it has read. With first_ 4 and three pages allowed, it asks for 4, 5 and 6.
class ArchiveSteps : public ApiSteps {
  public:
    ArchiveSteps(SearchContext& context, const ArchiveSettings& settings, std::string_view text)
        : context_(context), settings_(settings), text_(text), filters_(context.Live().filters) {
        // Called in the body, when listed_, the last member declared, already exists. No start
        // means there is nothing left to read, and Next then ends the search at once.
        const std::optional<std::string> start = LiveStart(context, kArchiveSource, listed_);
        more_ = start.has_value();
        if (start) first_ = LiveStartNumber(*start, 1);
    }

    std::optional<std::string> Next() override {
        if (!more_ || page_ >= settings_.pages) return std::nullopt;
        return ArchiveAddress(settings_, text_, first_ + page_, filters_);
    }

    void Take(const ApiReply& reply) override {
        const auto page = ReadArchiveAnswer(Checked(reply), settings_.host);
        // Thrown before page_ or more_ changes, so an unreadable answer does not count as a page
        // read.
        if (!page) Fail(SourceText(context_, "iaunreadable"));
        // Worked out before page_ goes up, as it concerns the page just read: after page 3 it is
        // three page sizes.
        const std::int64_t reached =
            static_cast<std::int64_t>(first_ + page_) * ArchiveSettings::kPageSize;
        ++page_;
        // A page that is not full is the last one. A full page is the last too when numFound is
        // given and reached, which saves asking for an empty page. The count is of all entries in
        // the answer, so skipped ones do not end the search early.
        more_ = page->count >= static_cast<std::size_t>(ArchiveSettings::kPageSize) &&
                !(page->numFound && reached >= *page->numFound);
        // page_ has already gone up, so this stores the first page not yet read, or nothing when
        // the results are at their end.
        KeepLiveNext(context_, kArchiveSource,
                     more_ ? std::optional(std::to_string(first_ + page_)) : std::nullopt);
        int rows = 0;
        for (const LiveVideo& video : page->videos) {
            // The id is noted before the duration is tested, so a video that the filter turns down
            // is not looked at again when a later page repeats it.
            if (!listed_.insert(video.id).second) continue;
            if (!filters_.DurationFits(DurationSeconds(video.duration))) continue;
            AddApiRow(context_, kArchiveSource, video, video.duration);
            ++rows;
        }
        CountApiRows(context_, rows);
    }

  private:
    std::string Checked(const ApiReply& reply) const {
        return CheckedKeylessReply(context_, reply, "iaunreachable", "iaerror", &ReadArchiveError);
    }

    // Held by reference, so the context must outlive the steps; the settings, text and filters are
    // copies.
    SearchContext& context_;
    ArchiveSettings settings_;
    std::string text_;
    LiveFilters filters_;
    int first_ = 1;  // the page this search begins with
    int page_ = 0;   // pages read
    bool more_ = true;
    std::unordered_set<std::string> listed_;
};

}  // namespace

ArchiveSettings ArchiveSettings::Read(const IniFile& settings) {
    ArchiveSettings read;
    // The default host of a new ArchiveSettings is the fallback. ReadApiHost returns a separate
    // string, so assigning it to the field that was passed in is fine.
    read.host = ReadApiHost(settings, kSection, read.host);
    read.pages = ReadApiPages(settings, kSection);
    return read;
}

std::string ArchiveSettings::ReadEmbed(const IniFile& settings) {
    return PeekApiHost(settings, kSection, ArchiveSettings().host) + "/embed/";
}

std::string ArchiveSettings::ReadWatch(const IniFile& settings) {
    return PeekApiHost(settings, kSection, ArchiveSettings().host) + "/details/";
}

std::string ArchiveAddress(const ArchiveSettings& settings, std::string_view text, int page,
                           const LiveFilters& filters) {
    // The text is turned into UTF-8 before ApiQuery encodes its bytes. The brackets keep an OR in
    // the user's text from reaching past the mediatype and date conditions.
    const std::string q = "(" + codec::Utf8FromCp1254(TrimControls(text)) +
                          ") AND mediatype:(movies)" + FilterDate(filters);
    std::string address = settings.host + "/advancedsearch.php" + ApiQuery({{"q", q}});
    // These are the members ReadArchiveAnswer looks up. A new field has to be added here, in the
    // names it gives ParseApiJson and where it fills the video.
    for (const char* field : {"identifier", "title", "description", "downloads", "runtime",
                              "publicdate", "creator", "subject"}) {
        address += std::string("&fl[]=") + field;
    }
    address += "&rows=50&page=" + std::to_string(page) + "&output=json";
    // Appended after ApiQuery has run, so the space is already written as %20. For other sort
    // values no order is asked for.
    if (filters.sort == LiveSort::Views) address += "&sort[]=downloads%20desc";
    if (filters.sort == LiveSort::Date) address += "&sort[]=publicdate%20desc";
    return address;
}

// Works in three passes: tags become spaces, entities are decoded once, and runs of blanks shrink
// to one. "<p>Tom &amp;  Ann</p>" ends as "Tom & Ann". Because decoding is a single pass,
// "&amp;lt;" becomes "&lt;" and not "<".
std::string PlainDescription(std::string_view html) {
    // Tags first, so that an escaped "&lt;b&gt;" stays as text.
    std::string text;
    text.reserve(html.size());
    for (std::size_t at = 0; at < html.size(); ++at) {
        const char c = html[at];
        if (c == '<' && at + 1 < html.size()) {
            const char n = html[at + 1];
            // A "<" opens a tag only before a letter, "/", "!" or "?", so "a < b" and "<3" stay.
            // One that is never closed stays as well.
            const bool tag = (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || n == '/' ||
                             n == '!' || n == '?';
            const std::size_t close = tag ? html.find('>', at) : std::string_view::npos;
            if (close != std::string_view::npos) {
                at = close;
                text += ' ';  // "a<br>b" is two words
                continue;
            }
        }
        text += c;
    }
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '&') {
            if (const auto entity = Entity(text, at)) {
                decoded += entity->first;
                // The length covers "&" to ";", and the loop adds the last step itself: for
                // "&amp;" this moves 4 and ++at the fifth.
                at += entity->second - 1;
                continue;
            }
        }
        decoded += text[at];
    }
    std::string plain;
    plain.reserve(decoded.size());
    bool blank = false;
    for (const char c : decoded) {
        if (IsSpace(c)) {
            // A blank is only remembered here and written before the next visible character, so
            // none appears at the start or the end.
            blank = !plain.empty();
            continue;
        }
        if (blank) plain += ' ';
        blank = false;
        plain += c;
    }
    return plain;
}

// Accepts bare seconds, minutes with seconds, and hours with both: "125" gives "2:05", "75:30" is
// 4530 seconds and gives "1:15:30", "1:02:03" stays as it is. Any other form, such as "1:75",
// gives an empty text.
std::string ArchiveRuntime(std::string_view runtime) {
    if (AllDigits(runtime)) {
        std::uint64_t seconds = 0;
        std::from_chars(runtime.data(), runtime.data() + runtime.size(), seconds);
        return seconds > kLongestSeconds ? std::string() : ClockText(seconds);
    }
    const std::size_t first = runtime.find(':');
    if (first == std::string_view::npos) return {};
    const std::size_t second = runtime.find(':', first + 1);
    const std::string_view lead = runtime.substr(0, first);
    if (second == std::string_view::npos) {
        // M:SS or MM:SS
        const int s = TwoDigits(runtime.substr(first + 1));
        if (lead.empty() || lead.size() > 2 || !AllDigits(lead) || s < 0) return {};
        return ClockText(static_cast<std::uint64_t>(std::stoi(std::string(lead)) * 60 + s));
    }
    // H:MM:SS
    const int m = TwoDigits(runtime.substr(first + 1, second - first - 1));
    // Takes everything after the second colon, so a fourth part makes it longer than two
    // characters and the runtime is refused.
    const int s = TwoDigits(runtime.substr(second + 1));
    // Must come before stoull, which throws on text that is no number. Five digits of hours also
    // keep the product far inside 64 bits.
    if (!AllDigits(lead) || lead.size() > 5 || m < 0 || s < 0) return {};
    const std::uint64_t hours = std::stoull(std::string(lead));
    return ClockText(hours * 3600 + static_cast<std::uint64_t>(m * 60 + s));
}

std::optional<ArchivePage> ReadArchiveAnswer(std::string_view json, std::string_view host) {
    const Json answer =
        ParseApiJson(json, {"response", "numFound", "docs", "identifier", "title", "description",
                            "downloads", "runtime", "publicdate", "creator", "subject"});
    const Json& response = JsonMember(answer, "response");
    const Json& docs = JsonMember(response, "docs");
    // A missing or unreadable `response` reaches this point as null, so one test covers them all.
    // An empty `docs` is a valid page without videos.
    if (!answer.is_object() || !docs.is_array()) return std::nullopt;
    ArchivePage page;
    // Counted before any entry is skipped, because Take compares it with the page size.
    page.count = docs.size();
    const Json& found = JsonMember(response, "numFound");
    // Left unset when the answer gives no whole number; Take then goes by the page's size alone.
    if (found.is_number_integer()) page.numFound = found.get<std::int64_t>();
    std::unordered_set<std::string> ids;
    for (const Json& doc : docs) {
        if (page.videos.size() == ApiLimits::kIdsPerPage) break;
        const Json& identifier = JsonMember(doc, "identifier");
        // An entry without a text identifier, or with one already seen on this page, is skipped.
        // Take removes repeats between pages.
        if (!identifier.is_string() || !ids.insert(identifier.get<std::string>()).second) {
            continue;
        }
        LiveVideo& video = page.videos.emplace_back();
        video.id = identifier.get<std::string>();
        video.title = JsonFirstText(doc, "title");
        // Made plain before it is cut, so the limit counts the characters shown and no tag or
        // entity is cut in half.
        video.description =
            FirstCodePoints(PlainDescription(JsonTextOrJoined(doc, "description", " ")),
                            ApiLimits::kDescriptionChars);
        video.tags = JsonTextOrJoined(doc, "subject", ",");
        const Json& runtime = JsonMember(doc, "runtime");
        // The runtime may be a text in any of ArchiveRuntime's forms or a number of seconds; other
        // types end up empty.
        video.duration = runtime.is_string() ? ArchiveRuntime(runtime.get<std::string>())
                                             : JsonSecondsText(runtime);
        video.views = JsonCount(JsonMember(doc, "downloads"));
        video.thumbnail = std::string(host) + "/services/img/" + video.id;
        video.watch = std::string(host) + "/details/" + video.id;
        video.channel = JsonFirstText(doc, "creator");
        video.published = JsonText(doc, "publicdate");
    }
    return page;
}

std::string ReadArchiveError(std::string_view json) {
    const Json answer = ParseApiJson(json, {"error", "msg"});
    const Json& error = JsonMember(answer, "error");
    // The message is either `error` itself or the `msg` inside it: {"error":"x"} and
    // {"error":{"msg":"x"}} both give "x". Text that is not JSON gives an empty message.
    std::string text = error.is_string() ? error.get<std::string>() : JsonText(error, "msg");
    return FirstCodePoints(text, kMessageChars);
}

std::unique_ptr<ApiSteps> ArchiveSearch(SearchContext& context, const ArchiveSettings& settings,
                                        std::string_view text) {
    return std::make_unique<ArchiveSteps>(context, settings, text);
}

}  // namespace pelorin
