#include "Main/import/FileImportSteps.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Rows "order id,order number,item" of a rewritten order file, and the orders it must refuse for
// rows that come back in a later group, by order id. Only keys that come back are remembered, so
// the rows of each case stand in the order that decides. forNul: the refused orders whose reason is
// a NUL in a field; the others' is the rows apart. An order is refused once, for what its rows meet
// first.
struct RefusalCase {
    const char* name;
    std::vector<std::string> rows;
    bool byOrderNumber;
    std::vector<std::string> refused;
    std::vector<std::string> forNul = {};
};

const RefusalCase kRefusalCases[] = {
    {"each order together", {"1,A,x", "1,A,y", "2,B,x", "3,C,x"}, false, {}},
    {"an order back with a new row", {"1,A,x", "2,B,x", "1,A,y", "3,C,x"}, false, {"1"}},
    {"an order back with rows already seen", {"1,A,x", "2,B,x", "1,A,x", "3,C,x"}, false, {}},
    {"a third group with a new row", {"1,A,x", "2,B,x", "1,A,x", "3,C,x", "1,A,z"}, false, {"1"}},
    {"two orders each back", {"1,A,x", "2,B,x", "1,A,y", "2,B,y"}, false, {"1", "2"}},
    // Stored under the order number: another id with the same number is the same order.
    {"another id under a stored number", {"1,A,x", "2,B,x", "3,A,y"}, true, {"3"}},
    // A row is compared whole, its id too.
    {"another id under a stored number, same item", {"1,A,x", "2,B,x", "3,A,x"}, true, {"3"}},
    {"ids back under different numbers", {"1,A,x", "2,B,x", "3,C,y"}, true, {}},
    {"a NUL in an order kept together", {"1,A,x", "2,B,x\0y"s, "3,C,x"}, false, {"2"}, {"2"}},
    {"a NUL in the group that comes back", {"1,A,x", "2,B,x", "1,A,y\0"s}, false, {"1"}, {"1"}},
    {"a NUL after the order came back", {"1,A,x", "2,B,x", "1,A,y", "1,A,z\0"s}, false, {"1"}},
    {"a NUL before the order comes back", {"1,A,\0"s, "2,B,x", "1,A,y"}, false, {"1"}, {"1"}},
};

TEST(FileImportStepsRefusals, OrdersWhoseRowsComeBackInALaterGroupAreRefused) {
    vqtest::TempFolder folder;
    for (const RefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder / "orders.csv";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << "Order ID,Order number,Item\r\n";
            for (const std::string& row : c.rows)
                out << row << "\r\n";
        }
        const std::map<CString, CString> refused =
            FindOrdersToRefuse(file.c_str(), ',', "Order ID", true, c.byOrderNumber ? "Order number" : "");
        std::vector<std::string> keys;
        for (const auto& [key, reason] : refused) {
            keys.push_back(key.GetString());
            const bool nul = std::find(c.forNul.begin(), c.forNul.end(), keys.back()) != c.forNul.end();
            EXPECT_GE(reason.Find(nul ? "NUL character" : "not together"), 0) << reason.GetString();
        }
        EXPECT_EQ(keys, c.refused);
    }
}

} // namespace
