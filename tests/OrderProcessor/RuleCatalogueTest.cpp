/*
 * Writes small rule and action catalogues as ini text into the sandbox's program folder, loads
 * them with CRuleCatalogue and checks the two lists that come out. A test has to write the text
 * before it calls Load, since Load is what reads the file. The log list from the sandbox, box,
 * shows whether loading reported anything.
 */
#include "OrderProcessor/RuleCatalogue.h"

#include "LogListSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The title goes in unquoted with its trailing space, which the loaded name is expected to keep.
std::string Section(const std::string& name, int id, const std::string& title, const std::string& sql,
                    int type) {
    return "[" + name + "]\r\nID=" + std::to_string(id) + "\r\nName=" + title + "\r\nSQL=" + sql +
           "\r\nType=" + std::to_string(type) + "\r\n";
}

class RuleCatalogueTest : public LogListSandboxTest {
protected:
    void WriteCatalogue(const std::string& text) {
        vqtest::WriteWholeFile(ProgramFolder() + "/VQ_OrderStatus.ini", text);
    }
};

// Rule4 has no ID, so reading stops there: Rule5 is complete but is not reached, and the count is
// 3. The action list is numbered separately and is still read in full.
TEST_F(RuleCatalogueTest, EachListEndsAtItsFirstSectionWithoutAnID) {
    WriteCatalogue(Section("Rule1", 10, "Colour is ", "[nColour] = %s", 1) +
                   Section("Rule2", 20, "Order ID is ", "[TOrder].[sOrderID] = '%s'", 2) +
                   Section("Rule3", 30, "All orders", "1 = 1", 3) + "[Rule4]\r\nName=No ID\r\nSQL=x\r\n" +
                   Section("Rule5", 50, "After the gap", "y", 2) +
                   // Actions start again at 1, their IDs free; a section without Type reads 0.
                   "[Action1]\r\nID=7\r\nName=Mark shipped\r\nSQL=[nState] = 2\r\n" +
                   Section("Action2", 8, "Set colour to ", "[nColour] = %s", 1));
    CRuleCatalogue catalogue;
    catalogue.Load();
    ASSERT_EQ(catalogue.GetRuleCount(), 3);
    EXPECT_EQ(catalogue.Rules()[1], (CatalogueEntry{20, "Order ID is ", "[TOrder].[sOrderID] = '%s'", 2}));
    EXPECT_EQ(catalogue.Rules()[2].Type, 3);
    ASSERT_EQ(catalogue.GetActionCount(), 2);
    EXPECT_EQ(catalogue.Actions()[0], (CatalogueEntry{7, "Mark shipped", "[nState] = 2", 0}));
    EXPECT_EQ(catalogue.Actions()[1].Name, "Set colour to ");
    EXPECT_EQ(box.GetCount(), 0);
}

TEST_F(RuleCatalogueTest, PositionsThatNameNoEntryGiveNone) {
    WriteCatalogue(Section("Rule1", 1, "A", "a", 2) + Section("Rule2", 2, "B", "b", 2) +
                   Section("Action1", 1, "C", "c", 2));
    CRuleCatalogue catalogue;
    catalogue.Load();
    // Positions count from 0, so position 0 is Rule1. A null name means that no entry is expected.
    struct Case {
        int position;
        const char* rule;
        const char* action;
    };
    // Position 1 tells the lists apart: there are two rules but one action, so it gives B and then
    // null.
    for (const Case& c :
         {Case{0, "A", "C"}, Case{1, "B", nullptr}, Case{2, nullptr, nullptr}, Case{-1, nullptr, nullptr},
          Case{499, nullptr, nullptr}, Case{99999, nullptr, nullptr}}) {
        SCOPED_TRACE(c.position);
        const CatalogueEntry* rule = catalogue.Rule(c.position);
        const CatalogueEntry* action = catalogue.Action(c.position);
        ASSERT_EQ(rule != nullptr, c.rule != nullptr);
        ASSERT_EQ(action != nullptr, c.action != nullptr);
        if (rule) {
            EXPECT_EQ(rule->Name, c.rule);
        }
        if (action) {
            EXPECT_EQ(action->Name, c.action);
        }
    }
}

TEST_F(RuleCatalogueTest, AMissingFileGivesEmptyLists) {
    CRuleCatalogue catalogue;
    catalogue.Load();
    EXPECT_EQ(catalogue.GetRuleCount(), 0);
    EXPECT_EQ(catalogue.GetActionCount(), 0);
    EXPECT_EQ(catalogue.Rule(0), nullptr);
}

// There are 501 rules but exactly 500 actions, so the single log line shows that a list just at
// the limit is not reported.
TEST_F(RuleCatalogueTest, NoMoreThanFiveHundredEntriesAreReadAndTheRestIsLogged) {
    std::string text;
    for (int n = 1; n <= 501; ++n)
        text += Section("Rule" + std::to_string(n), n, "Rule " + std::to_string(n), "x", 2);
    for (int n = 1; n <= 500; ++n)
        text += Section("Action" + std::to_string(n), n, "Action " + std::to_string(n), "y", 2);
    WriteCatalogue(text);
    CRuleCatalogue catalogue;
    catalogue.Load();
    // Stops the test on a short list, because the next line dereferences the entry at position
    // 499.
    ASSERT_EQ(catalogue.GetRuleCount(), 500);
    EXPECT_EQ(catalogue.Rule(499)->Name, "Rule 500");
    EXPECT_EQ(catalogue.GetActionCount(), 500);
    ASSERT_EQ(box.GetCount(), 1);
    EXPECT_NE(
        box.GetText(0).Find("VQ_OrderStatus.ini holds more than 500 rules: only the first 500 are read"), -1)
        << box.GetText(0).GetString();
}

} // namespace
