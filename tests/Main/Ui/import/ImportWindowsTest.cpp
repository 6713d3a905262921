// The windows asked before a customer, supplier or product import, the native import options with
// the shop format chooser, and the two move-orders windows, offscreen: each opens with its data,
// checks its OK, and what it keeps is what the import and the orders window read.
#include "Main/Ui/import/ImportCustomersDlg.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/Ui/import/ImportProductDetailsDlg.h"
#include "Main/Ui/import/ImportProductsDlg.h"
#include "Main/Ui/import/NativeImportOptionsDlg.h"
#include "Main/Ui/orders/MoveOrdersDlg.h"
#include "Main/Ui/orders/OrdersDialogIds.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/NativeImportOptions.h"
#include "Main/import/ProductDetailsImportSettings.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/QtText.h"
#include "support/AfxText.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vqtest::Click;

using vqtest::Text;

// Plays the user inside modal dialogs: a hook receives the window while DoModal runs, types and
// clicks, and closes it; the test then compares the dialog's members, and stored settings where
// there are some, with what was entered. File choosers and message boxes are answered by handlers
// set beforehand. The move-orders tests add site folders and a source list to the same fixture. A
// type is addressed by its position in this array, so the order matters: 3 is "Amazon Seller
// Central" and 14, the last, "Other Shop".
const char* const kImportWindowTypeNames[] = {
    "Fennick",    "eBay",      "Amazon Marketplace", "Amazon Seller Central",
    "Play Trade", "RomanCart", "Fennick File",       "eBid",
    "osCommerce", "Corvex",    "CubeCart",           "Interspire",
    "eDirectory", "X-Cart",    "Other Shop"};

// Writes the type names to a file in the program folder and empties the cached list around each
// test, so that the combo boxes show exactly the array above. MoveOrdersTest builds on it too.
class ImportWindowsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        // The folder has to exist before the name file can be written into it.
        fs::create_directories(ProgramFolder());
        vqtest::WriteOrderTypeNames(ProgramFolder(), kImportWindowTypeNames);
        g_OrderTypeNameList.RemoveAll();
    }
    void TearDown() override {
        // Handlers set by the browse tests capture their locals by reference, so none may stay
        // installed after the test that made it.
        SetFileDialogHandler(nullptr);
        g_OrderTypeNameList.RemoveAll();
        UiTest::TearDown();
    }

    // Qt reports a control as disabled also when a parent of it is disabled, so a true result
    // speaks for the whole chain of parents.
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); }
    // Compares with BST_CHECKED, so a box in the indeterminate state counts as not checked.
    static bool Checked(CWnd& window, int id) { return window.IsDlgButtonChecked(id) == BST_CHECKED; }
    // The cast is unchecked: the id must belong to a combo box, or using the result is undefined
    // behaviour.
    static QComboBox* Combo(CWnd& window, int id) {
        return static_cast<QComboBox*>(window.GetDlgItem(id)->GetWidget());
    }
    // Returns the texts in the order of the combo box; a test that doesn't care about the order
    // sorts them itself.
    static std::vector<std::string> Rows(QComboBox* combo) {
        std::vector<std::string> rows;
        for (int i = 0; i < combo->count(); ++i)
            rows.push_back(Text(FromQt(combo->itemText(i))));
        return rows;
    }
    // Holds a heading line and no records, which is enough because these windows only look for the
    // file and the tests read nothing from it. Returns the full path.
    std::string MakeFile(const std::string& name) {
        const std::string path = Path(name);
        vqtest::WriteWholeFile(path, "ID,Name\r\n");
        return path;
    }
};

// Customer and supplier import options

TEST_F(ImportWindowsTest, CustomerImportShowsTheKindsTextsAndTheGivenTypeFixed) {
    // The hook compares five texts per kind. The last row differs from the first only in its small
    // "s", and it must fall back to the customer texts.
    const struct {
        const char* kind;
        const char* caption;
        const char* typeLabel;
        const char* fileLabel;
        const char* overwrite;
        const char* update;
    } cases[] = {
        {"Supplier", "Import Suppliers", "Supplier &type:", "Supplier &import file:",
         "Over&write suppliers with same ID", "&Update information in existing suppliers"},
        {"Customer", "Import Customers", "Customer &type:", "Customer &import file:",
         "Over&write customers with same ID", "&Update information in existing customers"},
        // Only the exact kind takes the supplier texts.
        {"supplier", "Import Customers", "Customer &type:", "Customer &import file:",
         "Over&write customers with same ID", "&Update information in existing customers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Type 3 is the fourth name, counted from zero, which is why the combo box is expected to
        // show "Amazon Seller Central".
        CImportCustomersDlg dialog(c.kind, 3, "", false, false);
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetWindowText()), c.caption);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPCUST_TYPE_LABEL)), c.typeLabel);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPCUST_FILE_LABEL)), c.fileLabel);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPCUST_OVERWRITE)), c.overwrite);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPCUST_UPDATE)), c.update);
            QComboBox* types = Combo(window, IDC_IMPCUST_TYPE);
            EXPECT_EQ(types->count(), 15);
            EXPECT_EQ(Text(FromQt(types->currentText())), "Amazon Seller Central");
            EXPECT_EQ(Text(FromQt(types->itemText(14))), "Other Shop");
            // The type comes from the caller, so the box displays it but can't be changed.
            EXPECT_FALSE(Enabled(window, IDC_IMPCUST_TYPE));
            Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

