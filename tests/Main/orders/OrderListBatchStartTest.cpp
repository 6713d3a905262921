/*
 * Runs the order list's batch start against a recorder and compares the sequence of steps with the
 * expected one. The flags travel through global variables: Set fills them, RunOrderListBatchStart
 * reads them and calls back into the steps object, which writes down each call as text. The run
 * can also change the globals, so they have to be set again before every run and reset after each
 * test.
 */
#include "Main/orders/OrderListBatchStart.h"

#include "Main/orders/WendleOrdersDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every step as a line; the log lines start with "log: ".
class kBsSteps : public IOrderListBatchSteps {
public:
    // matching is the number of orders that the filter is taken to find.
    explicit kBsSteps(long matching) : m_matching(matching) {}
    void Log(const CString& line) override { calls.push_back("log: " + std::string(line.GetString())); }
    void TickAllOrders() override {
        m_ticked = m_matching;
        calls.push_back("tick all");
    }
    // Stays 0 until TickAllOrders has run, so asking for the count too early would show up as "0
    // orders to process".
    long TickedCount() override { return m_ticked; }
    // The three flags become digits in parameter order, so "export 111" means that all three were
    // true.
    void ExportTickedOrders(bool batch, bool batchExport, bool batchExportOption) override {
        calls.push_back("export " + std::to_string(batch) + std::to_string(batchExport) +
                        std::to_string(batchExportOption));
    }
    // "Thanks" appears at index 0 and index 2, which tells a search that keeps the last match from
    // one that stops at the first.
    std::vector<CString> EmailTemplateNames() override { return {"Thanks", "Shipped", "Thanks"}; }
    void SetEmailTemplate(long index) override { calls.push_back("template " + std::to_string(index)); }
    void EmailTickedOrders() override { calls.push_back("email"); }
    void PrintInvoices() override { calls.push_back("invoices"); }
    void ShipOrders() override { calls.push_back("ship"); }
    void EndWindow(int result) override { calls.push_back("end " + std::to_string(result)); }

    std::vector<std::string> calls;

private:
    long m_matching;
    long m_ticked = 0;
};

// The cases fill this by position, so the order of the members is part of every row; a new member
// in the middle would shift the values. An empty {} leaves every step off.
struct kBsFlags {
    bool exportOrders = false, exportOption = false, email = false, printInvoices = false, ship = false,
         emailWhenNone = false, exit = false;
    const char* emailTemplate = "";
};

class OrderListBatchStartTest : public ::testing::Test {
protected:
    // Set turns g_bBatchCommand on, so it is cleared after that call. The globals outlive the test
    // and would otherwise put later tests in batch mode.
    void TearDown() override {
        Set(kBsFlags());
        g_bBatchCommand = false;
    }
    // Writes every flag, also the false ones, so nothing is carried over from the row before.
    static void Set(const kBsFlags& flags) {
        g_bBatchCommand = true;
        g_bBatchExport = flags.exportOrders;
        g_bBatchExportOption = flags.exportOption;
        g_bBatchEmail = flags.email;
        g_sBatchEmailTemplate = flags.emailTemplate;
        g_bBatchPrintInvoices = flags.printInvoices;
        g_bBatchShip = flags.ship;
        g_bBatchEmailWhenNoOrders = flags.emailWhenNone;
        g_bBatchExit = flags.exit;
    }
};

TEST_F(OrderListBatchStartTest, RunsTheStepsTheFlagsAskForInOrder) {
    using Calls = std::vector<std::string>;
    const Calls start2 = {"log: Selecting all orders from given filter", "tick all",
                          "log: 2 orders to process"};
    const Calls start0 = {"log: Selecting all orders from given filter", "tick all",
                          "log: 0 orders to process"};
    // Takes the first list by value, so start2 and start0 stay unchanged for the other rows.
    auto join = [](Calls first, const Calls& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    // An empty template name causes no template call, while an unknown name selects index 0. With
    // no orders, the run skips to the exit unless mail is wanted for that case.
    const struct {
        const char* what;
        long matching;
        kBsFlags flags;
        Calls calls;
    } cases[] = {
        {"everything",
         2,
         {true, true, true, true, true, false, true, "Shipped"},
         join(start2, {"log: Exporting Orders", "export 111", "template 1", "log: Sending Emails", "email",
                       "log: Printing Invoices", "invoices", "log: Shipping orders", "ship", "log: Exiting",
                       "end 0"})},
        {"nothing matches: straight to the exit",
         0,
         {true, false, true, true, true, false, true, ""},
         join(start0, {"log: No orders found to process", "log: Exiting", "end 0"})},
        {"nothing matches, mail when none: the mail goes",
         0,
         {false, false, true, false, false, true, false, ""},
         join(start0, {"log: Sending Emails", "email"})},
        {"orders match, mail only when none",
         2,
         {false, false, true, false, true, true, false, ""},
         join(start2, {"log: Email will not be sent as there are orders", "log: Shipping orders", "ship"})},
        {"a template no one has leaves template 0",
         2,
         {false, false, true, false, false, false, false, "Nope"},
         join(start2, {"template 0", "log: Sending Emails", "email"})},
        {"the last template of the name wins",
         2,
         {false, false, true, false, false, false, false, "Thanks"},
         join(start2, {"template 2", "log: Sending Emails", "email"})},
        {"no flags", 2, {}, start2},
    };
    for (const auto& row : cases) {
        Set(row.flags);
        kBsSteps steps(row.matching);
        RunOrderListBatchStart(steps);
        EXPECT_EQ(steps.calls, row.calls) << row.what;
    }
}

// The run clears both mail flags in the globals, not just its own decision, so code that reads
// them afterwards sees no mail pending.
TEST_F(OrderListBatchStartTest, MailOnlyForNoOrdersIsDroppedWhenOrdersMatch) {
    Set({false, false, true, false, false, true, false, ""});
    kBsSteps steps(1);
    RunOrderListBatchStart(steps);
    EXPECT_FALSE(g_bBatchEmailWhenNoOrders);
    EXPECT_FALSE(g_bBatchEmail);
}

} // namespace
