#include "library/PlayerAddress.h"

#include "settings/Codec.h"
#include "settings/Text.h"

namespace pelorin {
std::string PercentEncodeUtf8(std::string_view cp1254) {
    return PercentEncodeComponent(codec::Utf8FromCp1254(cp1254));
}

std::string PlayerAddress(std::string_view playerPageUrl, std::string_view id,
                          std::string_view source, std::string_view title) {
    return std::string(playerPageUrl) + "?ID=" + PercentEncodeUtf8(id) +
           "&SOURCE=" + PercentEncodeUtf8(source) + "&CAPTION=" + PercentEncodeUtf8(title);
}

std::string LivePlayerAddress(std::string_view embed, std::string_view id) {
    return std::string(embed) + PercentEncodeUtf8(id) + "?autoplay=1";
}

}  // namespace pelorin
