// The order-list window's settings file commands and its generate-suppliers command, each reached
// as the menu reaches it (the command posted to the window), over a real site offscreen.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "OrderListWindowSite.h"

#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/GenerateSuppliersDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/Ui/orders/SettingsFileDlg.h"
#include "support/AfxText.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using vqtest::Text;

// The settings key's tree as text, keys in store order with their values.
std::string SwfTree() {
    // The read is checked with EXPECT, so a failure is reported but the function still returns
    // text built from whatever was read. Nothing is sorted here, so two trees compare equal only
    // when keys and values also come in the same order.
    std::vector<RegistryTreeKey> keys;
    EXPECT_TRUE(CRegistryKey().ReadTree(RegKeyOrderProcessing, keys));
    std::string text;
    for (const RegistryTreeKey& key : keys) {
        text += "[" + Text(key.strSubkey) + "]\n";
        for (const RegistryValue& value : key.values)
            text += Text(value.strName) + "=" + value.data + "\n";
    }
    return text;
}

// The tests share one pattern: script the answer to a coming message box, post a command with a
// modal hook acting as the user, then compare the boxes, window titles, window result and stored
// data.
class OrderListWndSettingsFileTest : public vqtest::OrderListWindowSite {
protected:
    // Runs the command; the settings file window that opens is given the path and confirmed.
    void RunWithFile(int command, const std::string& path, bool saveMode) {
        // Titles start afresh for each run, but the boxes do not: they add up over a whole test,
        // so callers index into them or compare counts.
        windows.clear();
        CWnd::SetModalHook([&, path, saveMode](CWnd& dialog) {
            windows.push_back(Text(dialog.GetWindowText()));
            auto* chooser = dynamic_cast<CSettingsFileDlg*>(&dialog);
            if (!chooser) {
                // An unexpected window is cancelled so the run can go on; its title is already
                // noted, so the comparison of titles can show it.
                dialog.EndModalLoop(IDCANCEL);
                return;
            }
            // Saving and restoring use the same dialog class, and this flag tells which of the two
            // the command opened.
            EXPECT_EQ(chooser->m_bSaveMode, saveMode);
            dialog.SetDlgItemText(IDC_SETTINGS_FILE, path.c_str());
            vqtest::Click(dialog, IDOK);
        });
        // Posting only queues the command. It runs, dialogs included, while the events are
        // processed, so the hook has to be set before and removed only afterwards.
        window->PostCommand(command);
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }

    vqtest::ScriptedMessageBoxes boxes;
    std::vector<std::string> windows;
};

TEST_F(OrderListWndSettingsFileTest, SavedSettingsComeBackAndTheWindowEndsWithoutSavingOverThem) {
    OpenWindow();
    const std::string zvs = Path("shop settings.zvs");
    RunWithFile(ID_ORDERS_SAVE_SETTINGS, zvs, true);
    EXPECT_EQ(windows, std::vector<std::string>{"Save Settings"});
    ASSERT_TRUE(std::filesystem::exists(zvs));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The settings were saved to " + zvs});
    CRegistryKey registry;
    EXPECT_EQ(Text(registry.ReadString(RegKeyOrderProcessing, "", "SettingsFile", "")), zvs);
    // Taken after the save, so the snapshot includes the SettingsFile value that the save has just
    // written.
    const std::string saved = SwfTree();
    const std::string views = vqtest::ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini");

    // One value is overwritten and one is added under a new subkey, so the restore has to remove
    // entries as well as reset them for the trees to match.
    registry.WriteString(RegKeyOrderProcessing, "", "Last Site", "Elsewhere");
    registry.WriteString(RegKeyOrderProcessing, "\\Since", "New", "value");
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini", "[Views]\r\nNumViews=0\r\n");
    // The window's own state differs too: its close would write it.
    orders->GetOrderList().m_bViewsChanged = true;
    boxes.Answer(IDYES);
    RunWithFile(ID_ORDERS_RESTORE_SETTINGS, zvs, false);
    EXPECT_EQ(windows, std::vector<std::string>{"Restore Settings"});
    // The first box is the save's message and the second is the restore's question, so a
    // successful restore adds no box of its own.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[1].text.find("Restore the settings from " + zvs), std::string::npos);
    EXPECT_EQ(window->GetResult(), CWendleOrdersWnd::kSettingsRestoredResult);
    // Compared here and again once the window is gone: the first check covers the restore, the
    // second any write made while the window is destroyed.
    EXPECT_EQ(SwfTree(), saved);
    window->DestroyWindow();
    window.reset();
    EXPECT_EQ(SwfTree(), saved);
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/VQ_FennickOrderUsrFields.ini"), views);
}