// Opens with overwrite off and update ticked. Overwrite is clicked three times, off to on to off
// to on, and ends true; update is clicked once, true to false. Disabling the update box in between
// must not bring its tick back, so it ends false.
TEST_F(ImportWindowsTest, CustomerUpdateBoxFollowsTheOverwriteBox) {
    CImportCustomersDlg dialog("Customer", 0, MakeFile("customers.csv").c_str(), false, true);
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_FALSE(Enabled(window, IDC_IMPCUST_UPDATE));
        Click(window, IDC_IMPCUST_OVERWRITE);
        EXPECT_TRUE(Enabled(window, IDC_IMPCUST_UPDATE));
        Click(window, IDC_IMPCUST_UPDATE);
        Click(window, IDC_IMPCUST_OVERWRITE);
        EXPECT_FALSE(Enabled(window, IDC_IMPCUST_UPDATE));
        Click(window, IDC_IMPCUST_OVERWRITE);
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.m_bOverwriteExisting);
    EXPECT_FALSE(dialog.m_bUpdateExisting);
}

// Runs the same clicks over no name, a name without a file and a real file. Only the last may
// close the window with OK; the other two must give one message and leave it open.
TEST_F(ImportWindowsTest, CustomerImportOkNeedsAnExistingFile) {
    const std::string existing = MakeFile("suppliers.csv");
    const struct {
        std::string file;
        const char* message; // none: the window closes
    } cases[] = {
        {"", "You must enter a filename to import Supplier from"},
        {Path("missing.csv"), "The Supplier import file does not exist"},
        {existing, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        vqtest::ScriptedMessageBoxes boxes;
        CImportCustomersDlg dialog("Supplier", 1, "", true, false);
        bool stayedOpen = false;
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_IMPCUST_FILE, c.file.c_str());
            Click(window, IDOK);
            // Asks whether the modal loop goes on after OK. It has to be read before the Cancel
            // click, which would end the loop and hide the answer.
            stayedOpen = window.ContinueModal();
            // A refused OK leaves DoModal running, so the hook must cancel or the test would not
            // get past it.
            if (stayedOpen)
                Click(window, IDCANCEL);
        });
        const INT_PTR result = dialog.DoModal();
        if (c.message) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDCANCEL);
            // ASSERT rather than EXPECT, because the next line indexes the first box.
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, c.message);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.Shown().empty());
            EXPECT_EQ(Text(dialog.m_sFile), existing);
            EXPECT_TRUE(dialog.m_bOverwriteExisting);
        }
    }
}

// The handler takes the place of the system's file dialog: it keeps the request for later checks,
// fills in a path and returns true for a file chosen. The path need not exist, since browsing only
// puts it in the edit box and the window is then cancelled.
TEST_F(ImportWindowsTest, CustomerBrowseStartsFromTheFileAndOffersCsv) {
    FileDialogRequest asked;
    SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
        // Copied, because the checks run after DoModal, when the request passed by reference may
        // be gone.
        asked = request;
        chosen = "/data/new customers.csv";
        return true;
    });
    CImportCustomersDlg dialog("Customer", 0, "/data/old.csv", false, false);
    CWnd::SetModalHook([&](CWnd& window) {
        Click(window, IDC_IMPCUST_BROWSE);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPCUST_FILE)), "/data/new customers.csv");
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(Text(asked.initialPath), "/data/old.csv");
    EXPECT_EQ(Text(asked.filter), "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|");
    // Tests this one bit, so other flags in the request don't matter.
    EXPECT_TRUE(asked.flags & OFN_FILEMUSTEXIST);
}

// Products made from order lines

