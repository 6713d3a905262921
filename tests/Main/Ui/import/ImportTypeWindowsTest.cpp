// The import-type windows offscreen: each opens from its template with the values handed in, and
// what OK hands back is what the import run reads (the FTP and Amazon records through their
// readers). The retrieval test fetches from a real FTP server on 127.0.0.1.
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/Ui/import/ImportTypeAmazonSCDlg.h"
#include "Main/Ui/import/ImportTypeDlg.h"
#include "Main/Ui/import/ImportTypeNativeDlg.h"
#include "Main/Ui/import/SelectImportTypeDlg.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Main/import/AmazonSCSettingsRecord.h"
#include "Main/import/ImportTypeChoices.h"
#include "Main/import/RemoteFileRecord.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/QtText.h"
#include "support/AfxText.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vqtest::Text;

// Order type n is named by entry n. Types 14 and 15 share a name to show which code OK picks.
const char* const kTypeWindowNames[] = {"Native File",
                                        "eBay",
                                        "Amazon Marketplace",
                                        "Amazon Seller Central",
                                        "PlayTrade",
                                        "RomanCart",
                                        "FTP Native",
                                        "eBid",
                                        "osCommerce",
                                        "Corvex",
                                        "CubeCart",
                                        "Interspire",
                                        "eDirectory",
                                        "X-Cart",
                                        "Other",
                                        "Other"};

// Shared fixture for the window tests. Each test hands CWnd::SetModalHook a lambda that plays the
// user: it runs on the open window during DoModal, reads and sets controls, and ends by clicking
// OK or Cancel. What the window hands back is then read from the dialog object after DoModal
// returns.
class ImportTypeWindowsTest : public vqtest::UiTest {
protected:
    // The base SetUp comes first because the lines after it write below ProgramFolder(). Three
    // help pages are written here, so a row whose page is not among them has no file, and the OK
    // test relies on that for X-Cart.
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        fs::create_directories(ProgramFolder() + "/Help");
        vqtest::WriteOrderTypeNames(ProgramFolder(), kTypeWindowNames);
        // The name list is global. Emptying it drops the names an earlier test left, so they can
        // not stand in for the ones just written.
        g_OrderTypeNameList.RemoveAll();
        // Each page's text holds its own file name, so the text shown in the browser tells which
        // page was loaded.
        for (const char* page :
             {"EbayOrders.html", "AmazonSellerCentralOrders.html", "FennickOrdersAutoFNKD.html"})
            vqtest::WriteWholeFile(ProgramFolder() + "/Help/" + page,
                                   std::string("<html><body><p>Help: ") + page + "</p></body></html>");
    }
    // The file dialog handler is a lambda that refers to locals of the test body, which are gone
    // by now, so it is taken out. The global name list is emptied so this test's names do not
    // reach the next one.
    void TearDown() override {
        SetFileDialogHandler(nullptr);
        g_OrderTypeNameList.RemoveAll();
        UiTest::TearDown();
    }

    // Asks isHidden and not isVisible: Qt reports a widget as not visible while a parent is not
    // shown, whereas isHidden is about the widget's own state. The id must exist in the window,
    // since the result of GetDlgItem is used unchecked.
    static bool Visible(CWnd& window, int id) { return !window.GetDlgItem(id)->GetWidget()->isHidden(); }
    // Qt also reports a widget as disabled when one of its parents is disabled.
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); }
    // The cast is unchecked, so the id has to belong to a list control. Combo below has the same
    // rule for combo boxes.
    static QListWidget* List(CWnd& window, int id) {
        return static_cast<QListWidget*>(window.GetDlgItem(id)->GetWidget());
    }
    static QComboBox* Combo(CWnd& window, int id) {
        return static_cast<QComboBox*>(window.GetDlgItem(id)->GetWidget());
    }
    // With no current row this gives an empty string, so a comparison with a row name fails as a
    // normal test failure and no null item is used.
    static std::string SelectedRow(CWnd& window) {
        QListWidget* list = List(window, IDC_IMPTYPE_ORDER_TYPE);
        return list->currentItem() ? list->currentItem()->text().toStdString() : std::string();
    }
    // Selects by exact text. If two rows share a name, the first match is taken. ASSERT_FALSE
    // needs a function returning void, and on failure it returns from this helper, not from the
    // calling test.
    static void SelectRow(CWnd& window, const char* name) {
        QListWidget* list = List(window, IDC_IMPTYPE_ORDER_TYPE);
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name;
        list->setCurrentItem(found.front());
    }
    static std::string ShownHelp(CWnd& window) {
        auto* browser = window.GetDlgItem(IDC_IMPTYPE_HELP)->GetWidget()->findChild<QTextBrowser*>();
        // The marker text keeps a missing browser apart from a browser showing an empty page,
        // which is a result the OK test expects for a row without a page file.
        return browser ? browser->toPlainText().toStdString() : std::string("<no browser>");
    }
    std::string HelpPath(const char* page) const { return ProgramFolder() + "/Help/" + page; }
};