TEST_F(OrderListWndSettingsFileTest, ARefusedFileIsNamedAndTheWindowStays) {
    OpenWindow();
    const std::string notSettings = Path("orders.csv");
    vqtest::WriteWholeFile(notSettings, "1,2,3\r\n");
    const std::string before = SwfTree();
    // Refused before any question: the only box says why.
    boxes.Answer(IDYES);
    RunWithFile(ID_ORDERS_RESTORE_SETTINGS, notSettings, false);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{notSettings + " is not a settings file. Nothing was changed."});
    // The result is still -1 because the command did not end the window.
    EXPECT_EQ(window->GetResult(), -1);
    EXPECT_EQ(SwfTree(), before);

    // A sound file is asked about; No leaves everything as it was, and nothing more is said.
    const std::string zvs = Path("shop settings.zvs");
    RunWithFile(ID_ORDERS_SAVE_SETTINGS, zvs, true);
    const std::string saved = SwfTree();
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "Last Site", "Elsewhere");
    const std::string changed = SwfTree();
    // The refusal and the save's message have been shown by now, so the count is relative: only
    // the question may be added.
    const size_t shown = boxes.Shown().size();
    boxes.Answer(IDNO);
    RunWithFile(ID_ORDERS_RESTORE_SETTINGS, zvs, false);
    ASSERT_EQ(boxes.Shown().size(), shown + 1);
    EXPECT_NE(boxes.Shown().back().text.find("Restore the settings from " + zvs), std::string::npos);
    EXPECT_EQ(window->GetResult(), -1);
    EXPECT_EQ(SwfTree(), changed);
    // If the edit had not changed the tree, the unchanged tree after No would prove nothing.
    EXPECT_NE(changed, saved);
}

// Cut to four characters, ACME1234 and ACME99 both give ACME and BOLT-7 gives BOLT, so three
// products make two suppliers.
TEST_F(OrderListWndSettingsFileTest, GenerateSuppliersMakesTheSuppliersOfTheSitesProducts) {
    Exec("insert into TProductMain (nID, sSKU, nState) values (1, 'ACME1234', 0)");
    Exec("insert into TProductMain (nID, sSKU, nState) values (2, 'ACME99', 0)");
    Exec("insert into TProductMain (nID, sSKU, nState) values (3, 'BOLT-7', 0)");
    // Gives each product one minor row: nSubID 10, 20 and 30 for nID 1, 2 and 3.
    for (int id = 1; id <= 3; ++id)
        Exec(CString("insert into TProductMinor (nSubID, nID, nSellingPlatform) values (") +
             std::to_string(id * 10).c_str() + ", " + std::to_string(id).c_str() + ", 0)");
    OpenWindow();
    windows.clear();
    // The rule at its defaults: the first four characters, the products given their supplier.
    CWnd::SetModalHook([&](CWnd& dialog) {
        // Titles are noted in opening order, and only the first is checked, so windows that follow
        // the dialog are allowed and closed with OK.
        windows.push_back(Text(dialog.GetWindowText()));
        if (dynamic_cast<CGenerateSuppliersDlg*>(&dialog))
            vqtest::Click(dialog, IDOK);
        else
            dialog.EndModalLoop(IDOK);
    });
    window->PostCommand(ID_ORDERS_GENERATE_SUPPLIERS);
    vqtest::ProcessPendingEvents();
    CWnd::SetModalHook(nullptr);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows[0], "Generate Suppliers");
    // The total and the count by name must both be 2, which rules out a further supplier under
    // another name.
    EXPECT_EQ(Text(Value("select count(*) from TCustomer where nType = 2")), "2");
    EXPECT_EQ(Text(Value("select count(*) from TCustomer where nType = 2 and sName in ('ACME', 'BOLT')")),
              "2");
    EXPECT_EQ(Text(Value("select count(*) from TProductMain where sSupplier = 'ACME'")), "2");
    EXPECT_EQ(Text(Value("select sSupplier from TProductMain where nID = 3")), "BOLT");
    EXPECT_EQ(window->GetResult(), -1);
}

} // namespace
