#pragma once
// The demo videos: read from a tab-separated UTF-8 file with a header line
// (id, title, duration, views, tags, description) and searched by words.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::demo {

struct Video {
    std::size_t index = 0;  // place in the catalogue, the base of the other sites' numbers
    std::string id;         // 11 characters of [A-Za-z0-9_-]
    std::string title;
    std::string duration;  // m:ss
    std::int64_t views = 0;
    std::vector<std::string> tags;
    std::string description;
};

class Catalog {
  public:
    // Nullopt with a reason in *error when a line is malformed.
    static std::optional<Catalog> Parse(std::string_view tsv, std::string* error);
    static std::optional<Catalog> Load(const std::string& path, std::string* error);
    static Catalog Embedded();

    const std::vector<Video>& Videos() const { return videos_; }
    // Videos holding every blank-separated word of the UTF-8 query in their
    // title, description or tags, ignoring case by Turkish rules; catalogue
    // order. An empty query finds nothing.
    std::vector<const Video*> Search(std::string_view utf8Query) const;
    const Video* FindById(std::string_view id) const;

  private:
    std::vector<Video> videos_;
    std::vector<std::u32string> folded_;  // title, description and tags per video
};

// The seconds of an "m:ss" duration; 0 when it has no colon.
int DurationSeconds(std::string_view duration);

// Splits on blanks (space, tab, CR, LF).
std::vector<std::string> QueryWords(std::string_view utf8Query);

}  // namespace pelorin::demo
