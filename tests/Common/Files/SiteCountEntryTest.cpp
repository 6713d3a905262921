/*
 * Runs a table of count strings through FindSiteEntry and expects the byte offset where the site's
 * entry starts, or -1 when no entry has exactly that name.
 */
#include "Common/Files/SiteCountEntry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SiteCountEntryTest, OnlyAWholeSiteNameStartsItsEntry) {
    // The literals are split after 0xA7 because a hex escape takes in each hex digit that follows,
    // so the count's "1" would join it.
    const struct {
        const char* entries;
        const char* site;
        // In the third row "My Shop" (7 bytes), 0xA7, one digit and 0xAC put "Shop" at 10.
        int at;
    } rows[] = {
        {"Shop\xA7"
         "1\xAC",
         "Shop", 0},
        {"My Shop\xA7"
         "1\xAC",
         "Shop", -1},
        {"My Shop\xA7"
         "1\xAC"
         "Shop\xA7"
         "2\xAC",
         "Shop", 10},
        {"Shop\xA7"
         "2\xAC"
         "My Shop\xA7"
         "1\xAC",
         "My Shop", 7},
        // A name that only starts another's, and one that is only a count's text.
        {"Shop2\xA7"
         "1\xAC",
         "Shop", -1},
        {"A\xA7"
         "Shop\xA7"
         "1\xAC",
         "Shop", -1},
        {"Shop\xA7"
         "1\xAC",
         "shop", -1},
        {"", "Shop", -1},
        {"\xA7"
         "1\xAC",
         "", -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindSiteEntry(row.entries, row.site), row.at) << row.entries << " / " << row.site;
}

} // namespace