TEST_F(ImportWindowsTest, ProductDetailsStartWithTheDefaultsAndKeepWhatOkConfirmed) {
    {
        // The inner block destroys the dialog before the settings are loaded, so the later checks
        // read what was stored and not what the dialog still held.
        CImportProductDetailsDlg dialog;
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_TRUE(Checked(window, IDC_PRODDET_IMPORT_DETAILS));
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_PRODDET_SECTION)), "Products");
            EXPECT_TRUE(Enabled(window, IDC_PRODDET_SECTION));
            EXPECT_FALSE(Checked(window, IDC_PRODDET_SKU_AUTO));
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_PRODDET_NEXT_SKU)), "SKU00001");
            // The number field follows the automatic SKU box: disabled while that is off, though
            // its default is already shown, and enabled by the click that follows.
            EXPECT_FALSE(Enabled(window, IDC_PRODDET_NEXT_SKU));
            Click(window, IDC_PRODDET_SKU_AUTO);
            EXPECT_TRUE(Enabled(window, IDC_PRODDET_NEXT_SKU));
            window.SetDlgItemText(IDC_PRODDET_NEXT_SKU, "AB0042");
            // Unticks the details, which disables the section but must keep its text: "Products"
            // is still expected in the stored settings below.
            Click(window, IDC_PRODDET_IMPORT_DETAILS);
            EXPECT_FALSE(Enabled(window, IDC_PRODDET_SECTION));
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(Text(dialog.m_values.m_sNextSku), "AB0042");
    }
    ProductDetailsImportSettings stored;
    stored.Load();
    EXPECT_TRUE(stored.m_bSkuAuto);
    EXPECT_FALSE(stored.m_bImportDetails);
    EXPECT_EQ(Text(stored.m_sNextSku), "AB0042");
    EXPECT_EQ(Text(stored.m_sSection), "Products");

    // A second window has to come up in the state just stored, with the enabled and disabled
    // fields matching and not only the texts.
    CImportProductDetailsDlg again;
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_PRODDET_NEXT_SKU)), "AB0042");
        EXPECT_TRUE(Enabled(window, IDC_PRODDET_NEXT_SKU));
        EXPECT_FALSE(Enabled(window, IDC_PRODDET_SECTION));
        Click(window, IDCANCEL);
    });
    again.DoModal();
}

// Changes both a box and a text before cancelling, so that storing either of them would show
// against the defaults loaded afterwards.
TEST_F(ImportWindowsTest, ProductDetailsCancelStoresNothing) {
    CImportProductDetailsDlg dialog;
    CWnd::SetModalHook([&](CWnd& window) {
        Click(window, IDC_PRODDET_SKU_AUTO);
        window.SetDlgItemText(IDC_PRODDET_NEXT_SKU, "X1");
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
    ProductDetailsImportSettings stored;
    stored.Load();
    EXPECT_FALSE(stored.m_bSkuAuto);
    EXPECT_EQ(Text(stored.m_sNextSku), "SKU00001");
}

// Native import options

TEST_F(ImportWindowsTest, NativeOptionsShowTheTypesValuesAndSaveThemUnderItsNames) {
    // The three constructor values select the stored set. The dialog and the object that reads
    // back must get the same three, or they would work on another type's options.
    CNativeImportOptions stored(true, true, 2);
    stored.m_sVatCountryCodes = "France,Italy";
    stored.m_bSplitVat = true;
    stored.m_nDateFormat = 2;
    ASSERT_TRUE(stored.Save());

    // With the fourth argument false no shop format chooser appears, even though the last one is
    // -1; the hook therefore meets only the options window.
    CNativeImportOptionsDlg dialog(true, true, 2, false, -1);
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(Text(window.GetWindowText()), "Fennick File Options");
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATOPT_USE_HEADING)),
                  "&Use Fennick File compatible header for order import file");
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATOPT_VAT_COUNTRIES)), "France,Italy");
        // The position in the date combo box is the stored number itself: 2 was saved and is shown
        // as index 2, and index 4 chosen below comes back as 4.
        EXPECT_EQ(Combo(window, IDC_NATOPT_DATE_FORMAT)->currentIndex(), 2);
        EXPECT_EQ(Rows(Combo(window, IDC_NATOPT_FORMAT)).front(), "Custom format");
        EXPECT_EQ(Combo(window, IDC_NATOPT_FORMAT)->count(), kShopFormatCount);
        // No own header yet: the header and its format wait for the box.
        EXPECT_FALSE(Enabled(window, IDC_NATOPT_HEADING));
        EXPECT_FALSE(Enabled(window, IDC_NATOPT_FORMAT));
        EXPECT_TRUE(Enabled(window, IDC_NATOPT_VAT_COUNTRIES));
        // Three dependencies are checked here: the heading and format follow the heading box, the
        // countries follow the VAT split, and the locations box follows the don't-split box.
        EXPECT_FALSE(Enabled(window, IDC_NATOPT_DONT_SPLIT_LOCATIONS));
        Click(window, IDC_NATOPT_USE_HEADING);
        EXPECT_TRUE(Enabled(window, IDC_NATOPT_HEADING));
        window.SetDlgItemText(IDC_NATOPT_HEADING, "Order ID,NA,Invoice Customer");
        Click(window, IDC_NATOPT_DONT_SPLIT);
        EXPECT_TRUE(Enabled(window, IDC_NATOPT_DONT_SPLIT_LOCATIONS));
        // The split was stored as on, so this click turns it off, and the country list is disabled
        // with it.
        Click(window, IDC_NATOPT_SPLIT_VAT);
        EXPECT_FALSE(Enabled(window, IDC_NATOPT_VAT_COUNTRIES));
        Combo(window, IDC_NATOPT_DATE_FORMAT)->setCurrentIndex(4);
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);

    // A fresh object, so the values can only come from storage.
    CNativeImportOptions read(true, true, 2);
    ASSERT_TRUE(read.Load());
    EXPECT_TRUE(read.m_bUseNewHeading);
    EXPECT_EQ(Text(read.m_sNewHeading), "Order ID,NA,Invoice Customer");
    EXPECT_TRUE(read.m_bDontSplitVat);
    EXPECT_FALSE(read.m_bSplitVat);
    EXPECT_EQ(read.m_nDateFormat, 4);
    // Another type's values are its own.
    CNativeImportOptions other(true, false, 2);
    // Differs from the set above in the second value alone. Loading succeeds although this test
    // saved nothing for it, and the heading switched on above must not appear here.
    ASSERT_TRUE(other.Load());
    EXPECT_FALSE(other.m_bUseNewHeading);
}

