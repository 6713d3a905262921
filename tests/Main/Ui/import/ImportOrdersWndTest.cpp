// The import controller's window offscreen over a real site database: it opens on the stored table
// and options, moves the options with the selection, imports a native file from the window into
// the site with its lines in the window's list, and OK stores what a fresh controller reads.
#include "Main/Ui/import/ImportWindowFixture.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/CommonDialogIds.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/ImportRequest.h"
#include "Main/import/NativeImportOptions.h"
#include "Main/import/RemoteFileRecord.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vqtest::kOrderTypeNames;

// Two orders of one line each, under a header that names the columns; lines end in CRLF. The
// import tests expect exactly 2 orders from this text, so adding or dropping a data line changes
// their counts.
constexpr const char* kNativeOrders = "Order ID,Invoice Customer,Invoice Address line 1,Invoice Postcode,SKU,"
                                      "Item title,Item quantity,Item price\r\n"
                                      "N100,Alice Smith,1 High St,AB1 2CD,SKU-1,Widget,1,10.00\r\n"
                                      "N101,Bob Jones,2 Low St,AB1 2CE,SKU-2,Gadget,2,5.00\r\n";

using vqtest::Text;

// The fixture only stores the starting state; it opens no window. Each test calls Open() itself,
// so it can first change what is stored. A test that loops over cases drops the window and the
// controller at the end of a case and opens again from the stored state, but the site database and
// the recorded message boxes carry over from case to case.
class ImportOrdersWndTest : public vqtest::ImportWindowFixture {
protected:
    // Stores two types through a temporary controller: row 0 is a native file type on the sample
    // file, row 1 an eBay type with no file. The base set-up comes first because the paths used
    // here come from it.
    void SetUp() override {
        ImportWindowFixture::SetUp();
        fs::create_directories(Path("in"));
        m_sOrders = Path("in/orders.csv");
        vqtest::WriteWholeFile(m_sOrders, kNativeOrders);

        // Two types with options of their own, stored as the window stores them.
        CImportOrdersDlg setup(false, nullptr, "My Shop", true, false, ProgramFolder().c_str());
        // Emptying the table first makes the two added types records 0 and 1, whatever the
        // constructor put there.
        setup.m_Types.count = 0;
        setup.AddImportType(0, "Shop A", m_sOrders.c_str(), false);
        setup.AddImportType(1, "Auctions", "", false);
        // With separate settings each type's options are stored under its own settings number, so
        // the tests can read one type's value straight from the registry as a name plus that
        // number.
        setup.m_bSeparateSettings = true;
        // SaveTypeOptions works on the selected type and the controller's current fields, so the
        // selection is moved before the fields are filled. Row 0 ends with VAT 10.0 and
        // /backups/a, row 1 with 11.0 and /backups/b, which lets a test tell whose options are on
        // screen.
        for (int i = 0; i < 2; ++i) {
            setup.m_nSelectedType = i;
            setup.m_dVatPercentage = 10.0 + i;
            setup.m_sBackupDir = i == 0 ? "/backups/a" : "/backups/b";
            setup.SaveTypeOptions();
        }
        // The options were stored inside the loop, but the table of types is stored separately;
        // without this call the window would not open on these two rows.
        ASSERT_TRUE(setup.SaveImportTypes());
    }
    std::string Control(int id) const { return Text(window->GetDlgItemText(id)); }
    bool Checked(int id) const { return window->IsDlgButtonChecked(id) == BST_CHECKED; }
    // Copies the window's lines from top to bottom, so a size taken before a run is the index of
    // the first line that run adds.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        CRunListBox* list = window->GetLogListBox();
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(Text(list->GetText(i)));
        return lines;
    }
    // Counts lines, not occurrences: the comparison adds 0 or 1, so a line that holds the text
    // twice still counts once.
    static size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
        size_t n = 0;
        for (const std::string& line : lines)
            n += line.find(text) != std::string::npos;
        return n;
    }
    // The recorder keeps the boxes of the whole test. A test with several cases must remember the
    // count before a case and look only at what follows it.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }

    // Full path of the sample file: what row 0 stores, and so what the list and the file question
    // must show.
    std::string m_sOrders;
};

