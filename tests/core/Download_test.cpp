/*
 * Checks that DownloadToken returns everything after the first "&t=", later parameters included;
 * "?t=" does not count as a match, and "ab" is too short to have a third character, so it gives
 * "".
 */
#include "library/download/Download.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

TEST(DownloadToken, RunsFromTheFirstAmpTEqualsToTheEnd) {
    const struct {
        const char* location;
        const char* token;
    } cases[] = {
        {"http://yt/watch?v=ID&t=ABC", "ABC"},
        {"http://yt/watch?v=ID&t=ABC&fmt=18", "ABC&fmt=18"},
        {"http://yt/w?t=no&x=1&t=T1&t=T2", "T1&t=T2"},
        {"http://yt/watch?v=ID", "tp://yt/watch?v=ID"},  // no "&t=": from the third character
        {"ab", ""},
        {"&t=", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadToken(c.location), c.token) << c.location;
}

}  // namespace
}  // namespace pelorin
