// A Seller Central report without order values (the unshipped-orders report): imported from the
// import window only when the user says so, the answer kept; the scheduler, with nobody to ask,
// takes the kept answer. Offscreen over a real site database with the real channel importer.
#include "Main/Ui/import/ImportWindowFixture.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/channels/InstallChannels.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/ImportRequest.h"
#include "Main/import/OrderImporters.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Imports a one-order, tab-separated report with no price columns along two routes and checks
// whether the order reaches TOrder. SetUp installs the channel importers, saves an import type for
// the window route and sets a modal hook that records each question and answers it from answerYes.
// The window route asks and stores the reply in the registry; the scheduler route reads that
// stored value instead. Both tests lift g_bSuppressAssistantMessages, since with it set a missing
// question would prove nothing.
constexpr const char* kUnshippedReport =
    "order-id\torder-item-id\tpurchase-date\tpayments-date\tbuyer-email\tbuyer-name\tsku\tproduct-name\t"
    "quantity-purchased\trecipient-name\tship-address-1\tship-city\tship-postal-code\tship-country\r\n"
    "202-1\tI-1\t2026-12-14T10:00:00+00:00\t2026-12-14T10:05:00+00:00\tann@example.com\tAnn\tMUG-1\t"
    "Blue Mug\t1\tAnn\t1 High St\tCanterbury\tCT1 1AB\tGB\r\n";

constexpr const char* kUnshippedQuestion =
    "This file does not contain any order values (e.g. Total Cost).\nYou should download the Orders "
    "Report and not the Unshipped orders.\nDo you still want to import these orders?";

class UnshippedReportQuestionTest : public vqtest::ImportWindowFixture {
protected:
    void SetUp() override {
        ImportWindowFixture::SetUp();
        InstallChannels();
        CImportOrdersDlg setup(false, nullptr, "My Shop", true, false, ProgramFolder().c_str());
        setup.m_Types.count = 0;
        setup.AddImportType(kTypeAmazonSC, "Unshipped", Path("unshipped.txt").c_str(), false);
        ASSERT_TRUE(setup.SaveImportTypes());
        CWnd::SetModalHook([this](CWnd& shown) {
            auto* question = dynamic_cast<CAssistantMessageDlg*>(&shown);
            // An unexpected window fails the test but is still cancelled, so that its modal loop
            // can end.
            if (!question) {
                ADD_FAILURE() << "unexpected window " << Text(shown.GetWindowText());
                vqtest::Click(shown, IDCANCEL);
                return;
            }
            asked.push_back(question->m_strMessage.str());
            // Yes is button 2, No button 1.
            vqtest::Click(shown, answerYes ? IDCANCEL : IDOK);
        });
    }
    void TearDown() override {
        SetOrderImporterMaker(kTypeAmazonSC, {});
        ImportWindowFixture::TearDown();
    }

    // The report is written anew on each call, so a second import does not depend on what the
    // first left of it. Window and controller are dropped at the end so that the next call can
    // open a fresh pair.
    void ImportFromTheWindow() {
        vqtest::WriteWholeFile(Path("unshipped.txt"), kUnshippedReport);
        Open();
        SelectRow(0);
        // Lifted just around the click: the question has to appear during the import, not while
        // the window is being opened.
        g_bSuppressAssistantMessages = false;
        vqtest::Click(*window, IDC_IMPORT_RUN);
        g_bSuppressAssistantMessages = true;
        window.reset();
        controller.reset();
    }
    // The scheduler's import of a fetched Seller Central report into the task's site.
    void ImportAsTheScheduler() {
        vqtest::WriteWholeFile(Path("AmazonOrdersSC.txt"), kUnshippedReport);
        CImportOrdersDlg scheduled(false, nullptr, "My Shop", true, false, ProgramFolder().c_str());
        const CSiteSession session = MakeSiteSession("My Shop");
        // Has to come before ImportFile, which then runs with nobody to ask; the key given here is
        // the same text as the request's typeKey.
        scheduled.SetUnattended(session, "Unshipped [Amazon Seller Central]", false);
        scheduled.ImportFile({.source = ImportSource::Path(Path("AmazonOrdersSC.txt").c_str()),
                              .orderType = kTypeAmazonSC,
                              .settingsNumber = -1,
                              .salesName = "My Shop",
                              .fetched = true,
                              .typeKey = "Unshipped [Amazon Seller Central]",
                              .site = "My Shop"});
    }
    std::string Orders() { return Text(Value("select count(*) from TOrder")); }
    // The default is true, so false proves that a No was written. A true counts as proof only
    // after a stored false, which is the order the window test uses.
    bool StoredAnswer() {
        return CRegistryKey().ReadBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", true);
    }

    std::vector<std::string> asked;
    // Read by the hook at the moment of the click, so a test can change it between two imports.
    bool answerYes = true;
};

TEST_F(UnshippedReportQuestionTest, TheWindowAsksAndImportsOnlyOnYesKeepingTheAnswer) {
    answerYes = false;
    ImportFromTheWindow();
    EXPECT_EQ(asked, std::vector<std::string>{kUnshippedQuestion});
    EXPECT_EQ(Orders(), "0");
    EXPECT_FALSE(StoredAnswer());

    answerYes = true;
    ImportFromTheWindow();
    // The list runs on over both imports: 1 + 1 = 2, so the stored No did not keep the window from
    // asking again.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Orders(), "1");
    EXPECT_TRUE(StoredAnswer());
}

TEST_F(UnshippedReportQuestionTest, TheSchedulerAsksNobodyAndTakesTheKeptAnswer) {
    // With messages allowed, a question from the scheduler would reach the hook and land in asked,
    // so the empty list at the end means something.
    g_bSuppressAssistantMessages = false;
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", false);
    ImportAsTheScheduler();
    EXPECT_EQ(Orders(), "0");

    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", true);
    ImportAsTheScheduler();
    EXPECT_EQ(Orders(), "1");
    EXPECT_TRUE(asked.empty());
}

} // namespace
