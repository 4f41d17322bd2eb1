/*
 * Turns tab-separated text into videos and answers lookups over them. Parse cuts the text into
 * lines, has ParseLine check each one and stores the video beside a folded copy of its text. Load
 * and Embedded only supply the text, so the same checks apply to both sources. videos_ and folded_
 * run in parallel: entry i of both belongs to the same video, and Search depends on that.
 */
#include "demo/Catalog.h"

#include <charconv>

#include "demo/EmbeddedCatalog.h"
#include "demo/Text.h"

namespace pelorin::demo {
namespace {

// Empty parts are kept, which ParseLine needs to count fields: "a,,b" gives three parts and an
// empty text gives one. When no separator is left, end is npos and substr clips the length to the
// rest.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool ValidId(std::string_view id) {
    if (id.size() != 11) return false;
    for (char c : id) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum && c != '-' && c != '_') return false;
    }
    return true;
}

// The result pages cut fields at "<" and at "\">", so no text may hold them.
bool SafeText(std::string_view text) {
    return text.find('<') == std::string_view::npos && text.find("\">") == std::string_view::npos;
}

std::optional<Video> ParseLine(std::string_view line, std::string* error) {
    const auto fields = Split(line, '\t');
    if (fields.size() != 6) return *error = "expected 6 tab-separated fields", std::nullopt;
    Video v;
    v.id = fields[0];
    v.title = fields[1];
    v.duration = fields[2];
    const auto& views = fields[3];
    // from_chars stops at the first character that is no digit, so the end check is what refuses
    // "12x". It reads a minus sign too, hence the test for negative counts.
    auto [end, ec] = std::from_chars(views.data(), views.data() + views.size(), v.views);
    if (ec != std::errc() || end != views.data() + views.size() || v.views < 0 ||
        v.views > 2147483647)
        return *error = "bad view count", std::nullopt;
    for (auto& tag : Split(fields[4], ',')) {
        if (!tag.empty()) v.tags.push_back(tag);
    }
    v.description = fields[5];
    if (!ValidId(v.id)) return *error = "bad id", std::nullopt;
    if (!SafeText(v.title) || !SafeText(fields[4]) || !SafeText(v.description))
        return *error = "text holds '<' or '\">'", std::nullopt;
    return v;
}

// The newlines keep a match inside one field: title "ab" and tag "cd" do not match "bc", because
// QueryWords yields no word with a newline in it.
std::u32string Haystack(const Video& v) {
    std::string text = v.title + '\n' + v.description;
    for (const auto& tag : v.tags) text += '\n' + tag;
    return FoldTurkish(CodePoints(text));
}

}  // namespace

std::optional<Catalog> Catalog::Parse(std::string_view tsv, std::string* error) {
    Catalog catalog;
    std::string reason;
    const auto lines = Split(tsv, '\n');
    for (std::size_t n = 1; n < lines.size(); ++n) {  // line 0 is the header
        std::string_view line = lines[n];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        auto video = ParseLine(line, &reason);
        if (!video) {
            // n counts the header and blank lines too, so n + 1 is the line number an editor
            // shows.
            if (error) *error = "line " + std::to_string(n + 1) + ": " + reason;
            return std::nullopt;
        }
        // Set before the push, so it equals the video's position in videos_. Haystack must read
        // the video before the move below takes its strings.
        video->index = catalog.videos_.size();
        catalog.folded_.push_back(Haystack(*video));
        catalog.videos_.push_back(std::move(*video));
    }
    return catalog;
}

std::optional<Catalog> Catalog::Load(const std::string& path, std::string* error) {
    const Result<std::string> text = ReadWholeFile(path);
    if (!text) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return Parse(*text, error);
}

Catalog Catalog::Embedded() {
    // The embedded file is checked by the tests; an empty catalogue is the
    // fallback should it ever be malformed.
    return Parse(EmbeddedCatalogText(), nullptr).value_or(Catalog());
}

std::vector<const Video*> Catalog::Search(std::string_view utf8Query) const {
    std::vector<std::u32string> words;
    for (const auto& word : QueryWords(utf8Query)) words.push_back(FoldTurkish(CodePoints(word)));
    std::vector<const Video*> found;
    // Without this return, all would stay true for every video and a blank query would match the
    // whole catalogue.
    if (words.empty()) return found;
    for (std::size_t i = 0; i < videos_.size(); ++i) {
        bool all = true;
        for (const auto& word : words) all = all && folded_[i].find(word) != std::u32string::npos;
        if (all) found.push_back(&videos_[i]);
    }
    return found;
}

const Video* Catalog::FindById(std::string_view id) const {
    for (const auto& v : videos_) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

// "3:25" gives 3 * 60 + 25 = 205. A part for which WholeNumber has no value counts as 0.
int DurationSeconds(std::string_view duration) {
    const auto colon = duration.find(':');
    if (colon == std::string_view::npos) return 0;
    const int minutes = WholeNumber(duration.substr(0, colon)).value_or(0);
    return minutes * 60 + WholeNumber(duration.substr(colon + 1)).value_or(0);
}

std::vector<std::string> QueryWords(std::string_view utf8Query) {
    std::vector<std::string> words;
    std::string word;
    // Cutting byte by byte works for UTF-8, as the bytes of a multi-byte character are 0x80 or
    // above and cannot equal a blank.
    for (char c : utf8Query) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace pelorin::demo