// Checks which row the window opens on and that the help page, name, file and prompt follow the
// values handed in. It also checks that Cancel hands back no order type.
TEST_F(ImportTypeWindowsTest, OpensOnTheNamedOrderTypeAndShowsItsHelpPage) {
    const struct {
        const char* orderTypeName;
        const char* selected;
        const char* page;
    } cases[] = {
        {"Amazon Seller Central", "Amazon Seller Central", "AmazonSellerCentralOrders.html"},
        // No row has this name (eDirectory is never offered): the first row, eBay.
        {"eDirectory", "eBay", "EbayOrders.html"},
        {"", "eBay", "EbayOrders.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderTypeName);
        CImportTypeDlg dialog(c.orderTypeName, "/data/orders.csv", true, "Shop orders");
        // Filled inside the hook and compared after DoModal. If the hook did not run, the list
        // would stay empty and the comparison would fail.
        std::vector<std::string> rows;
        CWnd::SetModalHook([&](CWnd& window) {
            QListWidget* list = List(window, IDC_IMPTYPE_ORDER_TYPE);
            for (int i = 0; i < list->count(); ++i)
                rows.push_back(list->item(i)->text().toStdString());
            EXPECT_EQ(SelectedRow(window), c.selected);
            EXPECT_EQ(Text(dialog.GetHelpPagePath()), HelpPath(c.page));
            EXPECT_EQ(ShownHelp(window), std::string("Help: ") + c.page);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_NAME)), "Shop orders");
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE)), "/data/orders.csv");
            EXPECT_EQ(window.IsDlgButtonChecked(IDC_IMPTYPE_PROMPT), BST_CHECKED);
            vqtest::Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // A row was selected while the window was open, but Cancel leaves the order type at 0.
        // Entry 0, Native File, is not among the rows of the list either.
        EXPECT_EQ(dialog.m_nOrderType, 0);
        // Order types 1 to 13 without eDirectory, in order.
        const std::vector<std::string> expected = {"eBay",      "Amazon Marketplace", "Amazon Seller Central",
                                                   "PlayTrade", "RomanCart",          "FTP Native",
                                                   "eBid",      "osCommerce",         "Corvex",
                                                   "CubeCart",  "Interspire",         "X-Cart"};
        EXPECT_EQ(rows, expected);
    }
}