TEST_F(ImportOrdersWndTest, OpensOnTheStoredRowWithItsOptionsAndMovesThemWithTheSelection) {
    // The last used row is stored per shop, with the shop name joined to the value name. It must
    // be written before Open(), and row 1 is used so that the check cannot pass by simply opening
    // on the first row.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "Last TypeMy Shop", 1);
    Open();
    ASSERT_EQ(window->m_TypeList.GetItemCount(), 2);
    // Expected columns of a type that has not been imported yet. Column 3 is the last import time
    // and column 4 the orders of the last run; the import test reads the same two columns after a
    // run.
    const std::vector<std::string> row0 = {"Shop A", "Native File", m_sOrders, "Never", "0", "N"};
    for (int column : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(Text(window->m_TypeList.GetItemText(0, column)), row0[static_cast<size_t>(column)])
            << column;
    EXPECT_EQ(Text(window->m_TypeList.GetItemText(1, 1)), "eBay");
    EXPECT_EQ(controller->m_nSelectedType, 1);
    EXPECT_EQ(Control(IDC_IMPORT_BACKUP_DIR), "/backups/b");
    EXPECT_EQ(Control(IDC_IMPORT_RUN), "&Import eBay orders");
    EXPECT_EQ(Control(IDC_IMPORT_LABEL), "Importing eBay orders into My Shop");

    // Leaving the row stores what was typed for it; the new row shows its own values.
    window->SetDlgItemText(IDC_IMPORT_BACKUP_DIR, "/backups/typed");
    // The typed folder is still only in the control at this point. The change of selection has to
    // store it for row 1 before it loads row 0; the other way round, /backups/a would overwrite
    // it.
    SelectRow(0);
    EXPECT_EQ(controller->m_nSelectedType, 0);
    EXPECT_EQ(Control(IDC_IMPORT_BACKUP_DIR), "/backups/a");
    EXPECT_EQ(Control(IDC_IMPORT_RUN), "&Import Native File orders");
    // The registry is read directly, under row 1's settings number, to show that the typed value
    // was really stored and not just kept in the controller's memory.
    const long second = controller->m_Types.records[1].m_nSettingsNumber;
    CString name;
    name.Format("Backup Dir%ld", second);
    EXPECT_EQ(Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\FNKD", name, "")), "/backups/typed");
    SelectRow(1);
    EXPECT_EQ(Control(IDC_IMPORT_BACKUP_DIR), "/backups/typed");
}

TEST_F(ImportOrdersWndTest, PairedBoxesClearEachOtherAndMastersEnableTheirBoxes) {
    Open();
    const struct {
        int first;
        int second;
    } pairs[] = {{IDC_IMPORT_PROCESS_SHIP, IDC_IMPORT_PROCESS_UNSHIP},
                 {IDC_IMPORT_UPDATE_ORDERS, IDC_IMPORT_OVERWRITE}};
    // The processing boxes work only with processing on.
    vqtest::Click(*window, IDC_IMPORT_PROCESS_SELECT);
    ASSERT_TRUE(Checked(IDC_IMPORT_PROCESS_SELECT));
    // Clicking first, second, first tests the clearing in both directions. Each pair ends with its
    // first box checked.
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.first);
        vqtest::Click(*window, pair.first);
        ASSERT_TRUE(Checked(pair.first));
        vqtest::Click(*window, pair.second);
        EXPECT_TRUE(Checked(pair.second));
        EXPECT_FALSE(Checked(pair.first));
        vqtest::Click(*window, pair.first);
        EXPECT_TRUE(Checked(pair.first));
        EXPECT_FALSE(Checked(pair.second));
    }
    // The controller's own fields must agree with the boxes: both processing directions may never
    // be set together.
    EXPECT_FALSE(controller->m_bProcessUnship && controller->m_bProcessShip);

    const struct {
        int master;
        int follower;
    } masters[] = {{IDC_IMPORT_BACKUP_ON, IDC_IMPORT_BACKUP_DIR},
                   {IDC_IMPORT_ADJUST_VAT, IDC_IMPORT_VAT},
                   {IDC_IMPORT_PROCESS_SELECT, IDC_IMPORT_PROCESS_PAID},
                   {IDC_IMPORT_USE_INVOICE, IDC_IMPORT_NEXT_INVOICE},
                   {IDC_IMPORT_SKU_AUTO, IDC_IMPORT_SKU_VALUE}};
    for (const auto& box : masters) {
        SCOPED_TRACE(box.master);
        // The starting state differs between masters, because processing was switched on above and
        // is still on here. So the test compares with the state before the click: for that master
        // the follower goes from enabled to disabled, and a master that starts unchecked goes the
        // other way.
        const bool before = Checked(box.master);
        EXPECT_EQ(window->GetDlgItem(box.follower)->IsWindowEnabled() != FALSE, before);
        vqtest::Click(*window, box.master);
        EXPECT_EQ(window->GetDlgItem(box.follower)->IsWindowEnabled() != FALSE, !before);
    }
}

