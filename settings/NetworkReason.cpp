/*
 * Turns a libcurl result code into words for the user: NetworkReasonKey groups related codes under
 * one text key, and NetworkReason looks that key up in the interface language.
 */
#include "settings/NetworkReason.h"

#include <curl/curl.h>

#include "settings/Language.h"

namespace pelorin {

std::string_view NetworkReasonKey(int curlCode) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_COULDNT_CONNECT:
            return "netrefused";
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "netunresolved";
        case CURLE_OPERATION_TIMEDOUT:
            return "nettimeout";
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return "netreset";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return "netcert";
        default:
            return {};
    }
}

std::string NetworkReason(const IniFile& ini, std::string_view langCode, int curlCode) {
    const std::string_view key = NetworkReasonKey(curlCode);
    // An empty key marks a code with no text of its own; libcurl's message is then used, whatever
    // the interface language.
    if (key.empty()) return curl_easy_strerror(static_cast<CURLcode>(curlCode));
    return PeekLangText(ini, langCode, key);
}

}  // namespace pelorin