// Over the pages the build delivers: each row of the list shows its own order type's page, titled
// with the row's name.
TEST_F(ImportTypeWindowsTest, EachRowShowsItsDeliveredPage) {
    // SetUp has already written pages into this folder. Without overwrite_existing the copy would
    // throw on the first name that exists on both sides.
    fs::copy(fs::path(VQ_PROGRAMS_FOLDER) / "Help", ProgramFolder() + "/Help",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    CImportTypeDlg dialog("eBay", "", false, "");
    std::vector<std::string> shown;
    CWnd::SetModalHook([&](CWnd& window) {
        QListWidget* list = List(window, IDC_IMPTYPE_ORDER_TYPE);
        // Fetched once and used for all rows, so selecting a row has to load its page into this
        // same browser.
        auto* browser = window.GetDlgItem(IDC_IMPTYPE_HELP)->GetWidget()->findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            const std::string row = list->item(i)->text().toStdString();
            SCOPED_TRACE(row);
            list->setCurrentRow(i);
            // The title only has to contain the row's name, so it may hold more words around it.
            EXPECT_NE(browser->documentTitle().toStdString().find(row), std::string::npos)
                << browser->documentTitle().toStdString();
            // The title alone would let a page without a body through, so the visible text has to
            // have some length too.
            EXPECT_GT(ShownHelp(window).size(), 200u);
            shown.push_back(ShownHelp(window));
        }
        vqtest::Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // One text for each of the 12 rows. This also shows that the loop in the hook ran to the end
    // of the list.
    EXPECT_EQ(shown.size(), 12u);
    // std::unique finds equal neighbours only, so the texts are sorted first. It returns the end
    // iterator just when no two are equal.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::unique(shown.begin(), shown.end()), shown.end()) << "a page shown for two rows";
}

// Each window opens on eBay, so the order type handed back must come from the row chosen in the
// hook and not from the value handed in.
TEST_F(ImportTypeWindowsTest, OkHandsBackTheEditedValuesAndTheSelectedOrderType) {
    // The order type is not simply the row number plus one: X-Cart is row 11 counted from 0, but
    // type 13, because type 0 and eDirectory (12) have no row.
    const struct {
        const char* row;
        int orderType;
        const char* page;
    } cases[] = {
        {"FTP Native", 6, "FennickOrdersAutoFNKD.html"},
        {"X-Cart", 13, "XCartOrders.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        CImportTypeDlg dialog("eBay", "", false, "");
        CWnd::SetModalHook([&](CWnd& window) {
            SelectRow(window, c.row);
            // A row without a page file shows an empty browser, never the previous page.
            EXPECT_EQ(Text(dialog.GetHelpPagePath()), HelpPath(c.page));
            // SetUp writes the page for FTP Native but none for X-Cart, so the second case expects
            // an empty browser while GetHelpPagePath still names the page.
            EXPECT_EQ(ShownHelp(window),
                      fs::exists(HelpPath(c.page)) ? std::string("Help: ") + c.page : std::string());
            window.SetDlgItemText(IDC_IMPTYPE_NAME, "Web shop");
            window.SetDlgItemText(IDC_IMPTYPE_FILE, "/in/web.csv");
            // The check box opens cleared because false was handed in, so one click sets it.
            vqtest::Click(window, IDC_IMPTYPE_PROMPT);
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_nOrderType, c.orderType);
        EXPECT_EQ(Text(dialog.m_sOrderTypeText), c.row);
        EXPECT_EQ(Text(dialog.m_sName), "Web shop");
        EXPECT_EQ(Text(dialog.m_sFile), "/in/web.csv");
        EXPECT_TRUE(dialog.m_bPromptForFile);
    }
}

TEST_F(ImportTypeWindowsTest, SharedDisplayNameGivesTheLowerOrderType) {
    // eBid (7) and CubeCart (10) both display as "Carts": the eBid row is found first.
    std::string ini = "[Import]\r\n";
    // The keys count from 1 and the order types from 0: type 7 is written as Type8 and type 10 as
    // Type11, and both get the value Carts.
    for (size_t i = 0; i < std::size(kTypeWindowNames); ++i)
        ini += "Type" + std::to_string(i + 1) + "=" + (i == 7 || i == 10 ? "Carts" : kTypeWindowNames[i]) +
               "\r\n";
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_Types.ini", ini);
    // SetUp emptied the list for the first set of names. It is emptied again so that the names
    // come from the rewritten file.
    g_OrderTypeNameList.RemoveAll();
    CImportTypeDlg dialog("eBay", "", false, "Carts");
    CWnd::SetModalHook([&](CWnd& window) {
        // Up to Interspire the row number is the order type less one, so row 9 is type 10.
        List(window, IDC_IMPTYPE_ORDER_TYPE)->setCurrentRow(9); // the CubeCart row
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Row 9 stands for type 10, yet 7 comes back: the shown name decides, and the lowest order
    // type with that name wins.
    EXPECT_EQ(dialog.m_nOrderType, 7);
}

// Checks that the request made by Browse depends on the selected row, and that the chosen path
// reaches both the file text and the value handed back.
TEST_F(ImportTypeWindowsTest, BrowseOffersTheSelectedOrderTypesFilesAndTakesThePath) {
    const struct {
        const char* row;
        const char* filter;
    } cases[] = {
        {"RomanCart", "ZIP Files (*.zip)|*.zip|All Files (*.*)|*.*|"},
        {"Amazon Marketplace", "TXT Files (*.txt)|*.txt|DAT Files (*.dat)|*.dat|All Files (*.*)|*.*|"},
        {"eBid", "TSV Files (*.tsv)|*.tsv|All Files (*.*)|*.*|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Holds a copy of the request, so it can be checked after the window has closed.
        FileDialogRequest asked;
        // Takes the place of the file dialog. Returning true means a file was chosen, and its path
        // is handed back through the second parameter.
        SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
            asked = request;
            chosen = "/chosen/export.zip";
            return true;
        });
        CImportTypeDlg dialog("eBay", "/old/file.csv", false, "");
        CWnd::SetModalHook([&](CWnd& window) {
            SelectRow(window, c.row);
            vqtest::Click(window, IDC_IMPTYPE_BROWSE);
            // The path must appear in the window straight after Browse, before OK is clicked.
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE)), "/chosen/export.zip");
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(asked.open);
        // The filter is a run of label and pattern pairs separated by bars, with a bar at the end.
        // The pattern belonging to the order type comes first and All Files last.
        EXPECT_EQ(Text(asked.filter), c.filter);
        // Browse starts from the path that stood in the file text when it was clicked.
        EXPECT_EQ(Text(asked.initialPath), "/old/file.csv");
        EXPECT_TRUE(asked.flags & OFN_FILEMUSTEXIST);
        EXPECT_TRUE(asked.flags & OFN_HIDEREADONLY);
        EXPECT_EQ(Text(dialog.m_sFile), "/chosen/export.zip");
    }
}

// The Amazon record's fields as the retrieval reads them: "#" then bracketed fields.
std::vector<std::string> BracketFields(const CString& stored) {
    std::vector<std::string> fields;
    // Starts at 1 to step over the leading #. NextBracketField moves the position on and makes it
    // negative when no field is left.
    int position = 1;
    for (;;) {
        CString field = NextBracketField(stored, position);
        // Tested before the field is added, so the call that finds nothing adds no entry. For
        // #[S][K] the result is S and K, and the third call ends the loop.
        if (position < 0)
            break;
        fields.push_back(Text(field));
    }
    return fields;
}

// With no stored value the window opens in file mode, while the hidden retrieval fields already
// hold their starting values: first site, one day, no seller.
TEST_F(ImportTypeWindowsTest, NewAmazonTypeOpensOnANamedFileAndKeepsTheName) {
    CImportTypeAmazonSCDlg dialog("Amazon Seller Central", "", false, "Amazon");
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_AMAZONSC_MODE_FILE), BST_CHECKED);
        EXPECT_TRUE(Visible(window, IDC_IMPTYPE_FILE));
        EXPECT_FALSE(Visible(window, IDC_AMAZONSC_SELLER));
        EXPECT_EQ(Combo(window, IDC_AMAZONSC_SITE)->count(), 7);
        EXPECT_EQ(Combo(window, IDC_AMAZONSC_SITE)->currentIndex(), 0);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMAZONSC_DAYS)), "1");
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMAZONSC_SELLER)), "");
        // The name has a # in it, but not as its first character, where a record has it. It must
        // come back as a plain file name.
        window.SetDlgItemText(IDC_IMPTYPE_FILE, "/reports/#orders.txt");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Text(dialog.m_sFile), "/reports/#orders.txt");
    EXPECT_EQ(dialog.m_nOrderType, 3);
}

