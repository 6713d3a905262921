// The eBay import-type window offscreen: a file type stays a file type, a new fetching type gets
// the record the retrieval reads, stored days out of range open in range, typed days out of range
// keep the window open, the sign-up links of the eBay and Amazon types open their delivered pages,
// and Setup links an account against the Trading API stand-in with a recording opener in place of
// the browser.
#include "Main/Ui/import/ImportTypeEbayDlg.h"

#include "../../channels/EbayStandIn.h"
#include "Common/Ui/HyperLink.h"
#include "Main/Ui/import/ImportTypeAmazonSCDlg.h"
#include "Main/channels/InstallEbayClients.h"
#include "Main/import/EbaySettingsRecord.h"
#include "Main/import/MarketplaceClients.h"
#include "support/AfxText.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using vqtest::Text;

bool Visible(CWnd& window, int id) {
    return !window.GetDlgItem(id)->GetWidget()->isHidden();
}

QComboBox* Combo(CWnd& window, int id) {
    return qobject_cast<QComboBox*>(window.GetDlgItem(id)->GetWidget());
}

class ImportTypeEbayDlgTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
    }
};

TEST_F(ImportTypeEbayDlgTest, AFileTypeOpensInFileModeAndIsWrittenBackUnchanged) {
    CImportTypeEbayDlg dialog("eBay", "/orders/ebay [march].csv", true, "eBay files");
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_EBAYTYPE_MODE_FILE), BST_CHECKED);
        EXPECT_TRUE(Visible(window, IDC_IMPTYPE_FILE));
        EXPECT_FALSE(Visible(window, IDC_EBAYTYPE_SITE));
        EXPECT_FALSE(Visible(window, IDC_EBAYTYPE_SETUP));
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE)), "/orders/ebay [march].csv");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Text(dialog.m_sFile), "/orders/ebay [march].csv");
    EXPECT_TRUE(dialog.m_bPromptForFile);
    EXPECT_EQ(dialog.m_nOrderType, 0); // no order type names in this program folder
}

TEST_F(ImportTypeEbayDlgTest, ANewTypeSwitchedToFetchingWritesTheDefaultRecord) {
    CImportTypeEbayDlg dialog("eBay", "", false, "eBay");
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_EBAYTYPE_MODE_FILE), BST_CHECKED);
        vqtest::Click(window, IDC_EBAYTYPE_MODE_FETCH);
        EXPECT_TRUE(Visible(window, IDC_EBAYTYPE_SITE));
        EXPECT_TRUE(Visible(window, IDC_EBAYTYPE_SETUP));
        EXPECT_FALSE(Visible(window, IDC_IMPTYPE_FILE));
        QComboBox* sites = Combo(window, IDC_EBAYTYPE_SITE);
        ASSERT_EQ(sites->count(), 16);
        EXPECT_EQ(sites->itemText(0).toStdString(), "UK");
        EXPECT_EQ(sites->itemText(15).toStdString(), "Canada (French)");
        EXPECT_EQ(sites->currentIndex(), 0);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_EBAYTYPE_EXPIRY)), kEbayTokenNotSetUp);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_EBAYTYPE_DAYS)), "5");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Text(dialog.m_sFile), "#[3][0][Not setup - Click on Setup button][][5][0][0]");

    // Another site, sandbox and logging: the id is the table's for the row.
    CImportTypeEbayDlg again("eBay", dialog.m_sFile, false, "eBay");
    CWnd::SetModalHook([&](CWnd& window) {
        // To look at the window on a real display (QT_QPA_PLATFORM=xcb under the screenshot tool).
        if (const char* hold = std::getenv("VQ_HOLD_WINDOWS_MS"))
            vqtest::ProcessEventsFor(std::atoi(hold));
        vqtest::SaveScreenshot(window.GetWidget(), "ebay-type-fetch");
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_EBAYTYPE_MODE_FETCH), BST_CHECKED);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE)), "");
        Combo(window, IDC_EBAYTYPE_SITE)->setCurrentIndex(4);
        window.SetDlgItemText(IDC_EBAYTYPE_DAYS, "30");
        vqtest::Click(window, IDC_EBAYTYPE_LOG);
        vqtest::Click(window, IDC_EBAYTYPE_SANDBOX);
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(Text(again.m_sFile), "#[77][4][Not setup - Click on Setup button][][30][1][1]");
}

