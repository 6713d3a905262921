/*
 * Checks how OrderIdParts cuts a comma-separated list of order ids into parts of at most perPart
 * ids.
 */
#include "Common/Orders/OrderIdParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the parts into std::string, so that EXPECT_EQ can compare them with the vectors in the
// table.
std::vector<std::string> OrderIdPartTexts(const std::vector<CString>& parts) {
    std::vector<std::string> texts;
    for (const CString& part : parts)
        texts.emplace_back(part.GetString());
    return texts;
}

TEST(OrderIdParts, SplitsAListIntoSortedPartsOfEachOrderOnce) {
    struct Row {
        const char* ids;
        size_t perPart;
        std::vector<std::string> parts;
    };
    // The order is by value, so 4 comes before 12. With 2 ids a part, 7,3,5,1,9 becomes 1,3,5,7,9
    // and is cut after 3 and 7.
    const std::vector<Row> rows = {
        {"7,3,5,1,9", 2, {"1,3", "5,7", "9"}},
        {"1,2,3,4", 4, {"1,2,3,4"}},
        {"1,2,3,4,5", 4, {"1,2,3,4", "5"}},
        {" 12 , 4,12,4 ", 500, {"4,12"}},
        {"-3,10,-20", 2, {"-20,-3", "10"}},
        {"42", 1, {"42"}},
        // Not a list of whole numbers: no parts, the caller reads the list as it was given.
        {"", 500, {}},
        {"1,,2", 500, {}},
        {"1,2,", 500, {}},
        {"1,a", 500, {}},
        {"1.5,2", 500, {}},
        {"99999999999999999999", 500, {}},
        {"1,2", 0, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OrderIdPartTexts(OrderIdParts(row.ids, row.perPart)), row.parts)
            << row.ids << " / " << row.perPart;
}

} // namespace
