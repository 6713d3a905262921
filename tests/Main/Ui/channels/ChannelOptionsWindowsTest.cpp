// The import controller window's options button with the channels' windows installed: osCommerce
// CubeCart and eBay types open their own windows (with the type's number, the controller's VAT
// choice and the table's other types), and a type whose window is not installed still says so.
#include "ChannelWindowFixture.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Main/Ui/channels/ChannelOptionsWindows.h"
#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/Ui/import/ImportOrdersWnd.h"
#include "Main/Ui/import/TypeOptionsOpeners.h"
#include "Main/channels/EbayImportOptions.h"
#include "Main/channels/OsCommerceSettings.h"
#include "Main/import/ImportOrdersDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

class ChannelOptionsWindowsTest : public vqtest::ChannelWindowTest {
protected:
    void SetUp() override {
        ChannelWindowTest::SetUp();
        g_bSuppressAssistantMessages = true;
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        CImportOrdersDlg setup(false, nullptr, "My Shop", true, false, ProgramFolder().c_str());
        setup.m_Types.count = 0;
        setup.AddImportType(8, "Shop A", "", false);
        setup.AddImportType(10, "Cart", "", false);
        setup.AddImportType(1, "Auctions", "", false);
        setup.AddImportType(8, "Shop B", "", false);
        setup.AddImportType(0, "Own file", "", false);
        setup.AddImportType(3, "Seller", "", false);
        setup.AddImportType(5, "Roman", "", false);
        setup.AddImportType(1, "More auctions", "", false);
        setup.AddImportType(4, "Games", "", false);
        setup.AddImportType(11, "Cart 2", "", false);
        setup.AddImportType(13, "Cart 3", "", false);
        ASSERT_TRUE(setup.SaveImportTypes());
        controller = std::make_unique<CImportOrdersDlg>(false, nullptr, "My Shop", true, false,
                                                        ProgramFolder().c_str());
        window = std::make_unique<CImportOrdersWnd>(*controller);
        ASSERT_TRUE(window->Create());
    }
    void TearDown() override {
        // The openers are the process's: later tests of the import window expect none.
        for (int orderType : {1, 3, 4, 5, 8, 10, 11, 13})
            SetTypeOptionsOpener(orderType, {});
        window.reset();
        controller.reset();
        g_bSuppressAssistantMessages = false;
        ChannelWindowTest::TearDown();
    }

