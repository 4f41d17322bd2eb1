/*
 * Turns OPML and CSV texts into lists of channels, and lists of channels back into OPML. A text
 * goes through ReadChannelText, which drops a byte order mark, checks the size and picks the
 * reader by the first characters. The OPML reader is driven by expat's callbacks, which share one
 * OpmlReader as their user data; the CSV reader walks the text record by record. Both keep the
 * first of repeated channels, stop adding at the same limit, and report a failure as an error text
 * with no channels beside it.
 */
#include "library/feeds/ChannelFiles.h"

#include <expat.h>

#include <memory>
#include <set>

#include "search/YoutubeApi.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

constexpr std::string_view kCsvHeader = "Channel Id,Channel Url,Channel Title";
// Channels past this count are left out without an error. The rest of the file is still read, so a
// broken line further down still rejects it as a whole.
constexpr std::size_t kMostChannels = 10000;

// Expat hands attributes over as name, value, name, value and a closing null, hence the steps of
// two. A missing attribute and an empty one both give an empty view; any other points into expat's
// memory and lasts only as long as the callback.
std::string_view Attribute(const XML_Char** attributes, std::string_view wanted) {
    for (int i = 0; attributes[i]; i += 2)
        if (wanted == attributes[i]) return attributes[i + 1];
    return {};
}

// Not HtmlEscape: an OPML attribute keeps its line breaks and tabs as
// character references, and drops the control bytes XML 1.0 forbids.
std::string XmlEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\t':
                out += "&#9;";
                break;
            // Without the cast, a signed char would make the bytes of a UTF-8 letter (0xC3 0xA9)
            // negative, and they would be dropped as control bytes.
            default:
                // Other control bytes are not allowed in XML 1.0 at all.
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

struct OpmlReader {
    XML_Parser parser = nullptr;
    ChannelFile file;
    std::set<std::pair<std::string, std::string>> seen;
    bool opml = false, refused = false;
    int depth = 0;

    // The key is source and channel together, so the same id under two sources is two channels.
    // For a repeated pair the first title stands.
    void Add(ChannelRef ref) {
        if (ref.channel.empty() || file.channels.size() >= kMostChannels) return;
        if (!seen.insert({ref.source, ref.channel}).second) return;
        file.channels.push_back(std::move(ref));
    }

    static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        auto& r = *static_cast<OpmlReader*>(self);
        // Only the root decides whether this is OPML. Under any other root the outlines are passed
        // over, and ReadOpml reports the root once the parse is done.
        if (++r.depth == 1) r.opml = std::string_view(name) == "opml";
        if (!r.opml || std::string_view(name) != "outline") return;
        std::string title(Attribute(attributes, "title"));
        if (title.empty()) title = Attribute(attributes, "text");
        const std::string_view source = Attribute(attributes, "pelorinSource");
        const std::string_view channel = Attribute(attributes, "pelorinChannel");
        if (!source.empty() && !channel.empty()) {
            // Its text stands in for a missing title; only the title counts.
            r.Add({std::string(source), std::string(channel),
                   std::string(Attribute(attributes, "title"))});
            return;
        }
        // An outline that only groups others has no feed address, so its id is empty and it is
        // skipped; those inside it get their own call, at whatever depth.
        const std::string id = ChannelIdOfFeed(Attribute(attributes, "xmlUrl"));
        if (!id.empty()) r.Add({std::string(kLiveSource), id, title});
    }
    static void OnEnd(void* self, const XML_Char*) { --static_cast<OpmlReader*>(self)->depth; }
    static void OnDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto& r = *static_cast<OpmlReader*>(self);
        // Set before the stop, since the stopped parse returns the same status as malformed XML
        // and ReadOpml tells the two apart by this flag.
        r.refused = true;
        XML_StopParser(r.parser, XML_FALSE);
    }
};

ChannelFile ReadOpml(std::string_view text) {
    OpmlReader reader;
    // The encoding named here overrides the one the document declares. The length cast further
    // down relies on the size check in ReadChannelText.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                        XML_ParserFree);
    reader.parser = parser.get();
    XML_SetUserData(reader.parser, &reader);
    XML_SetElementHandler(reader.parser, &OpmlReader::OnStart, &OpmlReader::OnEnd);
    XML_SetStartDoctypeDeclHandler(reader.parser, &OpmlReader::OnDoctype);
    if (XML_Parse(reader.parser, text.data(), static_cast<int>(text.size()), XML_TRUE) !=
        XML_STATUS_OK) {
        ChannelFile bad;
        bad.error = reader.refused
                        ? "the file declares a document type"
                        : std::string("not well-formed XML (line ") +
                              std::to_string(XML_GetCurrentLineNumber(reader.parser)) + ": " +
                              XML_ErrorString(XML_GetErrorCode(reader.parser)) + ")";
        return bad;
    }
    if (!reader.opml) return {{}, "not an OPML file (its root is no opml element)"};
    return std::move(reader.file);
}