TEST_F(ImportOrdersWndTest, ImportFromTheWindowFillsTheSiteTheListAndTheRow) {
    Open();
    // Row 0 is the type with a file to import; row 1 has none.
    SelectRow(0);
    // What is on screen is stored before the run.
    window->SetDlgItemText(IDC_IMPORT_VAT, "12.5");
    vqtest::Click(*window, IDC_IMPORT_RUN);
    EXPECT_EQ(Text(Value("select count(*) from TOrder")), "2");
    EXPECT_EQ(Text(window->m_TypeList.GetItemText(0, 4)), "2");
    EXPECT_NE(Text(window->m_TypeList.GetItemText(0, 3)), Text(DefaultLastImportTime().Format("%c")));
    EXPECT_EQ(Control(IDC_IMPORT_SUMMARY), "2 Orders Imported");
    EXPECT_TRUE(window->ShowsImportSuccess());
    EXPECT_EQ(controller->m_Types.records[0].m_nOrdersImported, 2);

    // The same file again: its lines are added to the window's list, and exactly those lines are
    // what the copy button takes.
    const size_t before = LogLines().size();
    // The second run imports no new orders, as both are already in the site, but it still writes
    // lines. Only the lines from index before onwards belong to it.
    vqtest::Click(*window, IDC_IMPORT_RUN);
    const std::vector<std::string> lines = LogLines();
    ASSERT_GT(lines.size(), before);
    // The run's text is its list lines in order, each closed by CRLF, the last one included.
    std::string expected;
    for (size_t i = before; i < lines.size(); ++i)
        expected += lines[i] + "\r\n";
    EXPECT_EQ(Text(controller->m_sLastRunText), expected);
    // The column shows the last run and is no running total: it falls from 2 to 0 while the site
    // still holds 2 orders.
    EXPECT_EQ(Text(window->m_TypeList.GetItemText(0, 4)), "0");
    EXPECT_EQ(Text(Value("select count(*) from TOrder")), "2");
    CString name;
    name.Format("VAT percentage%ld", controller->m_Types.records[0].m_nSettingsNumber);
    EXPECT_DOUBLE_EQ(CRegistryKey().ReadDouble(RegKeyOrderProcessing, "\\FNKD", name, 0.0), 12.5);
}

TEST_F(ImportOrdersWndTest, FileQuestionAndMissingFileStopOrFeedTheImport) {
    const struct {
        const char* typed; // nullptr: Cancel
        bool exists;
        const char* expectedOrders;
    } cases[] = {
        {"in/other.csv", true, "2"},
        {nullptr, false, "0"},
        {"in/none.csv", false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        // The database outlives a case, so the 2 orders of the first would be counted in the next.
        // Lines go before their orders, so that no line is left without its order.
        Exec("delete from TOrderLine");
        Exec("delete from TOrder");
        const size_t boxesBefore = boxes.Shown().size();
        Open();
        SelectRow(0);
        // The stored type does not ask for a file, so the flag is set on the record after opening
        // and before the run.
        controller->m_Types.records[0].m_bPromptForFile = true;
        const std::string typed = c.typed ? Path(c.typed) : std::string();
        if (c.exists)
            vqtest::WriteWholeFile(typed, kNativeOrders);
        int asked = 0;
        // The click on Import returns only after the question is closed, so the answer has to be
        // installed beforehand. The question must start from the stored path in each case, even
        // though the first case typed another one. The hook holds references to this case's locals
        // and is therefore removed right after the run.
        CWnd::SetModalHook([&](CWnd& prompt) {
            ++asked;
            EXPECT_EQ(Text(prompt.GetDlgItemText(IDC_IMPORT_FILE)), m_sOrders);
            if (!c.typed) {
                vqtest::Click(prompt, IDCANCEL);
                return;
            }
            prompt.SetDlgItemText(IDC_IMPORT_FILE, typed.c_str());
            vqtest::Click(prompt, IDOK);
        });
        vqtest::Click(*window, IDC_IMPORT_RUN);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Text(Value("select count(*) from TOrder")), c.expectedOrders);
        // A confirmed path stays in the record even when the file does not exist.
        if (c.typed) {
            EXPECT_EQ(Text(controller->m_Types.records[0].m_sFile), typed);
        }
        const std::vector<std::string> all = BoxTexts();
        // Only the boxes shown during this case: the earlier ones are skipped by their count.
        const std::vector<std::string> texts(all.begin() + static_cast<long>(boxesBefore), all.end());
        // A missing file gives one message that names the full path. Cancelling the question ends
        // the run without a message.
        if (c.typed && !c.exists) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], "The import file '" + typed + "' can't be found");
        } else {
            EXPECT_TRUE(texts.empty());
        }
        // The window goes before the controller whose table it shows, so that it does not outlive
        // it.
        window.reset();
        controller.reset();
    }
}

