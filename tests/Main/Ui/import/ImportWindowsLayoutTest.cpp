// The import controller's window and the windows that set up an import type, as drawn from their
// templates, fit their texts with no control over another; the FTP type window with its FTP part on.
#include "Main/Ui/import/ImportOrdersWnd.h"
#include "Main/Ui/import/ImportTypeNativeDlg.h"
#include "Main/Ui/import/NativeImportOptionsDlg.h"
#include "Main/Ui/import/SelectImportTypeDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/SiteDatabase.h"
#include "support/WindowLayoutChecks.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// Opens the import dialogs modally, with their results decided from inside. DoModal passes the
// shown window to the hook set with SetModalHook; the hook measures the layout and then clicks
// Cancel, which is what lets DoModal return. The database rows and registry values a window
// depends on are therefore written before it is made. The type names, the message switch and the
// hook are process-wide, so the fixture sets or empties them before a test and puts them back
// afterwards.
class ImportWindowsLayoutTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        // ScreenshotFolder() hands out a reference, so this assignment redirects it for later
        // callers; the next line already reads the new path back to create the folder.
        vqtest::ScreenshotFolder() = Path("screenshots");
        std::filesystem::create_directories(vqtest::ScreenshotFolder());
        vqtest::WriteOrderTypeNames(ProgramFolder(), vqtest::kOrderTypeNames);
        // The name list is a global that outlives a test. Emptying it keeps names from an earlier
        // test from standing in for the file just written.
        g_OrderTypeNameList.RemoveAll();
        g_bSuppressAssistantMessages = true;
    }
    void TearDown() override {
        // The hooks capture locals of the test by reference. Clearing here covers a test that ends
        // before its own reset, which would leave a hook pointing at dead variables.
        CWnd::SetModalHook(nullptr);
        g_bSuppressAssistantMessages = false;
        g_OrderTypeNameList.RemoveAll();
        g_Log.SetListBox(nullptr);
        // Qt deletes objects passed to deleteLater only when this event is delivered. Sending it
        // now removes them before the base fixture takes its own parts down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }
};

TEST_F(ImportWindowsLayoutTest, EveryTextFitsAndNoControlsOverlap) {
    // The table a new installation starts with: every default type listed; the order steps on,
    // with the site's colours offered for them.
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (1, 65535, 'Yellow')");
    // nRGB keeps red in the lowest byte, as COLORREF does: 65535 is 0x00FFFF, red and green full,
    // and 4227072 is 0x408000, green 128 with blue 64.
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (2, 4227072, 'Green')");
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "OrderProcessingSelect", 1);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "OrderProcessingUnpaidColour", 2);
    CWendleOrdersDlg orders;
    orders.SetSiteSettings({"My Shop", "", true});
    orders.LoadColourList();
    CImportOrdersDlg controller(false, &orders, "My Shop", true, false, ProgramFolder().c_str());
    const CString ftpType = "#[1][ftp.example.com][1][orders][][30][2121][/in/orders-*.csv]";
    // The table holds factories, not windows: a dialog is made when its turn comes and destroyed
    // at the end of its pass, so two of them don't exist together.
    const struct {
        const char* picture;
        std::function<std::unique_ptr<CDialog>()> make;
    } windows[] = {
        {"import-orders", [&] { return std::make_unique<CImportOrdersWnd>(controller); }},
        {"new-import-type", [] { return std::make_unique<CSelectImportTypeDlg>(); }},
        {"ftp-import-type",
         [&] { return std::make_unique<CImportTypeNativeDlg>("FTP Native", ftpType, false, "Web shop"); }},
        {"native-options",
         [] { return std::make_unique<CNativeImportOptionsDlg>(true, false, 0, false, -1); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.picture);
        auto dialog = w.make();
        CWnd::SetModalHook([&](CWnd& window) {
            vqtest::ExpectLayoutFits(window.GetWidget(), w.picture, 5);
            vqtest::Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog->DoModal(), IDCANCEL);
        CWnd::SetModalHook(nullptr);
    }
}

// The import button and the VAT box name the chosen type ("Import Amazon Seller Central orders"):
// whichever type the window opens on, they show their whole texts.
TEST_F(ImportWindowsLayoutTest, TheImportButtonShowsEachTypesWholeName) {
    CWendleOrdersDlg orders;
    orders.SetSiteSettings({"My Shop", "", true});
    CImportOrdersDlg controller(false, &orders, "My Shop", true, false, ProgramFolder().c_str());
    // The row count is known only once a window is open, so 1 just lets the loop start. The first
    // pass stores the real count, and the condition then runs through the remaining rows.
    int types = 1;
    std::set<std::string> seen;
    for (int row = 0; row < types; ++row) {
        // The value name ends in the site's name, and the window takes its opening row from it, so
        // it must be written before the window is made.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "Last TypeMy Shop", row);
        CImportOrdersWnd window(controller);
        CWnd::SetModalHook([&](CWnd& shown) {
            auto* list = qobject_cast<QTreeWidget*>(shown.GetDlgItem(IDC_IMPORT_TYPES)->GetWidget());
            ASSERT_NE(list, nullptr);
            types = list->topLevelItemCount();
            const std::string text = vqtest::ShownText(shown.GetDlgItem(IDC_IMPORT_RUN)->GetWidget());
            seen.insert(text);
            vqtest::ExpectLayoutFits(shown.GetWidget(), "import-orders-type-" + std::to_string(row), 5);
            vqtest::Click(shown, IDCANCEL);
        });
        EXPECT_EQ(window.DoModal(), IDCANCEL);
        CWnd::SetModalHook(nullptr);
    }
    // Without this check a list of a single row would end the loop after one pass and look like
    // success.
    EXPECT_GT(types, 5);
    EXPECT_TRUE(seen.count("&Import Amazon Seller Central orders")) << "the longest name was not among them";
}

} // namespace