// Makes a record by filling in the window, reads it with the parser, then opens a second window on
// it to show that nothing is lost on the way.
TEST_F(ImportTypeWindowsTest, AmazonRetrievalIsStoredAsARecordTheRetrievalReads) {
    CImportTypeAmazonSCDlg dialog("Amazon Seller Central", "", false, "Amazon");
    CWnd::SetModalHook([&](CWnd& window) {
        // Changing the mode swaps the two groups of controls: the account fields appear, and the
        // file name and its prompt go.
        vqtest::Click(window, IDC_AMAZONSC_MODE_RETRIEVE);
        EXPECT_TRUE(Visible(window, IDC_AMAZONSC_SELLER));
        EXPECT_TRUE(Visible(window, IDC_AMAZONSC_SIGNUP_LINK));
        EXPECT_FALSE(Visible(window, IDC_IMPTYPE_FILE));
        EXPECT_FALSE(Visible(window, IDC_IMPTYPE_PROMPT));
        window.SetDlgItemText(IDC_AMAZONSC_SELLER, "A2SELLER");
        Combo(window, IDC_AMAZONSC_SITE)->setCurrentIndex(1);
        window.SetDlgItemText(IDC_AMAZONSC_KEY, "AKIDEXAMPLE");
        window.SetDlgItemText(IDC_AMAZONSC_SECRET, "wJsz/cUJzbIHIB+P0NAQFA");
        window.SetDlgItemText(IDC_AMAZONSC_DAYS, "30");
        vqtest::Click(window, IDC_AMAZONSC_IMPORT_AT_ONCE);
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Text(dialog.m_sFile), "#[A2SELLER][www.amazon.de][AKIDEXAMPLE][wJsz/cUJzbIHIB+P0NAQFA][30][1]");
    const AmazonSCSettingsRecord read = ParseAmazonSCSettingsRecord(dialog.m_sFile);
    // The reader gives the site as text. Looking it up must lead back to row 1, the one selected
    // above.
    EXPECT_EQ(FindAmazonMarketplaceSite(read.sMarketplaceSite), 1);
    EXPECT_EQ(read.nDaysBack, 30);
    EXPECT_TRUE(read.bImportAtOnce);

    // Opened again it shows the same values, in the retrieval mode.
    CImportTypeAmazonSCDlg again("Amazon Seller Central", dialog.m_sFile, false, "Amazon");
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_AMAZONSC_MODE_RETRIEVE), BST_CHECKED);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMAZONSC_SELLER)), "A2SELLER");
        EXPECT_EQ(Combo(window, IDC_AMAZONSC_SITE)->currentIndex(), 1);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMAZONSC_DAYS)), "30");
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_AMAZONSC_IMPORT_AT_ONCE), BST_CHECKED);
        // In retrieval mode the record's own text must not turn up as a file name.
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE)), "");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(again.DoModal(), IDOK);
    // OK without a change must write the very same text, so opening and confirming a stored type
    // does not alter it.
    EXPECT_EQ(Text(again.m_sFile), Text(dialog.m_sFile));
}