TEST_F(ImportOrdersWndTest, OkStoresTheTableAndOptionsForAFreshController) {
    Open();
    SelectRow(1);
    // Deleting a type asks first, so the answer is queued before the click.
    boxes.Answer(IDYES);
    vqtest::Click(*window, IDC_IMPORT_DELETE_TYPE);
    ASSERT_EQ(window->m_TypeList.GetItemCount(), 1);
    // With row 1 gone the selection falls back to row 0, so the VAT typed next belongs to Shop A.
    EXPECT_EQ(controller->m_nSelectedType, 0);
    window->SetDlgItemText(IDC_IMPORT_VAT, "17.5");
    vqtest::Click(*window, IDC_IMPORT_VERBOSE);
    vqtest::Click(*window, IDOK);

    // A new controller has only the stored state to read, so its values prove what OK wrote.
    CImportOrdersDlg fresh(false, nullptr, "My Shop", true, false, ProgramFolder().c_str());
    ASSERT_EQ(fresh.m_Types.count, 1);
    EXPECT_EQ(Text(fresh.m_Types.records[0].m_sName), "Shop A");
    EXPECT_TRUE(fresh.m_bVerboseLogging);
    EXPECT_TRUE(fresh.m_bSeparateSettings);
    // The fields hold a type's options only after LoadTypeOptions has run for the selected type;
    // the constructor alone is not relied on for the VAT value.
    fresh.m_nSelectedType = 0;
    fresh.LoadTypeOptions();
    EXPECT_DOUBLE_EQ(fresh.m_dVatPercentage, 17.5);
    // OK also stores the list's column widths, one value per column with the column's index at the
    // end of the name.
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, "\\FNKD", "ColWidthI0", 0),
              window->m_TypeList.GetColumnWidth(0));
}