// The first argument false means no VAT. The retail price box stays enabled, which shows that only
// the VAT controls are turned off and not the whole window.
TEST_F(ImportWindowsTest, NativeOptionsWithoutVatLeaveTheVatSplitOff) {
    CNativeImportOptionsDlg dialog(false, false, 0, false, -1);
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_FALSE(Enabled(window, IDC_NATOPT_SPLIT_VAT));
        EXPECT_FALSE(Enabled(window, IDC_NATOPT_DONT_SPLIT));
        EXPECT_FALSE(Enabled(window, IDC_NATOPT_VAT_COUNTRIES));
        EXPECT_TRUE(Enabled(window, IDC_NATOPT_RETAIL_PRICES));
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Each case first stores date format 3 with both price flags on, then opens the window and
// confirms it. A shop format overwrites those values: PayPal turns the date to 0 and both flags
// off. The standard row and a cancelled chooser must both leave them at 3, true and true, with no
// heading of its own.
TEST_F(ImportWindowsTest, NativeOptionsApplyTheShopFormatChosenAsTheyOpen) {
    // The chooser counts from the standard layout: 4 is "Pinnacle Cart", 6 "PayPal".
    const struct {
        int format;   // given to the window; -1 asks the chooser
        int answered; // the chooser's row, -1 cancelled
        bool useHeading;
        long importFormat;
        long dateFormat;
        bool retail;
        bool vatExclusive;
        // Names in the resulting heading, counted as commas plus one.
        int headingNames;
    } cases[] = {
        {4, -1, true, kFormatPinnacleCart, 4, true, true, 204},
        {-1, 6, true, kFormatPayPal, 0, false, false, 26},
        {-1, 0, false, kFormatCustom, 3, true, true, 25},
        {-1, -1, false, kFormatCustom, 3, true, true, 25},
    };
    for (const auto& c : cases) {
        // Gives every case its own number in a failure message: 39, -4, -10 and -11.
        SCOPED_TRACE(c.format * 10 + c.answered);
        CNativeImportOptions start(true, false, 5);
        start.m_nDateFormat = 3;
        start.m_bRetailPrices = true;
        start.m_bVatExclusive = true;
        ASSERT_TRUE(start.Save());
        bool chooserShown = false;
        CNativeImportOptionsDlg dialog(true, false, 5, true, c.format);
        CWnd::SetModalHook([&](CWnd& window) {
            // The hook is called for the chooser as well as for the options window, and the
            // address tells them apart. Each branch must close the window it was given, as the
            // chooser runs while the options window is still opening.
            if (&window != &dialog) {
                chooserShown = true;
                auto* list = static_cast<QListWidget*>(window.GetDlgItem(IDC_FORMAT_CHOICES)->GetWidget());
                // One row more than there are shop formats, because the standard layout stands in
                // front of them. The rows are therefore shifted by one against the format combo
                // box, which begins with "Custom format".
                EXPECT_EQ(list->count(), kShopFormatCount + 1);
                EXPECT_EQ(Text(FromQt(list->item(0)->text())), "Standard FNKD format");
                EXPECT_EQ(list->currentRow(), 0);
                if (c.answered < 0) {
                    // Cancelling the chooser doesn't cancel the options window: the hook is called
                    // again for that one and confirms it.
                    Click(window, IDCANCEL);
                    return;
                }
                list->setCurrentRow(c.answered);
                Click(window, IDOK);
                return;
            }
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // The chooser is expected only when no format was given, so the first case must go
        // straight to the options.
        EXPECT_EQ(chooserShown, c.format == -1);
        CNativeImportOptions read(true, false, 5);
        ASSERT_TRUE(read.Load());
        EXPECT_EQ(read.m_bUseNewHeading, c.useHeading);
        EXPECT_EQ(read.m_nImportFormat, c.importFormat);
        EXPECT_EQ(read.m_nDateFormat, c.dateFormat);
        EXPECT_EQ(read.m_bRetailPrices, c.retail);
        EXPECT_EQ(read.m_bVatExclusive, c.vatExclusive);
        // Remove deletes the commas from the string and returns how many there were, so 25 names
        // give 24 plus one. It changes the heading, so nothing may compare the text after this.
        EXPECT_EQ(read.m_sNewHeading.Remove(',') + 1, c.headingNames);
    }
}

// Moving orders to another site

class MoveOrdersTest : public ImportWindowsTest {
protected:
    void SetUp() override {
        ImportWindowsTest::SetUp();
        // A site is a folder under "websites". "B" and "b" must become two folders, which takes a
        // file system that tells upper from lower case.
        for (const char* site : {"A", "B", "C", "b"})
            fs::create_directories(Path("data/websites/") + site);
        dataFolder = Path("data").c_str();
    }
    // The orders window's list: 40 rows, those given ticked.
    void FillSource(const std::vector<int>& ticked) {
        // Replaces the previous host and its list, so a pointer to the old list must no longer be
        // in use when this is called again.
        host = std::make_unique<SourceHost>(Template(R"rc(
900 DIALOGEX 0, 0, 300, 200
CAPTION "Orders"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "",1010,"SysListView32",LVS_REPORT | WS_BORDER | WS_TABSTOP,7,7,280,180
END
)rc"));
        // Creating the window runs its data exchange, which ties m_list to control 1010. Before
        // that the list has no window to add columns or rows to.
        ASSERT_TRUE(host->Create());
        CListCtrl& list = host->m_list;
        // The checkbox style has to be on before SetCheck below, because the ticks are part of
        // what it provides; the existing styles are kept.
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
        list.InsertColumn(0, "Order", LVCFMT_LEFT, 60);
        list.InsertColumn(1, "Customer", LVCFMT_LEFT, 120);
        for (int i = 0; i < 40; ++i) {
            // Rows count from zero and order names from one: row 2 holds "Order 3", and row 39
            // holds "Order 40".
            const int row = list.InsertItem(i, Numbered("Order ", i + 1));
            list.SetItemText(row, 1, Numbered("Customer ", i + 1));
        }
        for (int row : ticked)
            list.SetCheck(row);
    }
    static CString Numbered(const char* text, int n) {
        CString result;
        result.Format("%s%d", text, n);
        return result;
    }

    // A minimal parent window for the source list. The list is public because the tests give its
    // address to the move window, so the host must outlive that dialog.
    class SourceHost : public CDialog {
    public:
        using CDialog::CDialog;
        CListCtrl m_list;

    protected:
        void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1010, m_list); }
    };

    CString dataFolder;
    // Owns the window behind the list pointer handed to the dialogs.
    std::unique_ptr<SourceHost> host;
};

// The list, its count line, the button and the question name the orders of the choice, on opening
// and after the other choice is clicked: every row for all orders, the ticked rows for the others.
TEST_F(MoveOrdersTest, ListCountButtonAndQuestionShowTheOrdersOfTheChoice) {
    const struct {
        // Zero-based row numbers, so 2, 17 and 39 stand for orders 3, 18 and 40.
        std::vector<int> ticked;
        // The choice the window opens on, then the one clicked.
        int opensOn;
        int clicked;
        // With a single order shown, its name is given three times, because first, second and last
        // are then the same row.
        std::vector<std::string> rows; // first, second and last order shown
        int rowCount;
        const char* count;
        const char* question;
    } cases[] = {
        {{2, 17, 39},
         0,
         0,
         {"Order 1", "Order 2", "Order 40"},
         40,
         "40 orders",
         "Are you sure that you want to move 40 orders?"},
        {{2, 17, 39},
         0,
         1,
         {"Order 3", "Order 18", "Order 40"},
         3,
         "3 orders",
         "Are you sure that you want to move 3 orders?"},
        {{2, 17, 39},
         1,
         0,
         {"Order 1", "Order 2", "Order 40"},
         40,
         "40 orders",
         "Are you sure that you want to move 40 orders?"},
        {{17},
         1,
         1,
         {"Order 18", "Order 18", "Order 18"},
         1,
         "1 order",
         "Are you sure that you want to move 1 order?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ticked.size()) + " ticked, choice " + std::to_string(c.opensOn) +
                     " then " + std::to_string(c.clicked));
        FillSource(c.ticked);
        vqtest::ScriptedMessageBoxes boxes;
        boxes.Answer(IDYES);
        // The number of ticked orders is passed separately from the list, so it is taken from the
        // same vector that set the ticks.
        CMoveOrdersDlg dialog(static_cast<long>(c.ticked.size()), dataFolder, "B");
        dialog.m_pSourceList = &host->m_list;
        dialog.m_sTargetSite = "C";
        dialog.m_nSelection = c.opensOn;
        CWnd::SetModalHook([&](CWnd& window) {
            auto* own = static_cast<QTreeWidget*>(window.GetDlgItem(IDC_MOVE_LIST)->GetWidget());
            EXPECT_EQ(Text(FromQt(own->headerItem()->text(1))), "Customer");
            // Clicked even where the window already opens on this choice; choosing it again must
            // change nothing.
            Click(window, c.clicked == 1 ? IDC_MOVE_TICKED : IDC_MOVE_ALL);
            // Checked with ASSERT because the lines below index the rows, and Qt returns a null
            // pointer for a row that isn't there.
            ASSERT_EQ(own->topLevelItemCount(), c.rowCount);
            EXPECT_EQ(Text(FromQt(own->topLevelItem(0)->text(0))), c.rows[0]);
            // The minimum keeps the index in range: with one row it is min(1, 0), which is row 0
            // again.
            EXPECT_EQ(Text(FromQt(own->topLevelItem(std::min(1, c.rowCount - 1))->text(0))), c.rows[1]);
            EXPECT_EQ(Text(FromQt(own->topLevelItem(c.rowCount - 1)->text(0))), c.rows[2]);
            // Cutting the six characters of "Order " from "Order 40" leaves "40", so the second
            // column must read "Customer 40". This shows that both columns were copied from the
            // same row.
            EXPECT_EQ(Text(FromQt(own->topLevelItem(c.rowCount - 1)->text(1))),
                      "Customer " + c.rows[2].substr(6));
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_MOVE_COUNT)), c.count);
            // The button is "Move " plus the text of the count line, so the singular carries over
            // as "Move 1 order".
            EXPECT_EQ(Text(window.GetDlgItemText(IDOK)), std::string("Move ") + c.count);
            EXPECT_TRUE(Enabled(window, IDC_MOVE_LIST));
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, c.question);
        // OK hands the clicked choice back in the member that set the opening one.
        EXPECT_EQ(dialog.m_nSelection, c.clicked);
        EXPECT_EQ(Text(dialog.m_sTargetSite), "C");
        // Takes the window down before the next pass builds a new host; the dialog that pointed to
        // its list has finished by now.
        host->DestroyWindow();
    }
}

