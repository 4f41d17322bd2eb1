#include "search/ApiLimits.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "settings/text/Codec.h"

namespace pelorin {

namespace {

using Json = nlohmann::json;

// Builds the parsed answer from the parser's events with only the members
// named and the first ApiLimits::kArrayItems elements of each array; the
// rest is read past and never stored.
class KeptParts {
  public:
    explicit KeptParts(std::initializer_list<std::string_view> names) : names_(names) {}

    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(Json::number_integer_t value) { return Add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Add(value); }
    bool string(Json::string_t& value) { return Add(std::move(value)); }
    bool binary(Json::binary_t&) { return Add(nullptr); }  // not in JSON text
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool key(Json::string_t& name) {
        keepKey_ = std::find(names_.begin(), names_.end(), name) != names_.end();
        if (keepKey_) key_ = std::move(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    Json& Root() { return root_; }

  private:
    // An open array or object; `kept` is null for one that is read past.
    struct Level {
        Json* kept;
        std::size_t items = 0;
    };

    // Where a new value goes; null when it is not kept. A kept container's
    // place stays put while it is open: nothing is added to its parent
    // meanwhile, and an object's members never move.
    Json* Place(Json&& value) {
        if (open_.empty()) return &(root_ = std::move(value));
        Level& parent = open_.back();
        if (!parent.kept) return nullptr;
        if (parent.kept->is_array()) {
            if (++parent.items > ApiLimits::kArrayItems) return nullptr;
            parent.kept->push_back(std::move(value));
            return &parent.kept->back();
        }
        if (!keepKey_) return nullptr;
        return &((*parent.kept)[key_] = std::move(value));
    }
    template <typename Value>
    bool Add(Value&& value) {
        Place(Json(std::forward<Value>(value)));
        return true;
    }
    bool Open(Json&& empty) {
        open_.push_back({Place(std::move(empty))});
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    std::initializer_list<std::string_view> names_;
    Json root_;
    std::vector<Level> open_;
    std::string key_;
    bool keepKey_ = false;
};

}  // namespace

nlohmann::json ParseApiJson(std::string_view text, std::initializer_list<std::string_view> names) {
    if (!JsonDepthWithin(text, ApiLimits::kJsonDepth)) return Json::value_t::discarded;
    KeptParts parts(names);
    if (!Json::sax_parse(text.begin(), text.end(), &parts)) return Json::value_t::discarded;
    return std::move(parts.Root());
}

bool JsonDepthWithin(std::string_view json, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

std::string FirstCodePoints(std::string_view utf8, std::size_t limit) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < utf8.size() && count < limit; ++count) {
        at += std::max<std::size_t>(1, codec::ReadUtf8(utf8, at).length);
    }
    return std::string(utf8.substr(0, at));
}

bool AddPageId(std::vector<std::string>& ids, std::string_view id) {
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.emplace_back(id);
    return ids.size() < ApiLimits::kIdsPerPage;
}

}  // namespace pelorin