TEST_F(ImportOrdersWndTest, TypeButtonsOpenWhatTheOrderTypeHas) {
    Open();
    SelectRow(1);
    vqtest::Click(*window, IDC_IMPORT_TYPE_OPTIONS);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "The options of eBay are not available");

    // Editing a type into another order type gives it a new number for its options.
    const long before = controller->m_Types.records[1].m_nSettingsNumber;
    // The hook stands in for the user: it picks another order type by its exact list text, renames
    // the type and confirms.
    CWnd::SetModalHook([&](CWnd& dialog) {
        // An eBay type opens the eBay type window.
        EXPECT_NE(dialog.GetDlgItem(IDC_EBAYTYPE_SETUP), nullptr);
        auto* list = static_cast<QListWidget*>(dialog.GetDlgItem(IDC_IMPTYPE_ORDER_TYPE)->GetWidget());
        const auto found = list->findItems("PlayTrade", Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        list->setCurrentItem(found.front());
        dialog.SetDlgItemText(IDC_IMPTYPE_NAME, "Play");
        vqtest::Click(dialog, IDOK);
    });
    vqtest::Click(*window, IDC_IMPORT_EDIT_TYPE);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(controller->m_Types.records[1].m_nOrderType, 4);
    // The record must hold the number handed out last: if NextSettingsNumber() now gives 4, the
    // record has 3. With a number of its own, the type does not pick up options stored for its
    // former order type.
    EXPECT_EQ(controller->m_Types.records[1].m_nSettingsNumber, controller->NextSettingsNumber() - 1);
    EXPECT_NE(controller->m_Types.records[1].m_nSettingsNumber, before);
    EXPECT_EQ(Text(window->m_TypeList.GetItemText(1, 0)), "Play");
    EXPECT_EQ(Text(window->m_TypeList.GetItemText(1, 1)), "PlayTrade");

    // A storefront type has no type window: editing it opens its import options.
    controller->m_Types.records[1].m_nOrderType = 9;
    // Counting the windows shows that exactly one opens. The box count at the end is still the 1
    // from the options button above, so this edit shows no message.
    int opened = 0;
    CWnd::SetModalHook([&](CWnd& dialog) {
        ++opened;
        vqtest::Click(dialog, IDCANCEL);
    });
    vqtest::Click(*window, IDC_IMPORT_EDIT_TYPE);
    CWnd::SetModalHook(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(BoxTexts().size(), 1u);
}

// Which of the windows that adding a type opens this one is.
std::string AddedTypeWindowKind(CWnd& window) {
    // GetDlgItem gives null for a control the window lacks, so one telling control identifies each
    // window. Anything unknown becomes "other", which the hook below cancels, so an unexpected
    // window fails the comparison and does not leave the test waiting.
    if (window.GetDlgItem(IDC_SELECT_TYPE_FIRST))
        return "chooser";
    if (window.GetDlgItem(IDC_NATIVETYPE_REMOTE))
        return "native type";
    if (window.GetDlgItem(IDC_NATOPT_FORMAT))
        return "native options";
    if (window.GetDlgItem(IDC_CRVOPT_VERSION_FIRST))
        return "storefront options";
    return "other";
}

TEST_F(ImportOrdersWndTest, AddedTypeOpensItsTypeWindowThenItsOptionsWithTheChosenShopFormat) {
    const struct {
        const char* what;
        int choice; // of the chooser
        bool cancelTypeWindow;
        std::vector<std::string> windows;
        bool kept;
    } cases[] = {
        {"Magento", 7, false, {"chooser", "native type", "native options"}, true},
        {"type window cancelled", 7, true, {"chooser", "native type"}, false},
        // A storefront has no type window: its options window sets it up, and it is kept.
        {"storefront", 4, false, {"chooser", "storefront options"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        std::vector<std::string> opened;
        CWnd::SetModalHook([&](CWnd& dialog) {
            const std::string kind = AddedTypeWindowKind(dialog);
            opened.push_back(kind);
            if (kind == "chooser") {
                // The chooser's buttons have consecutive ids, so choice 7 is the eighth button.
                // The choice is not the order type: the checks below expect order type 6 for it.
                vqtest::Click(dialog, IDC_SELECT_TYPE_FIRST + c.choice);
                vqtest::Click(dialog, IDOK);
            } else if (kind == "native type" && !c.cancelTypeWindow) {
                dialog.SetDlgItemText(IDC_IMPTYPE_NAME, "New shop");
                dialog.SetDlgItemText(IDC_IMPTYPE_FILE, m_sOrders.c_str());
                vqtest::Click(dialog, IDOK);
            } else if (kind == "native options") {
                vqtest::Click(dialog, IDOK);
            } else {
                // Reached by the storefront's options and by the type window of the cancelled
                // case. The first keeps the added type, the second drops it.
                vqtest::Click(dialog, IDCANCEL);
            }
        });
        vqtest::Click(*window, IDC_IMPORT_ADD_TYPE);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(opened, c.windows);
        // Each case starts again from the two stored types, because no earlier case closed the
        // main window with OK. A kept type makes 3 rows, a dropped one leaves 2.
        ASSERT_EQ(window->m_TypeList.GetItemCount(), c.kept ? 3 : 2);
        if (c.kept) {
            // A new type goes to the end of the table and becomes the selection. Records and list
            // rows are numbered separately, so the row is looked up through RowOfRecord.
            EXPECT_EQ(controller->m_nSelectedType, controller->m_Types.count - 1);
            EXPECT_EQ(window->RowOfRecord(controller->m_nSelectedType), 2);
        }
        if (c.kept && c.choice == 7) {
            const CImportTypeRecord& added = controller->m_Types.records[controller->m_nSelectedType];
            EXPECT_EQ(Text(added.m_sName), "New shop");
            EXPECT_EQ(added.m_nOrderType, 6);
            // The shop format chosen for the type is in its own options.
            CNativeImportOptions options(false, false, added.m_nSettingsNumber);
            // The options are loaded by the new type's settings number, which shows that they were
            // stored for this type and not only held by the window.
            ASSERT_TRUE(options.Load());
            EXPECT_TRUE(options.m_bUseNewHeading);
        }
        window.reset();
        controller.reset();
    }
}

TEST_F(ImportOrdersWndTest, ChannelTypesThatMayBeFetchedOverFtpAreSetUpWithTheFtpSettings) {
    const struct {
        int orderType;
        bool ftp;
    } cases[] = {{4, true}, {8, true}, {13, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderType);
        Open();
        SelectRow(1);
        // Changing the order type on the record, after the selection, lets one stored row stand
        // for each channel type in turn.
        controller->m_Types.records[1].m_nOrderType = c.orderType;
        bool ftpWindow = false;
        CWnd::SetModalHook([&](CWnd& dialog) {
            // The remote box exists only in the window with FTP settings, so finding it tells
            // which window opened. The file name below is typed in both cases, since both windows
            // have that control.
            ftpWindow = dialog.GetDlgItem(IDC_NATIVETYPE_REMOTE) != nullptr;
            if (ftpWindow) {
                vqtest::Click(dialog, IDC_NATIVETYPE_REMOTE);
                dialog.SetDlgItemText(IDC_NATIVETYPE_HOST, "ftp.example.com");
                dialog.SetDlgItemText(IDC_NATIVETYPE_FOLDER, "/out");
            }
            dialog.SetDlgItemText(IDC_IMPTYPE_FILE, "orders.csv");
            vqtest::Click(dialog, IDOK);
        });
        vqtest::Click(*window, IDC_IMPORT_EDIT_TYPE);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(ftpWindow, c.ftp);
        const CImportTypeRecord& record = controller->m_Types.records[1];
        EXPECT_EQ(record.m_nOrderType, c.orderType) << "the window keeps the order type";
        // The request built from the record decides where the orders come from: a type set up for
        // FTP must fetch them, and the others must not.
        const ImportRequest request = ImportRequest::OfType(record, 1, "My Shop");
        EXPECT_EQ(request.source.kind == ImportSourceKind::FetchRecord, c.ftp);
        if (c.ftp) {
            // For a fetched type the file field holds a whole remote record, not a path. Its
            // remote name joins folder and file: /out and orders.csv give /out/orders.csv. Without
            // FTP the field is the typed name itself.
            EXPECT_EQ(Text(ParseRemoteFileRecord(record.m_sFile).sRemoteName), "/out/orders.csv");
        } else {
            EXPECT_EQ(Text(record.m_sFile), "orders.csv");
        }
        window.reset();
        controller.reset();
    }
}

TEST_F(ImportOrdersWndTest, TypeThatIsNotSetUpOpensItsWindowAndIsNotImported) {
    const struct {
        int orderType;
        int windowsOpened;
        const char* line;
    } cases[] = {
        {1, 1, "The Auctions [eBay] type has not been configured to import orders"},
        // The storefront's options window opens instead of a type window; cancelled, its options
        // stay unset.
        {9, 1, "The Auctions [Corvex] type has not been configured to import orders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderType);
        Open();
        SelectRow(1);
        controller->m_Types.records[1].m_nOrderType = c.orderType;
        int opened = 0;
        CWnd::SetModalHook([&](CWnd& dialog) {
            ++opened;
            // Cancelling leaves the type without a set-up, so the run must go on to report it
            // instead of importing.
            vqtest::Click(dialog, IDCANCEL);
        });
        vqtest::Click(*window, IDC_IMPORT_RUN);
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(opened, c.windowsOpened);
        // The line names the type and, in brackets, its order type. It must appear once in the
        // window's list and also in the text kept for the last run.
        EXPECT_EQ(CountContaining(LogLines(), c.line), 1u);
        EXPECT_NE(Text(controller->m_sLastRunText).find(c.line), std::string::npos);
        EXPECT_EQ(Text(Value("select count(*) from TOrder")), "0");
        window.reset();
        controller.reset();
    }
}

TEST_F(ImportOrdersWndTest, SchedulerThatCannotStartIsReported) {
    Open();
    vqtest::Click(*window, IDC_IMPORT_RUN_SCHEDULER);
    // The expected message holds the full path of the program that was to start, built from the
    // test's own program folder, where it cannot be started.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Unable to run " + ProgramFolder() + "/VQ_PKQ");
}

} // namespace