// A list of thousands of orders: the button's caption and the count line show the whole count.
TEST_F(MoveOrdersTest, AFourDigitCountFitsTheButtonAndTheCountLine) {
    FillSource({});
    // FillSource already made rows 0 to 39, so this adds 2560 more and reaches 2600.
    for (int i = 40; i < 2600; ++i)
        host->m_list.InsertItem(i, Numbered("Order ", i + 1));
    CMoveOrdersDlg dialog(0, dataFolder, "B");
    dialog.m_pSourceList = &host->m_list;
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(Text(window.GetDlgItemText(IDOK)), "Move 2600 orders");
        for (int id : {IDOK, IDC_MOVE_COUNT}) {
            QWidget* control = window.GetDlgItem(id)->GetWidget();
            // sizeHint is the width Qt wants for the control with its present text; a wider hint
            // than the real width would mean a cut caption.
            EXPECT_LE(control->sizeHint().width(), control->width()) << id;
        }
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
}

// The current site is left out, and a remembered target is selected if it is still offered. An
// unknown or empty target falls back to "A".
TEST_F(MoveOrdersTest, SitesOfferAllButTheCurrentOneWithTheRememberedTargetSelected) {
    const struct {
        const char* current;
        const char* target;
        std::vector<std::string> offered;
        const char* selected;
    } cases[] = {
        {"B", "C", {"A", "b", "C"}, "C"},
        // Names are compared exactly: "b" is another site than "B".
        {"B", "b", {"A", "b", "C"}, "b"},
        {"B", "Gone", {"A", "b", "C"}, "A"},
        {"b", "", {"A", "B", "C"}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        CMoveOrdersDlg dialog(0, dataFolder, c.current);
        dialog.m_sTargetSite = c.target;
        CWnd::SetModalHook([&](CWnd& window) {
            QComboBox* sites = Combo(window, IDC_MOVE_SITES);
            std::vector<std::string> offered = Rows(sites);
            // Sorting both sides makes the test independent of the order in which the sites are
            // listed. The sort goes by character code, which puts "b" after "C", so the expected
            // names need it as well.
            std::sort(offered.begin(), offered.end());
            std::vector<std::string> expected = c.offered;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(offered, expected);
            EXPECT_EQ(Text(FromQt(sites->currentText())), c.selected);
            Click(window, IDCANCEL);
        });
        dialog.DoModal();
    }
}

// The window is told to open on the ticked orders although there are none. It must switch to all
// orders, with the ticked choice disabled.
TEST_F(MoveOrdersTest, WithoutTickedOrdersOnlyAllOrdersCanBeMoved) {
    FillSource({});
    CMoveOrdersDlg dialog(0, dataFolder, "B");
    dialog.m_pSourceList = &host->m_list;
    dialog.m_nSelection = 1;
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_FALSE(Enabled(window, IDC_MOVE_TICKED));
        EXPECT_TRUE(Checked(window, IDC_MOVE_ALL));
        EXPECT_EQ(
            static_cast<QTreeWidget*>(window.GetDlgItem(IDC_MOVE_LIST)->GetWidget())->topLevelItemCount(),
            40);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_MOVE_COUNT)), "40 orders");
        EXPECT_EQ(Text(window.GetDlgItemText(IDOK)), "Move 40 orders");
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
    // The window was cancelled, so this 0 was set while opening and not by OK.
    EXPECT_EQ(dialog.m_nSelection, 0);
}

