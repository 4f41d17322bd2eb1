// The check that turns a remote text into an address, on arbitrary texts.
// What it gives is empty or the text's own first line, trimmed: an http or
// https address within the limit, without control bytes, that the check
// gives back unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "settings/net/RemoteAddress.h"
#include "settings/text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelorin;
    using fuzz::Require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string address = RemoteAddress(text);
    if (address.empty()) return 0;
    Require(address.size() <= kRemoteAddressLimit);
    Require(StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://"));
    Require(std::none_of(address.begin(), address.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }));
    Require(address.front() != ' ' && address.back() != ' ');
    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    Require(firstLine.find(address) != std::string_view::npos);
    Require(RemoteAddress(address) == address);
    return 0;
}
