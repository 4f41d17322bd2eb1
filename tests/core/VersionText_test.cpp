/*
 * Holds a table of texts against the fixed version 2.0, and pins which first lines IsNewerVersion
 * takes as a higher dotted number.
 */
#include "settings/VersionText.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

// Groups compare as numbers, so 10.0 is above 2.0, and absent groups count as zero, so neither 2
// nor 2.0.0 is newer.
TEST(VersionTextTest, OnlyAHigherVersionNumberOnTheFirstLineCounts) {
    struct Case {
        const char* text;
        bool newer;
    } cases[] = {
        {"2.1", true},
        {"2.1\r\nRelease notes follow\r\n", true},
        {" 3 \n", true},
        {"2.0.1", true},
        {"10.0", true},
        {"2.10", true},
        {"2.0", false},
        {"2", false},
        {"2.0.0", false},
        {"1.9.9", false},
        {"0.9", false},
        {"", false},
        {"\r\n2.1", false},
        {"v2.1", false},
        {"2.1b", false},
        {"2..1", false},
        {"2.1.", false},
        {".2", false},
        {"2,1", false},
        {"3 beta", false},
        {"<html><body>Not found</body></html>", false},
        {"Welcome to the hotel network", false},
        {"99999999999.0", false},  // no group of more than 9 digits
    };
    for (const Case& c : cases) EXPECT_EQ(IsNewerVersion(c.text, "2.0"), c.newer) << c.text;
    // The version compared against must parse too: with an unreadable one even 3.0 is not newer.
    EXPECT_FALSE(IsNewerVersion("3.0", "not a version"));
}

}  // namespace
}  // namespace pelorin