TEST_F(ImportTypeWindowsTest, StoredAmazonRecordsOpenWithTheirDaysInRange) {
    // Days are brought into 1 to 90 on opening: 0 becomes 1 and 120 becomes 90. The third record
    // has no days field, which counts as 0 and so also shows 1. In the last one the seller ends at
    // the first closing bracket, the stray text after it is skipped, and the following fields
    // still land in their places.
    const struct {
        const char* stored;
        const char* days;
        const char* seller;
        int site;
    } cases[] = {
        {"#[S][www.amazon.com][K][X][0][0]", "1", "S", 6},
        {"#[S][www.amazon.com][K][X][120][0]", "90", "S", 6},
        // Three fields: the rest empty or 0; an unknown site selects the first row.
        {"#[S][www.amazon.nowhere][K]", "1", "S", 0},
        {"#[S]x][www.amazon.fr][K][X][45][1]", "45", "S", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CImportTypeAmazonSCDlg dialog("Amazon Seller Central", c.stored, false, "Amazon");
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMAZONSC_DAYS)), c.days);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_AMAZONSC_SELLER)), c.seller);
            EXPECT_EQ(Combo(window, IDC_AMAZONSC_SITE)->currentIndex(), c.site);
            vqtest::Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

// Typed days are refused, not adjusted, when they are out of range. Both limits are tried from
// each side: 1 and 90 pass, 0 and 91 do not, and neither does text that is no number.
TEST_F(ImportTypeWindowsTest, AmazonDaysOutsideOneToNinetyKeepTheWindowOpen) {
    const struct {
        const char* days;
        bool accepted;
    } cases[] = {{"1", true}, {"90", true}, {"0", false}, {"91", false}, {"ten", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        // Declared before the dialog and kept for the whole round, so it is in place when OK is
        // refused and its count covers this case alone.
        vqtest::ScriptedMessageBoxes boxes;
        // The record handed in is complete, so the days text is the one thing that changes between
        // the cases.
        CImportTypeAmazonSCDlg dialog("Amazon Seller Central", "#[S][www.amazon.de][K][X][5][0]", false, "A");
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_AMAZONSC_DAYS, c.days);
            vqtest::Click(window, IDOK);
            // If the window is still running after OK, the value was refused. Cancel then closes
            // it, which is why a refused case ends with IDCANCEL.
            if (window.ContinueModal())
                vqtest::Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(boxes.Shown().size(), c.accepted ? 0u : 1u);
        if (c.accepted) {
            // Days is the fifth field, index 4. With fewer fields, at() throws instead of reading
            // past the end.
            EXPECT_EQ(BracketFields(dialog.m_sFile).at(4), c.days);
        }
    }
}

// With no stored value the remote option is off. The server fields are disabled but already show
// the starting time-out and port.
TEST_F(ImportTypeWindowsTest, NewNativeTypeKeepsAPlainFileName) {
    CImportTypeNativeDlg dialog("FTP Native", "", false, "Orders");
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(SelectedRow(window), "FTP Native");
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_NATIVETYPE_REMOTE), BST_UNCHECKED);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_TIMEOUT)), "30");
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_PORT)), "21");
        for (int id :
             {IDC_NATIVETYPE_HOST, IDC_NATIVETYPE_PASSWORD, IDC_NATIVETYPE_PORT, IDC_NATIVETYPE_TEST})
            EXPECT_FALSE(Enabled(window, id)) << id;
        window.SetDlgItemText(IDC_IMPTYPE_FILE, "/in/orders.csv");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // With the remote option off, the text handed back is the bare file name and not a record
    // starting with #.
    EXPECT_EQ(Text(dialog.m_sFile), "/in/orders.csv");
    EXPECT_EQ(dialog.m_nOrderType, 6);
}

// Fills in each server setting, checks the record field by field, then opens it again and expects
// the same window and the same text.
TEST_F(ImportTypeWindowsTest, NativeFtpSettingsAreStoredAsARecordTheImportReads) {
    CImportTypeNativeDlg dialog("FTP Native", "", false, "Orders");
    CWnd::SetModalHook([&](CWnd& window) {
        vqtest::Click(window, IDC_NATIVETYPE_REMOTE);
        for (int id :
             {IDC_NATIVETYPE_HOST, IDC_NATIVETYPE_PASSWORD, IDC_NATIVETYPE_PORT, IDC_NATIVETYPE_TEST})
            EXPECT_TRUE(Enabled(window, id)) << id;
        // Both check boxes are clicked once. The checks on fields 0 and 2 and the second window
        // show that both ended up set.
        vqtest::Click(window, IDC_NATIVETYPE_DELETE);
        vqtest::Click(window, IDC_NATIVETYPE_PASSIVE);
        window.SetDlgItemText(IDC_NATIVETYPE_HOST, "ftp.example.com");
        window.SetDlgItemText(IDC_NATIVETYPE_USER, "shop");
        // The password holds a closing bracket on purpose. Stored as typed it would end its field
        // early and shift the fields after it, so it has to be stored in another form.
        window.SetDlgItemText(IDC_NATIVETYPE_PASSWORD, "pa[ss]");
        window.SetDlgItemText(IDC_NATIVETYPE_TIMEOUT, "45");
        window.SetDlgItemText(IDC_NATIVETYPE_PORT, "2");
        window.SetDlgItemText(IDC_IMPTYPE_FILE, "orders*.csv");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const std::vector<std::string> fields = BracketFields(dialog.m_sFile);
    // ASSERT and not EXPECT, because the lines below index up to fields[7].
    ASSERT_EQ(fields.size(), 8u) << Text(dialog.m_sFile);
    EXPECT_EQ(Text(dialog.m_sFile).substr(0, 1), "#");
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[1], "ftp.example.com");
    EXPECT_EQ(fields[2], "1");
    EXPECT_EQ(fields[3], "shop");
    CString password;
    // Field 4 is the scrambled password. Turning it back must give the typed text, brackets
    // included.
    UnscrambleTextReversed(fields[4].c_str(), password);
    EXPECT_EQ(Text(password), "pa[ss]");
    // Find gives -1 when the text does not occur, so the typed password must not be readable
    // anywhere in the record.
    EXPECT_EQ(dialog.m_sFile.Find("pa[ss]"), -1);
    EXPECT_EQ(fields[5], "45");
    EXPECT_EQ(fields[6], "2");
    EXPECT_EQ(fields[7], "orders*.csv");

    CImportTypeNativeDlg again("FTP Native", dialog.m_sFile, false, "Orders");
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_NATIVETYPE_REMOTE), BST_CHECKED);
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_NATIVETYPE_DELETE), BST_CHECKED);
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_NATIVETYPE_PASSIVE), BST_CHECKED);
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_HOST)), "ftp.example.com");
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_PASSWORD)), "pa[ss]");
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_TIMEOUT)), "45");
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_PORT)), "2");
        EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE)), "orders*.csv");
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(again.DoModal(), IDOK);
    // The whole text is compared, so scrambling the same password twice must give the same result.
    EXPECT_EQ(Text(again.m_sFile), Text(dialog.m_sFile));
}