// Changes the site, presses OK and answers the question with something other than yes. The window
// must stay open, and the cancel that follows must leave the caller's target as it was. No source
// list is given, so the question has to come up without one.
TEST_F(MoveOrdersTest, AnythingButYesKeepsTheWindowOpenAndTheTargetUnchanged) {
    for (int answer : {IDNO, IDCANCEL}) {
        SCOPED_TRACE(answer);
        vqtest::ScriptedMessageBoxes boxes;
        boxes.Answer(answer);
        CMoveOrdersDlg dialog(0, dataFolder, "B");
        dialog.m_sTargetSite = "C";
        bool stayedOpen = false;
        CWnd::SetModalHook([&](CWnd& window) {
            // Takes whichever site is listed first; the remembered "C" must survive this selection
            // in the dialog's member.
            Combo(window, IDC_MOVE_SITES)->setCurrentIndex(0);
            Click(window, IDOK);
            stayedOpen = window.ContinueModal();
            Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        // One question only: cancelling the window afterwards must not ask again.
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(Text(dialog.m_sTargetSite), "C");
    }
}

// Codes and choices are not a fixed distance apart: 32, 33 and 35 belong to choices 0, 1 and 3,
// but 40 and 41 to 5 and 6. The unknown code 99 shows choice 0, and OK then returns 32 in its
// place.
TEST_F(MoveOrdersTest, AutomaticMoveShowsTheAgeOfItsCodeAndHandsBackTheCodeOfTheChoice) {
    const struct {
        long storedCode;
        int shownChoice;
        int clicked; // -1: left as shown
        long codeAfterOk;
    } cases[] = {
        {40, 5, -1, 40},
        {32, 0, -1, 32},
        {41, 6, -1, 41},
        {99, 0, -1, 32},
        {40, 5, IDC_AUTOMOVE_AGE3, 35},
        {32, 0, IDC_AUTOMOVE_AGE1, 33},
    };
    // The position in this array is the number of the choice, which the loop below compares with
    // shownChoice.
    const int ages[] = {IDC_AUTOMOVE_AGE0, IDC_AUTOMOVE_AGE1, IDC_AUTOMOVE_AGE2, IDC_AUTOMOVE_AGE3,
                        IDC_AUTOMOVE_AGE4, IDC_AUTOMOVE_AGE5, IDC_AUTOMOVE_AGE6};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedCode * 100 + c.clicked);
        CMoveAutoOrdersDlg dialog(dataFolder, "B");
        // The age choices are disabled while the switch is off, so it is set here to let the
        // clicks take effect.
        dialog.m_bOn = true;
        dialog.m_nAgeCode = c.storedCode;
        dialog.m_sTargetSite = "C";
        CWnd::SetModalHook([&](CWnd& window) {
            // Goes through all seven buttons, so a second one checked by mistake would fail as
            // well.
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(Checked(window, ages[i]), i == c.shownChoice) << i;
            if (c.clicked >= 0)
                Click(window, c.clicked);
            Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_nAgeCode, c.codeAfterOk);
        EXPECT_EQ(Text(dialog.m_sTargetSite), "C");
    }
}

// Tests both ends of the range and the values next to them: 1 and 365 pass, 0 and 366 don't, and
// neither does a text that isn't a number.
TEST_F(MoveOrdersTest, AutomaticMoveControlsFollowItsSwitchAndDaysMustBe1To365) {
    const struct {
        const char* days;
        bool accepted;
    } cases[] = {{"1", true}, {"365", true}, {"0", false}, {"366", false}, {"a week", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        vqtest::ScriptedMessageBoxes boxes;
        CMoveAutoOrdersDlg dialog(dataFolder, "B");
        dialog.m_bOn = false;
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_FALSE(Enabled(window, IDC_AUTOMOVE_SITES));
            EXPECT_FALSE(Enabled(window, IDC_AUTOMOVE_DAYS));
            EXPECT_FALSE(Enabled(window, IDC_AUTOMOVE_AGE4));
            Click(window, IDC_AUTOMOVE_ON);
            EXPECT_TRUE(Enabled(window, IDC_AUTOMOVE_SITES));
            EXPECT_TRUE(Enabled(window, IDC_AUTOMOVE_NO_ASK));
            EXPECT_TRUE(Enabled(window, IDC_AUTOMOVE_AGE4));
            // Entered after the switch is clicked, as the field is disabled before that.
            window.SetDlgItemText(IDC_AUTOMOVE_DAYS, c.days);
            Click(window, IDOK);
            // A refused number leaves the window open, so it is cancelled here and DoModal returns
            // IDCANCEL, which the check below takes as the refusal.
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL);
        // A message must appear exactly when the number is refused, so an empty list equals
        // acceptance.
        EXPECT_EQ(boxes.Shown().empty(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(dialog.m_bOn);
            EXPECT_EQ(dialog.m_nDays, atol(c.days));
        }
    }
}

// The product file import prompt

TEST_F(ImportWindowsTest, ProductImportStartsInUpdateModeAndTheSaveFlagFollowsTheMode) {
    // The mode -1 stands for none given, and the window then starts on mode 1.
    CImportProductsDlg dialog(0, "", -1, true);
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_TRUE(Checked(window, IDC_IMPPROD_MODE1));
        EXPECT_TRUE(Enabled(window, IDC_IMPPROD_SAVE_FLAG));
        EXPECT_FALSE(Enabled(window, IDC_IMPPROD_TYPE));
        EXPECT_EQ(Text(FromQt(Combo(window, IDC_IMPPROD_TYPE)->currentText())), "Fennick");
        Click(window, IDC_IMPPROD_MODE0);
        // The save flag can be used in modes 1 and 2 but not in mode 0; the hook goes through all
        // three to see it switched off and on again.
        EXPECT_FALSE(Enabled(window, IDC_IMPPROD_SAVE_FLAG));
        Click(window, IDC_IMPPROD_MODE2);
        EXPECT_TRUE(Enabled(window, IDC_IMPPROD_SAVE_FLAG));
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// RunProductImportWindow makes the window itself and calls the given function only after an
// accepted OK. Its first four arguments go in as starting values and come back changed when the
// import ran; after a refused file the path and the mode must be as they were.
TEST_F(ImportWindowsTest, ProductImportOkNeedsAnExistingFileAndHandsTheValuesToTheImport) {
    const std::string existing = MakeFile("products.csv");
    const struct {
        std::string file;
        const char* message; // none: the window closes and the import runs
    } cases[] = {
        {"", "You must enter a filename to import products from"},
        {Path("no such file.csv"), "The products import file does not exist."},
        {existing, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        vqtest::ScriptedMessageBoxes boxes;
        int typeIndex = 0;
        // A starting value that differs from the paths entered below, so the check can tell an
        // untouched argument from one written back.
        CString file = "typed over";
        int mode = -1;
        bool save = false;
        std::vector<std::string> imports;
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_IMPPROD_FILE, c.file.c_str());
            Click(window, IDC_IMPPROD_MODE2);
            // The flag starts as false, so one click turns it on and the import is expected to
            // receive "save".
            Click(window, IDC_IMPPROD_SAVE_FLAG);
            Click(window, IDOK);
            if (window.ContinueModal())
                Click(window, IDCANCEL);
        });
        const bool ran =
            RunProductImportWindow(typeIndex, file, mode, save, [&](int t, const CString& f, int m, bool s) {
                // Joins the four values into one string, so a single comparison covers them all:
                // type 0, the path, mode 2 and the flag give "0|path|2|save".
                imports.push_back(std::to_string(t) + "|" + Text(f) + "|" + std::to_string(m) + "|" +
                                  (s ? "save" : "all"));
            });
        if (c.message) {
            EXPECT_FALSE(ran);
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, c.message);
            EXPECT_TRUE(imports.empty());
            EXPECT_EQ(Text(file), "typed over");
            EXPECT_EQ(mode, -1);
        } else {
            EXPECT_TRUE(ran);
            EXPECT_TRUE(boxes.Shown().empty());
            // The import must run once, not once more for a second close of the window.
            ASSERT_EQ(imports.size(), 1u);
            EXPECT_EQ(imports[0], "0|" + existing + "|2|save");
            EXPECT_EQ(Text(file), existing);
            EXPECT_EQ(mode, 2);
            EXPECT_TRUE(save);
        }
    }
}

