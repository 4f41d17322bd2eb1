/*
 * Asks NetworkReason for the text of several libcurl error codes, each once with language code TR
 * and once with ENG, and compares the answers with the wording expected from the settings file.
 */
#include "settings/NetworkReason.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "settings/Codec.h"

namespace pelorin {
namespace {

using codec::T;

// The usual reasons in both languages of the shipped settings file; any
// other in libcurl's words.
TEST(NetworkReason, TheUsualReasonsInTheInterfacesLanguage) {
    // Opened in the source tree and not in a temporary folder, so that a changed wording in that
    // file shows up here.
    const IniFile ini(PELORIN_SOURCE_DIR "/app/data/pelorin.Ini");
    const struct {
        CURLcode code;
        std::string turkish, english;
    } cases[] = {
        {CURLE_COULDNT_CONNECT, T("bağlantı reddedildi"), "connection refused"},
        {CURLE_COULDNT_RESOLVE_HOST, T("sunucunun adı bulunamadı"),
         "the host name cannot be resolved"},
        {CURLE_OPERATION_TIMEDOUT, T("süre sınırı içinde yanıt gelmedi"),
         "no answer within the time limit"},
        {CURLE_RECV_ERROR, T("bağlantı koptu"), "the connection was reset"},
        {CURLE_PEER_FAILED_VERIFICATION, T("sunucunun sertifikasında sorun var"),
         "the server's certificate has a problem"},
        {CURLE_TOO_MANY_REDIRECTS, curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS),
         curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)},
    };
    // Both expectations serve the whole table, so the trace adds the numeric code that tells which
    // row failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(NetworkReason(ini, "TR", c.code), c.turkish);
        EXPECT_EQ(NetworkReason(ini, "ENG", c.code), c.english);
    }
}

}  // namespace
}  // namespace pelorin