TEST_F(ImportTypeWindowsTest, StoredNativeRecordsOpenWithUsableTimeOutAndPort) {
    // A port of 0 becomes 21, but a time-out of 0 becomes 1 and not the 30 a new type starts with.
    // In the last record the host ends at its first closing bracket and reads ho, while the fields
    // after it keep their places.
    const struct {
        CString stored;
        const char* timeout;
        const char* port;
        const char* host;
        const char* file;
    } cases[] = {
        {"#[0][h][0][u][][45][0][a.csv]", "45", "21", "h", "a.csv"},
        {"#[0][h][0][u][][0][2121][a.csv]", "1", "2121", "h", "a.csv"},
        {"#[0][ho]st][0][u][][30][21][b.csv]", "30", "21", "ho", "b.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.stored));
        CImportTypeNativeDlg dialog("FTP Native", c.stored, false, "Orders");
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_TIMEOUT)), c.timeout);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_PORT)), c.port);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_HOST)), c.host);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE)), c.file);
            vqtest::Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

// As with the Amazon days, stored values are adjusted on opening but typed ones are refused on OK.
// Port 65535 and time-out 9999 still pass. 0 is refused for either, as are port 65536, time-out
// 10000 and a port that is no number.
TEST_F(ImportTypeWindowsTest, NativePortAndTimeOutRangesAreCheckedOnOk) {
    const struct {
        const char* port;
        const char* timeout;
        bool accepted;
    } cases[] = {{"21", "30", true}, {"2121", "30", true},   {"65535", "9999", true},
                 {"0", "30", false}, {"65536", "30", false}, {"21", "10000", false},
                 {"21", "0", false}, {"port", "30", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.timeout);
        vqtest::ScriptedMessageBoxes boxes;
        CImportTypeNativeDlg dialog("FTP Native", "#[0][h][0][u][][30][21][a.csv]", false, "Orders");
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_NATIVETYPE_PORT, c.port);
            window.SetDlgItemText(IDC_NATIVETYPE_TIMEOUT, c.timeout);
            vqtest::Click(window, IDOK);
            // Still running after OK means refused. Cancel ends the window so that DoModal can
            // return.
            if (window.ContinueModal())
                vqtest::Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(boxes.Shown().size(), c.accepted ? 0u : 1u);
        if (c.accepted) {
            // The port is read back through the parser the record is meant for, not by searching
            // the text.
            EXPECT_EQ(ParseRemoteFileRecord(dialog.m_sFile).nPort, std::atol(c.port));
        }
    }
}