// The index picks the file types: 5, "RomanCart", asks for ZIP, 2, "Amazon Marketplace", for TXT
// and DAT, and 7, "eBid", for TSV. Index 0, "Fennick", gets CSV.
TEST_F(ImportWindowsTest, ProductImportBrowseOffersTheFileTypesOfTheOrderType) {
    const struct {
        int typeIndex;
        const char* extension;
        const char* filter;
    } cases[] = {
        {5, "*.zip, *.*", "ZIP Files (*.zip)|*.zip|All Files (*.*)|*.*|"},
        {2, "*.txt, *.*", "TXT Files (*.txt)|*.txt|DAT Files (*.dat)|*.dat|All Files (*.*)|*.*|"},
        {7, "*.tsv, *.*", "TSV Files (*.tsv)|*.tsv|All Files (*.*)|*.*|"},
        {0, "*.csv, *.*", "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeIndex);
        FileDialogRequest asked;
        SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
            asked = request;
            // The same ZIP path is returned for every type, and the window must show it even where
            // the filter asked for something else.
            chosen = "/data/picked.zip";
            return true;
        });
        CImportProductsDlg dialog(c.typeIndex, "", 0, false);
        CWnd::SetModalHook([&](CWnd& window) {
            Click(window, IDC_IMPPROD_BROWSE);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPPROD_FILE)), "/data/picked.zip");
            Click(window, IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(Text(asked.filter), c.filter);
        // The default extension is a list of patterns that begins with the type's own and ends
        // with "*.*", so it is compared as a whole text.
        EXPECT_EQ(Text(asked.defaultExtension), c.extension);
        EXPECT_TRUE(asked.flags & OFN_FILEMUSTEXIST);
    }
}

} // namespace