    void Select(int row) {
        window->m_TypeList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Clicks the options button on the row; the title of the window it opened ("" for none). A
    // row below 0 keeps the selection.
    std::string PressOptions(int row, const std::function<void(CWnd&)>& inWindow = nullptr) {
        if (row >= 0)
            Select(row);
        std::string title;
        CWnd::SetModalHook([&](CWnd& dialog) {
            title = Text(dialog.GetWindowText());
            if (inWindow)
                inWindow(dialog);
            else
                Click(dialog, IDCANCEL);
        });
        Click(*window, IDC_IMPORT_TYPE_OPTIONS);
        CWnd::SetModalHook(nullptr);
        return title;
    }
    // The texts of the message boxes shown from the `from`th on.
    std::vector<std::string> BoxTexts(size_t from) const {
        std::vector<std::string> texts;
        for (size_t i = from; i < boxes.Shown().size(); ++i)
            texts.push_back(boxes.Shown()[i].text);
        return texts;
    }

    std::unique_ptr<CImportOrdersDlg> controller;
    std::unique_ptr<CImportOrdersWnd> window;
};

TEST_F(ChannelOptionsWindowsTest, OptionsButtonOpensTheChannelsWindowOfTheSelectedType) {
    const struct {
        bool installed;
        int row;
        const char* title;
        const char* box;
    } cases[] = {
        {false, 0, "", "The options of osCommerce are not available"},
        {false, 1, "", "The options of CubeCart are not available"},
        {true, 0, "osCommerce Options", nullptr},
        {true, 1, "CubeCart Options", nullptr},
        {true, 2, "eBay Options", nullptr},
        {true, 5, "Amazon Seller Central Options", nullptr},
        {true, 6, "RomanCart Options", nullptr},
        {true, 8, "PlayTrade Options", nullptr},
        {true, 9, "Interspire Options", nullptr},
        {true, 10, "X-Cart Options", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.installed) + " row " + std::to_string(c.row));
        if (c.installed)
            InstallChannelOptionsWindows();
        const size_t shown = boxes.Shown().size();
        EXPECT_EQ(PressOptions(c.row), c.title);
        EXPECT_EQ(BoxTexts(shown), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
}

TEST_F(ChannelOptionsWindowsTest, WindowsGetTheTypesNumberTheVatChoiceAndTheOtherTypes) {
    InstallChannelOptionsWindows();
    const long shopA = controller->m_Types.records[0].m_nSettingsNumber;
    const long shopB = controller->m_Types.records[3].m_nSettingsNumber;
    const long ownFile = controller->m_Types.records[4].m_nSettingsNumber;
    ASSERT_GT(shopB, 0);
    ASSERT_GT(ownFile, 0);
    OsCommerceSettings{"Paid", 1, 0}.Save(0);
    StoreFlag("SettingsUpgraded7", false);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "NANativeRetailPrices", 1);
    StoreFlag("SettingsUpgraded4", false);

    PressOptions(0, [](CWnd& dialog) {
        dialog.SetDlgItemText(IDC_OSCOPT_PAID_STATUS, "Shipped");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(Text(OsCommerceSettings::Load(shopA).paidStatus), "Shipped");
    // Shop B read the unnumbered values until now and reads the same under its own number.
    EXPECT_EQ(Text(OsCommerceSettings::Load(shopB).paidStatus), "Paid");

    for (bool vat : {false, true}) {
        SCOPED_TRACE(vat);
        // The window's choice reaches the controller as the button is pressed.
        Select(1);
        window->CheckDlgButton(IDC_IMPORT_ADJUST_VAT, vat ? BST_CHECKED : BST_UNCHECKED);
        PressOptions(-1, [&](CWnd& dialog) {
            EXPECT_EQ(Enabled(dialog, IDC_CUBEOPT_SPLIT_VAT), vat);
            Click(dialog, IDOK);
        });
    }
    // The PlayTrade and Interspire windows take the VAT choice too, and save under the type's number.
    const struct {
        int row;
        int splitBox;
        int listBox;
        const char* stored;
    } vatWindows[] = {{8, IDC_PTOPT_SPLIT_VAT, IDC_PTOPT_DONT_SPLIT_LOCATIONS, "PlaytradeDontSplitVatLocations"},
                      {9, IDC_ISOPT_SPLIT_VAT, IDC_ISOPT_DONT_SPLIT_LOCATIONS, "InterspireDontSplitVatLocations"}};
    for (const auto& w : vatWindows) {
        SCOPED_TRACE(w.stored);
        for (bool vat : {false, true}) {
            Select(w.row);
            window->CheckDlgButton(IDC_IMPORT_ADJUST_VAT, vat ? BST_CHECKED : BST_UNCHECKED);
            PressOptions(-1, [&](CWnd& dialog) {
                EXPECT_EQ(Enabled(dialog, w.splitBox), vat);
                dialog.SetDlgItemText(w.listBox, "Sark");
                Click(dialog, IDOK);
            });
        }
        const long number = controller->m_Types.records[w.row].m_nSettingsNumber;
        EXPECT_EQ(Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\FNKD",
                                                 AppendIndexIfAbove(w.stored, number, 0), "")),
                  "Sark");
    }
    // The native type of the table kept its options through the CubeCart window's first save.
    CNativeImportOptions own(false, false, ownFile);
    ASSERT_TRUE(own.Load());
    EXPECT_TRUE(own.m_bRetailPrices);

    // The eBay window's first save: the other eBay type keeps the unnumbered values it read.
    const long auctions = controller->m_Types.records[2].m_nSettingsNumber;
    const long moreAuctions = controller->m_Types.records[7].m_nSettingsNumber;
    ASSERT_GT(moreAuctions, 0);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "EbayAddUserID", 1);
    StoreFlag("SettingsUpgraded0", false);
    PressOptions(2, [](CWnd& dialog) {
        Click(dialog, IDC_EBAYOPT_CHECK_QUOTES);
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(EbayImportSettings::Load(auctions).checkQuotes);
    EXPECT_TRUE(EbayImportSettings::Load(auctions).addUserId);
    EXPECT_TRUE(EbayImportSettings::Load(moreAuctions).addUserId);
    EXPECT_FALSE(EbayImportSettings::Load(moreAuctions).checkQuotes);
}

} // namespace