TEST_F(ImportTypeWindowsTest, NativeFolderAndMaskMakeTheRemoteNameAndUnusableValuesAreRefused) {
    const char* const kIncomplete = "Please enter the FTP server and the name or mask of the file to fetch";
    const char* const kBracket = "The server, user name, folder and file mask can not hold the character ]";
    const struct {
        const char* host;
        const char* user;
        const char* folder;
        const char* mask;
        const char* remoteName; // nullptr: refused with the message
        const char* message;
    } cases[] = {
        {"ftp.example.com", "shop", "/in", "*.csv", "/in/*.csv", nullptr},
        {"ftp.example.com", "shop", "", "orders.csv", "orders.csv", nullptr},
        {"ftp.example.com", "shop", "/", "orders.csv", "/orders.csv", nullptr},
        {"", "shop", "/in", "*.csv", nullptr, kIncomplete},
        {"ftp.example.com", "shop", "/in", "", nullptr, kIncomplete},
        {"ftp.example.com", "sh]op", "/in", "*.csv", nullptr, kBracket},
        {"ftp.example.com", "shop", "/in", "[0-9]*.csv", nullptr, kBracket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + "|" + c.user + "|" + c.folder + "|" + c.mask);
        vqtest::ScriptedMessageBoxes boxes;
        CImportTypeNativeDlg dialog("FTP Native", "", false, "Orders");
        CWnd::SetModalHook([&](CWnd& window) {
            // State before the remote option is clicked. The same controls are checked again after
            // it, which shows that the click made the change.
            EXPECT_FALSE(Enabled(window, IDC_NATIVETYPE_FOLDER));
            EXPECT_TRUE(Enabled(window, IDC_IMPTYPE_BROWSE));
            vqtest::Click(window, IDC_NATIVETYPE_REMOTE);
            // Fetched, the file text is a name or mask on the server: nothing to browse or ask for.
            EXPECT_TRUE(Enabled(window, IDC_NATIVETYPE_FOLDER));
            EXPECT_FALSE(Enabled(window, IDC_IMPTYPE_BROWSE));
            EXPECT_FALSE(Enabled(window, IDC_IMPTYPE_PROMPT));
            // The ampersand marks the label's shortcut letter and is part of the text.
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE_LABEL)), "File &mask:");
            window.SetDlgItemText(IDC_NATIVETYPE_HOST, c.host);
            window.SetDlgItemText(IDC_NATIVETYPE_USER, c.user);
            window.SetDlgItemText(IDC_NATIVETYPE_FOLDER, c.folder);
            window.SetDlgItemText(IDC_IMPTYPE_FILE, c.mask);
            vqtest::Click(window, IDOK);
            if (window.ContinueModal())
                vqtest::Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.remoteName ? IDOK : IDCANCEL);
        if (!c.remoteName) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, c.message);
            // A refused case has no record to read or to open again.
            continue;
        }
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(Text(ParseRemoteFileRecord(dialog.m_sFile).sRemoteName), c.remoteName);
        // Opened again, the folder and the mask are apart as they were typed.
        CImportTypeNativeDlg again("FTP Native", dialog.m_sFile, false, "Orders");
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_NATIVETYPE_FOLDER)), c.folder);
            EXPECT_EQ(Text(window.GetDlgItemText(IDC_IMPTYPE_FILE)), c.mask);
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(again.DoModal(), IDOK);
        EXPECT_EQ(Text(again.m_sFile), Text(dialog.m_sFile));
    }
}

// Adds a running FTP server to the window fixture, for the tests that click the Test button and
// really fetch a file.
class NativeRetrievalTestTest : public ImportTypeWindowsTest {
protected:
    void SetUp() override {
        ImportTypeWindowsTest::SetUp();
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is. The
        // server pointer is then null, which reset() accepts.
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
        fs::create_directories(Path("root/in"));
        vqtest::WriteWholeFile(Path("root/in/orders-17.csv"), "Order,Name\r\n17,Ann\r\n");
        // Started last, so the served folder and its file already exist when the server comes up.
        server = vqtest::StartFtpServer(Path("root"), Path("commands.log"));
    }
    void TearDown() override {
        // The server goes first and the base fixture after it, the reverse of the order in SetUp.
        server.reset();
        ImportTypeWindowsTest::TearDown();
    }
    // Builds a stored value for the running server, so SetUp must have started it: the port is
    // read through the server pointer. The password is the one part that varies, and it decides
    // whether the login works.
    CString Stored(const char* password) const {
        RemoteFileRecord record;
        record.sHost = "127.0.0.1";
        record.bPassive = true;
        record.sUser = "orders";
        record.sPassword = password;
        record.nTimeoutSeconds = 20;
        record.nPort = server->Port();
        // A mask, not a plain name. It matches orders-17.csv, the file SetUp put into the served
        // folder.
        record.sRemoteName = "/in/orders*.csv";
        return FormatRemoteFileRecord(record);
    }

    // Null until SetUp has found the FTP server available and started it.
    std::unique_ptr<vqtest::LoopbackServer> server;
};

