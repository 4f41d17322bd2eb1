#pragma once
// How the demo's APIs write their JSON answers.
#include <httplib.h>

#include <nlohmann/json.hpp>

namespace pelorin::demo {

inline constexpr char kJsonType[] = "application/json; charset=UTF-8";

// Text that is not valid UTF-8 (from a catalogue file, or a parameter an
// error quotes) comes out as U+FFFD instead of failing the whole answer.
template <class Json>
void SetJson(httplib::Response& res, const Json& json) {
    res.set_content(json.dump(-1, ' ', false, Json::error_handler_t::replace), kJsonType);
}

}  // namespace pelorin::demo
