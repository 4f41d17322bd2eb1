#include "library/PlayerAddress.h"

#include "settings/Codec.h"

namespace pelorin {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string PercentEncodeUtf8(std::string_view cp1254) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : codec::Utf8FromCp1254(cp1254)) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string PlayerAddress(std::string_view playerPageUrl, std::string_view id,
                          std::string_view source, std::string_view title) {
    return std::string(playerPageUrl) + "?ID=" + PercentEncodeUtf8(id) +
           "&SOURCE=" + PercentEncodeUtf8(source) + "&CAPTION=" + PercentEncodeUtf8(title);
}

}  // namespace pelorin