TEST_F(NativeRetrievalTestTest, FetchedFileIsAnnouncedWithItsLocalPath) {
    CImportTypeNativeDlg dialog("FTP Native", Stored("secret"), false, "Orders");
    CString announced;
    CWnd::SetModalHook([&](CWnd& window) {
        // The hook also runs for the window that the Test click opens. That second call comes
        // while the first is still inside the click, so the window is told apart by its address,
        // and Cancel follows once the inner window has closed.
        if (&window == &dialog) {
            vqtest::Click(window, IDC_NATIVETYPE_TEST);
            vqtest::Click(window, IDCANCEL);
            return;
        }
        // Copied while the message window is open, to be taken apart after both windows have
        // closed.
        announced = window.GetDlgItemText(IDC_MESSAGE_TEXT);
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    const std::string prefix = "File ";
    const std::string suffix = " has successfully been downloaded";
    const std::string text = Text(announced);
    // Makes sure there is text between the two parts. Without it the length worked out below could
    // wrap around, since the sizes are unsigned.
    ASSERT_GT(text.size(), prefix.size() + suffix.size()) << text;
    ASSERT_EQ(text.substr(0, prefix.size()), prefix);
    ASSERT_EQ(text.substr(text.size() - suffix.size()), suffix);
    // What is left between the opening and closing words is the path of the local copy.
    const std::string local = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    EXPECT_EQ(fs::path(local).filename(), "orders-17.csv");
    // The line ends are compared too, so the transfer must not change the bytes.
    EXPECT_EQ(vqtest::ReadWholeFile(local), "Order,Name\r\n17,Ann\r\n");
    // The test saves nothing and leaves the server's file where it is.
    EXPECT_TRUE(fs::exists(Path("root/in/orders-17.csv")));
    // The transfer lines are for the failure window. After a successful fetch none are kept.
    EXPECT_TRUE(dialog.m_arrTestLines.IsEmpty());
}

TEST_F(NativeRetrievalTestTest, FailedFetchShowsTheTransferLinesWithoutThePassword) {
    const CString stored = Stored("wrong-pass");
    CImportTypeNativeDlg dialog("FTP Native", stored, false, "Orders");
    CString caption;
    std::vector<std::string> shown;
    // Same scheme as in the test above, but the inner window is now the one listing the transfer
    // lines.
    CWnd::SetModalHook([&](CWnd& window) {
        if (&window == &dialog) {
            vqtest::Click(window, IDC_NATIVETYPE_TEST);
            vqtest::Click(window, IDCANCEL);
            return;
        }
        caption = window.GetWindowText();
        QListWidget* list = List(window, IDC_SEND_RESULTS_LIST);
        for (int i = 0; i < list->count(); ++i)
            shown.push_back(list->item(i)->text().toStdString());
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(Text(caption), "Remote file retrieval results");
    // Without any lines the loop over them would pass with nothing checked.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(static_cast<int>(shown.size()), dialog.m_arrTestLines.GetSize());
    for (const std::string& line : shown)
        EXPECT_EQ(line.find("wrong-pass"), std::string::npos) << line;
    // A failed login must not leave a file of that name in the program folder.
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/orders-17.csv"));
}

TEST_F(ImportTypeWindowsTest, NewTypeChooserOffersTheLastChoiceAndStoresTheNewOne) {
    CRegistryKey registry;
    // The order of the cases matters: the first needs a value that was never stored, and each case
    // leaves one behind. A stored 20 matches no choice, so nothing is preselected, and OK then
    // falls back to FTP Native and stores -1. Choice 7 shares order type 6 with FTP Native and
    // differs by its shop format.
    const struct {
        long stored; // -99: never stored
        int preselected;
        int click; // -1: confirm without choosing
        int orderType;
        const char* typeName;
        int shopFormat;
        long storedAfter;
    } cases[] = {
        {-99, 0, -1, 1, "eBay", 0, 0},
        {0, 0, 7, 6, "Magento", 2, 7},
        {7, 7, 4, 9, "Corvex", 0, 4},
        {20, -1, -1, 6, "FTP Native", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Skipped for the first case, so the window meets a missing value and not a stored -99.
        if (c.stored != -99)
            WriteDefaultImportType(static_cast<int>(c.stored));
        CSelectImportTypeDlg dialog;
        CWnd::SetModalHook([&](CWnd& window) {
            // Goes through all the buttons, so it also shows that no second one is checked. A
            // preselected value of -1 equals no index and expects them all clear.
            for (int i = 0; i < kImportTypeChoiceCount; ++i)
                EXPECT_EQ(window.IsDlgButtonChecked(IDC_SELECT_TYPE_FIRST + i) == BST_CHECKED,
                          i == c.preselected)
                    << i;
            if (c.click >= 0)
                vqtest::Click(window, IDC_SELECT_TYPE_FIRST + c.click);
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_nOrderType, c.orderType);
        EXPECT_EQ(Text(dialog.m_sTypeName), c.typeName);
        // The order type's name comes from the name list and can differ from the name of the
        // choice: choice 7 has its own type name, but its order type name is entry 6, FTP Native.
        EXPECT_EQ(Text(dialog.m_sOrderTypeName), kTypeWindowNames[c.orderType]);
        EXPECT_EQ(dialog.m_nShopFormat, c.shopFormat);
        // -99 is also the default for the read, so a value that was not written shows up as -99
        // and can not be taken for a stored 0 or -1.
        EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\FNKD", "DefaultImportType", -99),
                  c.storedAfter);
    }
}

} // namespace
