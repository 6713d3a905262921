// Component list texts as the stock code reads them and the product window writes them.
#include "Main/catalog/ComponentList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ComponentListTest, ReadsTheBracketedValuesByTheirLeadingNumbers) {
    // A number is read from the start of the bracketed text: "2 boxes" gives 2 and "x" gives 0.
    // Zero and negative values are kept at this stage, an unclosed bracket is dropped, and reading
    // stops after ten values.
    const struct {
        const char* text;
        std::vector<long> values;
    } cases[] = {
        {"", {}},
        {"[12][40]", {12, 40}},
        {"abc[7]x[9]", {7, 9}},
        {"[7][9", {7}},
        {"[2 boxes][x][-3]", {2, 0, -3}},
        {"[1][2][3][4][5][6][7][8][9][10][11]", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"no brackets", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadComponentList(c.text), c.values) << c.text;
}

TEST(ComponentListTest, TypedQuantitiesBelowOneOrWithoutANumberBecomeOne) {
    const struct {
        const char* typed;
        long quantity;
    } cases[] = {{"3", 3}, {"0", 1}, {"-3", 1}, {"x", 1}, {"", 1}, {"2 boxes", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ComponentQuantity(c.typed), c.quantity) << c.typed;
}

TEST(ComponentListTest, ListsAreWrittenBackPairedWithEveryQuantityAtLeastOne) {
    // Ids and quantities are paired by position before anything is dropped. In "[5][0][7]" with
    // "[0][4][-3]" the id 0 goes together with its 4, so 7 still meets -3; the quantities 0 and -3
    // are then raised to 1.
    const struct {
        const char* ids;
        const char* quantities;
        const char* idsWritten;
        const char* quantitiesWritten;
    } cases[] = {
        {"", "", "", ""},
        // A missing quantity is written as 1, so both lists keep the same length.
        {"[5][7]", "[2]", "[5][7]", "[2][1]"},
        {"[5][0][7]", "[0][4][-3]", "[5][7]", "[1][1]"},
        {"abc[7]x[9]", "[3][x]", "[7][9]", "[3][1]"},
        {"[1][2][3][4][5][6][7][8][9][10][11]", "[2][2][2][2][2][2][2][2][2][2][2]",
         "[1][2][3][4][5][6][7][8][9][10]", "[2][2][2][2][2][2][2][2][2][2]"},
    };
    for (const auto& c : cases) {
        CString ids, quantities;
        WriteComponents(ReadComponents(c.ids, c.quantities), ids, quantities);
        EXPECT_EQ(std::string(ids), c.idsWritten) << c.ids;
        EXPECT_EQ(std::string(quantities), c.quantitiesWritten) << c.ids;
    }
}

TEST(ComponentListTest, TheWriterKeepsTenComponentsAndDropsEmptyRows) {
    std::vector<ProductComponent> components;
    // Of 13 rows the fourth has no id and the second no quantity. The empty row takes up none of
    // the ten places, so the ids written run to 11 and not to 10, while id 2 stays with quantity
    // 1.
    for (long id = 1; id <= 13; ++id)
        components.push_back({id == 4 ? 0 : id, id == 2 ? 0 : 3});
    CString ids, quantities;
    WriteComponents(components, ids, quantities);
    EXPECT_EQ(std::string(ids), "[1][2][3][5][6][7][8][9][10][11]");
    EXPECT_EQ(std::string(quantities), "[3][1][3][3][3][3][3][3][3][3]");
}

} // namespace