TEST_F(ImportTypeEbayDlgTest, StoredDaysOutOfRangeOpenInRangeAndTypedOnesKeepTheWindowOpen) {
    const struct {
        const char* stored;
        const char* shown;
        const char* written;
    } cases[] = {
        {"#[15][6][2027-01-01][tok][0][0][0]", "5", "#[15][6][2027-01-01][tok][5][0][0]"},
        {"#[15][6][2027-01-01][tok][120][0][0]", "90", "#[15][6][2027-01-01][tok][90][0][0]"},
        // A row past the list opens on UK and writes UK's id.
        {"#[15][40][x][tok][7][1][0]", "7", "#[3][0][x][tok][7][1][0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CImportTypeEbayDlg dialog("eBay", c.stored, false, "eBay");
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_EBAYTYPE_DAYS)), c.shown);
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(Text(dialog.m_sFile), c.written);
    }

    vqtest::ScriptedMessageBoxes boxes;
    CImportTypeEbayDlg dialog("eBay", "#[3][0][x][tok][5][0][0]", false, "eBay");
    bool stayedOpen = false;
    CWnd::SetModalHook([&](CWnd& window) {
        for (const char* days : {"0", "91"}) {
            window.SetDlgItemText(IDC_EBAYTYPE_DAYS, days);
            vqtest::Click(window, IDOK);
        }
        stayedOpen = window.ContinueModal();
        window.SetDlgItemText(IDC_EBAYTYPE_DAYS, "1");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(Text(dialog.m_sFile), "#[3][0][x][tok][1][0][0]");
}

// The link against the stand-in: UiTest for the windows, the stand-in's fixture for the service.
// The sign-up links of the eBay and Amazon types open the pages delivered beside the programs,
// and each page names every control of the window's fetching part by its label and the window by
// its title, so that the seller finds there what to type where.
TEST_F(ImportTypeEbayDlgTest, SignUpLinksOpenDeliveredPagesThatNameTheFetchingControls) {
    std::filesystem::copy(VQ_PROGRAMS_FOLDER "/Help", ProgramFolder() + "/Help",
                          std::filesystem::copy_options::recursive);
    struct Case {
        std::function<int(const std::function<void(CWnd&)>&)> open; // runs the window, the hook inside
        int fetchMode;
        int link;
        const char* page;
        std::vector<int> controls;
    };
    auto run = [](auto& dialog, const std::function<void(CWnd&)>& hook) {
        CWnd::SetModalHook([&](CWnd& window) {
            hook(window);
            vqtest::Click(window, IDCANCEL);
        });
        return static_cast<int>(dialog.DoModal());
    };
    const Case cases[] = {
        {[&](const std::function<void(CWnd&)>& hook) {
             CImportTypeEbayDlg dialog("eBay", "", false, "eBay");
             return run(dialog, hook);
         },
         IDC_EBAYTYPE_MODE_FETCH,
         IDC_EBAYTYPE_SIGNUP_LINK,
         "FennickEbaySignup.html",
         {IDC_EBAYTYPE_MODE_FETCH, IDC_EBAYTYPE_MODE_FILE, IDC_EBAYTYPE_SITE_LABEL, IDC_EBAYTYPE_EXPIRY_LABEL,
          IDC_EBAYTYPE_SETUP, IDC_EBAYTYPE_DAYS_LABEL, IDC_EBAYTYPE_LOG, IDC_EBAYTYPE_SANDBOX}},
        {[&](const std::function<void(CWnd&)>& hook) {
             CImportTypeAmazonSCDlg dialog("Amazon Seller Central", "", false, "Amazon");
             return run(dialog, hook);
         },
         IDC_AMAZONSC_MODE_RETRIEVE,
         IDC_AMAZONSC_SIGNUP_LINK,
         "FennickAmazonMWSSignup.html",
         {IDC_AMAZONSC_MODE_RETRIEVE, IDC_AMAZONSC_MODE_FILE, IDC_AMAZONSC_SELLER_LABEL,
          IDC_AMAZONSC_SITE_LABEL, IDC_AMAZONSC_KEY_LABEL, IDC_AMAZONSC_SECRET_LABEL, IDC_AMAZONSC_DAYS_LABEL,
          IDC_AMAZONSC_IMPORT_AT_ONCE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        bool looked = false;
        c.open([&](CWnd& window) {
            vqtest::Click(window, c.fetchMode);
            auto* link = dynamic_cast<CHyperLink*>(window.GetDlgItem(c.link));
            ASSERT_NE(link, nullptr);
            EXPECT_TRUE(Visible(window, c.link));
            EXPECT_EQ(Text(link->GetURL()), ProgramFolder() + "/Help/" + c.page);
            ASSERT_TRUE(std::filesystem::is_regular_file(link->GetURL().GetString()));
            // As a browser shows it: a line end is a space.
            const std::string page = std::regex_replace(vqtest::ReadWholeFile(link->GetURL().GetString()),
                                                        std::regex("\\s+"), " ");
            std::vector<CString> names = {window.GetWindowText()};
            for (int id : c.controls)
                names.push_back(window.GetDlgItemText(id));
            for (CString name : names) {
                name.Remove('&');
                name.TrimRight(":");
                EXPECT_NE(page.find(name.GetString()), std::string::npos) << name.GetString();
            }
            looked = true;
        });
        EXPECT_TRUE(looked);
    }
}

class EbayAccountLinkWindowTest : public vqtest::EbayStandInTest {
protected:
    void SetUp() override {
        EbayStandInTest::SetUp();
        vqtest::UiApplication();
        InstallUiServices();
        RequestOffscreenDisplay(true);
        InstallEbayClients();
        SetMarketplaceSetting("EbayLiveRuName", "Tea_Shop-TeaShop1-9f3c-4-live");
        SetMarketplaceSetting("EbaySandboxRuName", "Tea_Shop-TeaShop1-9f3c-4-sandbox");
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        RequestOffscreenDisplay(false);
        RemoveUiServices();
        SetEbayAccountLinkClientMaker(nullptr);
        SetEbayOrdersClientMaker(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EbayStandInTest::TearDown();
    }

    // Opens the window on the record, presses Setup and lets the wait run; answers the
    // assistant message. Returns the window's record after OK.
    CString Link(const CString& record, bool sandbox, std::vector<std::string>& opened, bool cancel = false,
                 std::function<bool(const CString&)> opener = nullptr) {
        CImportTypeEbayDlg dialog("eBay", record, false, "eBay");
        dialog.m_nTokenIntervalMs = 50;
        dialog.m_nAnswerIntervalMs = 10;
        dialog.m_opener = opener ? std::move(opener) : [&opened](const CString& address) {
            opened.push_back(address.str());
            return true;
        };
        int modal = 0;
        CWnd::SetModalHook([&](CWnd& window) {
            ++modal;
            if (modal == 1) {
                if (sandbox)
                    vqtest::Click(window, IDC_EBAYTYPE_SANDBOX);
                vqtest::Click(window, IDC_EBAYTYPE_SETUP);
                vqtest::Click(window, IDOK);
            } else if (modal == 2 && cancel) {
                // The wait: stop it once the sign-in page is open.
                vqtest::ProcessEventsUntil([&] { return !opened.empty(); });
                vqtest::Click(window, IDCANCEL);
            } else if (modal == 3) {
                m_assistant = true;
                static_cast<CDialog&>(window).EndDialog(IDOK);
            }
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // A call cancelled while out ends on its own; it must not outlive the test's settings.
        EXPECT_TRUE(vqtest::ProcessEventsUntil([] { return CEbayAccountLink::CallsOut() == 0; }));
        return dialog.m_sFile;
    }
    bool m_assistant = false;
};

TEST_F(EbayAccountLinkWindowTest, SetupAsksForTheTokenUntilTheSellerHasSignedIn) {
    Reply("GetSessionID.xml", "GetSessionID.xml");
    Reply("FetchToken.1.xml", "FetchToken-pending.xml");
    Reply("FetchToken.2.xml", "FetchToken-pending.xml");
    Reply("FetchToken.3.xml", "FetchToken-token.xml");
    std::vector<std::string> opened;
    const CString record = Link("#[77][4][Not setup - Click on Setup button][][14][0][0]", false, opened);

    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetSessionID", "FetchToken", "FetchToken", "FetchToken"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0],
              "https://signin.ebay.com/ws/eBayISAPI.dll?SignIn&runame=Tea_Shop-TeaShop1-9f3c-4-live"
              "&SessID=zvUBAA**c1b4f2e2139a0a1d2e3f4a5b6c7d8e9f");
    EXPECT_TRUE(m_assistant);
    const EbaySettingsRecord read = ParseEbaySettingsRecord(record);
    EXPECT_EQ(read.nSiteId, 77);
    EXPECT_EQ(Text(read.sToken), "AgAAAA**AQAAAA**aAAAAA**NEWTOKEN**fetched**v1");
    EXPECT_EQ(Text(read.sExpiry), "2014-08-23T12:00:14.000Z");
    EXPECT_EQ(read.nDays, 14);
    // The link's calls never write the traffic files.
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "/EbaySent.xml"));
    for (const nlohmann::json& request : Requests())
        EXPECT_NE(request["query"].dump().find("siteid=77"), std::string::npos) << request["query"];
}

TEST_F(EbayAccountLinkWindowTest, ASandboxLinkCancelledWhileWaitingKeepsNoToken) {
    Reply("GetSessionID.xml", "GetSessionID.xml");
    Reply("FetchToken.xml", "FetchToken-pending.xml");
    std::vector<std::string> opened;
    const CString record = Link("#[3][0][2026-01-01T00:00:00.000Z][OLD-TOKEN][5][0][0]", true, opened, true);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://signin.sandbox.ebay.com/ws/eBayISAPI.dll?SignIn&runame=Tea_Shop-TeaShop1-"
                         "9f3c-4-sandbox&SessID=zvUBAA**c1b4f2e2139a0a1d2e3f4a5b6c7d8e9f");
    EXPECT_FALSE(m_assistant);
    const EbaySettingsRecord read = ParseEbaySettingsRecord(record);
    EXPECT_EQ(Text(read.sToken), "");
    EXPECT_EQ(Text(read.sExpiry), "2026-01-01T00:00:00.000Z");
    EXPECT_TRUE(read.bSandbox);
}

// Setup that ends before eBay's sign-in page leaves the window as it was and says why in the log.
// The cases run in this order on one stand-in: the last one stops it.
TEST_F(EbayAccountLinkWindowTest, SetupWithoutASignInPageChangesNothingAndLogsWhy) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::function<bool(const CString&)> opener;
        const char* line;
        bool asksEbay;
    } cases[] = {
        {"no browser", [this] { Reply("GetSessionID.xml", "GetSessionID.xml"); },
         [](const CString&) { return false; },
         "Ebay: The eBay sign-in page could not be opened in a browser, so the eBay account cannot be "
         "linked.",
         true},
        {"no developer keys", [this] { SetMarketplaceSetting("EbayLiveDevId", ""); }, nullptr,
         "Ebay: The developer keys of the live eBay service are not set, so the eBay account cannot be "
         "linked.",
         false},
        {"no session from the service",
         [this] {
             SetMarketplaceSetting("EbayLiveDevId", vqtest::kEbayDevId);
             StopStandIn();
         },
         nullptr,
         "Ebay: the live eBay service gave no sign-in session, so the eBay account cannot be linked.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const size_t callsBefore = c.asksEbay ? 0 : Calls().size();
        CStringArray lines;
        std::vector<std::string> opened;
        CString record;
        {
            CLogFile::ScopedToMemory toMemory(g_Log, lines);
            record =
                Link("#[3][0][2026-01-01T00:00:00.000Z][OLD-TOKEN][5][0][0]", false, opened, false, c.opener);
        }
        EXPECT_FALSE(m_assistant);
        if (!c.opener) {
            EXPECT_EQ(Text(record), "#[3][0][2026-01-01T00:00:00.000Z][OLD-TOKEN][5][0][0]");
        }
        EXPECT_TRUE(opened.empty());
        if (!c.asksEbay) {
            EXPECT_EQ(Calls().size(), callsBefore) << "nothing is sent without the keys";
        }
        ASSERT_EQ(lines.GetSize(), 1);
        EXPECT_EQ(Text(CLogFile::WithoutListTime(lines[0])), c.line);
    }
}

} // namespace