// One CSV record from `at` on: fields split at commas outside quotes, "" in
// quotes for a quote.
std::vector<std::string> CsvRecord(std::string_view text, std::size_t& at) {
    // Starts with one empty field, so an empty line gives exactly one empty field, which ReadCsv
    // looks for. `a,"b ""c"", d"` gives two fields: a, and b "c", d. A line break inside quotes
    // belongs to the field; outside them it ends the record and a carriage return is dropped, so
    // CRLF files read the same.
    std::vector<std::string> fields(1);
    bool quoted = false;
    while (at < text.size()) {
        const char c = text[at++];
        if (quoted) {
            if (c == '"' && at < text.size() && text[at] == '"') {
                fields.back() += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

ChannelFile ReadCsv(std::string_view text) {
    ChannelFile file;
    std::size_t at = 0;
    const std::vector<std::string> header = CsvRecord(text, at);
    // Further columns after these three are allowed, here and in the records.
    if (header.size() < 3 || header[0] != "Channel Id" || header[1] != "Channel Url" ||
        header[2] != "Channel Title") {
        return {
            {},
            "not a subscriptions file (its first line is not \"" + std::string(kCsvHeader) + "\")"};
    }
    std::set<std::string> seen;
    int line = 1;
    while (at < text.size()) {
        ++line;
        const std::vector<std::string> fields = CsvRecord(text, at);
        // Must come before the field count check, or a blank line at the end would reject the
        // file.
        if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
        if (fields.size() < 3) return {{}, "line " + std::to_string(line) + " has no title field"};
        const std::string id(TrimAnyOf(fields[0], " \t"));
        if (id.empty()) return {{}, "line " + std::to_string(line) + " has no channel id"};
        // The id is compared after trimming, so " UC9" and "UC9" are one channel; the title is
        // kept as written.
        if (seen.insert(id).second && file.channels.size() < kMostChannels)
            file.channels.push_back({std::string(kLiveSource), id, fields[2]});
    }
    return file;
}

}  // namespace

std::string ChannelIdOfFeed(std::string_view address) {
    const std::size_t query = address.find('?');
    if (query == std::string_view::npos) return {};
    // For "a=1&channel_id=UC9" the first pass cuts at 3 and drops four characters; the second
    // finds the 11-character prefix and returns "UC9". The first channel_id wins.
    std::string_view rest = address.substr(query + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        if (pair.starts_with("channel_id=")) return std::string(pair.substr(11));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return {};
}

ChannelFile ReadChannelText(std::string_view text) {
    // The mark has to go first: with it in front, neither check on the opening characters below
    // would match.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {{}, "the file is too large"};
    // Only the choice of reader uses this trimmed start; the reader itself gets the whole text.
    const std::string_view start = TrimAnyOf(text.substr(0, 64), " \t\r\n");
    if (start.starts_with("<")) return ReadOpml(text);
    if (text.starts_with("Channel Id")) return ReadCsv(text);
    return {{}, "neither an OPML file nor a subscriptions CSV file"};
}

ChannelFile ReadChannelFile(const std::filesystem::path& file) {
    const auto text = ReadWholeFile(file);
    if (!text) return {{}, text.Error()};
    return ReadChannelText(*text);
}

std::string ChannelsOpml(const std::vector<ChannelRef>& channels) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<opml version=\"1.1\">\n<head><title>Pelorin</title></head>\n<body>\n"
        "<outline text=\"Subscriptions\" title=\"Subscriptions\">\n";
    for (const ChannelRef& c : channels) {
        // Tested after escaping, so a title made up only of dropped control bytes counts as
        // missing. The channel id then serves as the text, and no title attribute is written.
        const std::string title = XmlEscape(c.title);
        out += "<outline text=\"" + (title.empty() ? XmlEscape(c.channel) : title) + "\"";
        if (!title.empty()) out += " title=\"" + title + "\"";
        out += " type=\"rss\"";
        // The attribute names in both branches are the ones OnStart looks for; a change here needs
        // the same change there.
        if (c.source == kLiveSource) {
            out += " xmlUrl=\"https://www.youtube.com/feeds/videos.xml?channel_id=" +
                   XmlEscape(PercentEncodeComponent(c.channel)) + "\"";
        } else {
            out += " pelorinSource=\"" + XmlEscape(c.source) + "\" pelorinChannel=\"" +
                   XmlEscape(c.channel) + "\"";
        }
        out += "/>\n";
    }
    out += "</outline>\n</body>\n</opml>\n";
    return out;
}

}  // namespace pelorin
