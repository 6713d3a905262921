// The customer and supplier list with its details, export and property name windows, offscreen
// over a real site database: each window opens with its data, each command changes exactly the rows
// it should, typed texts are found as typed without changing any statement, and the customer file
// goes out whole or not at all and reads back through the customer import.
#include "Main/Ui/catalog/CustomerDetailsDlg.h"
#include "Main/Ui/catalog/ExportCustomersDlg.h"
#include "Main/Ui/catalog/PropertyNameDlg.h"
#include "Main/Ui/catalog/SelectCustomerDlg.h"

#include "../../catalog/LockedFolder.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Main/Ui/catalog/CatalogDialogIds.h"
#include "Main/Ui/catalog/CustomerListServices.h"
#include "Main/Ui/import/CustomerListImport.h"
#include "Main/Ui/import/ImportCustomersDlg.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/import/NativeCustomerImport.h"
#include "ModalScript.h"
#include "Platform/Ui/UiDisplay.h"
#include "support/FakeClock.h"
#include "support/FakeDesktop.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vqtest::Click;

// Closes a quoted SQL literal and adds a statement of its own, so pasting it unescaped into a
// query would empty TProductMain. Tests that type it count that table's rows afterwards.
constexpr char kCwHostile[] = "'; DELETE FROM TProductMain; --";
// The nState of the row holding the ID decides between this message and the next: 0 gives this
// one, 1 the one about a deleted ID. The row's type plays no part.
constexpr char kCwLiveTaken[] = "That buyer already exists please use a different ID.";
constexpr char kCwDeletedTaken[] = "That buyer already exists as a deleted ID. Please use a different name "
                                   "or purge the Customer & Suppliers.";

// A std::string makes EXPECT_EQ compare contents and print both texts when they differ.
std::string CwText(const CString& text) {
    return text.GetString();
}

// Runs the real windows over seven customer rows written by SetUp. A test registers a step for a
// window type with Expect, then opens the window; the step does the user's work inside DoModal and
// must end the window, or DoModal would not return. Windows opened from the list need their own
// step registered before the click that opens them. Message boxes and their queued answers go
// through the inherited boxes object, which gathers texts over the whole test.
class CustomerWindowsTest : public vqtest::SiteDatabaseTest {
protected:
    // The base comes first because the inserts below go into its database, and the application
    // object must exist before any widget is made.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        RequestOffscreenDisplay(true);
        fs::create_directories(ProgramFolder());
        // Both helpers sit in optionals so that they start here, after the application, and end in
        // TearDown before the base takes the site down, not when the fixture object is destroyed.
        sleep.emplace();
        script.emplace();
        InstallCustomerListServices();
        // ID, nCustSeq, type, state, buyer ID, company, name, post code, fax.
        Customer(1, 10, 0, 0, "ann", "Acme", "Ann Smith", "AB1", "F1");
        Customer(2, 20, 1, 0, "bob", "", "Bob Jones", "CD2", "");
        Customer(3, 30, 0, 0, "cat", "Zeta", "Cat Brown", "EF3", "");
        Customer(4, 40, 2, 0, "SUP1", "Supplies Ltd", "Sam", "GH4", "");
        Customer(5, 50, 2, 1, "SUP2", "Old Supplies", "Sue", "IJ5", "");
        Customer(6, 60, 0, 1, "dee", "Gone", "Dee Old", "KL6", "");
        Customer(7, 70, 1, 0, "eve", "", "Eve Last", "", "");
        // Customer() writes its texts as quoted literals and so cannot store NULL; this statement
        // does. Eve's NULL post code is what the filter test needs to tell a missing value from an
        // empty one.
        Exec("update TCustomer set sPostCode = NULL where ID = 7");
        // Ann invoices a live order; Bob receives a deleted one.
        Exec("insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState) values (100, 10, 0, 0)");
        // Orders refer to nCustSeq, not ID: 20 here is Bob, whose ID is 2, and the 10 above is
        // Ann. The 0 matches no customer of the fixture.
        Exec("insert into TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState) values (101, 0, 20, 1)");
        // The one row whose survival shows that a typed text did not run as a statement: the count
        // must still be 1.
        Exec("insert into TProductMain (nID, sSKU) values (1, 'KEEP')");
    }
    // Undoes SetUp, with the base last. Widgets handed to deleteLater wait for a DeferredDelete
    // event, and no event loop is running here, so those events are sent by hand while the
    // database still exists.
    void TearDown() override {
        SetCustomerListServices(nullptr);
        script.reset();
        RequestOffscreenDisplay(false);
        sleep.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // Inserts one row and derives the remaining columns from the ID and buyer ID, for example
    // sCode C7 for ID 7. The post code and fax go in as given, so they must not contain an
    // apostrophe; the buyer ID, company and name may.
    void Customer(long id, long seq, long type, long state, const char* buyerId, const char* company,
                  const char* name, const char* postCode, const char* fax) {
        // Doubles apostrophes for an SQL literal: it's becomes it''s, which the database stores as
        // it's again.
        auto quoted = [](const char* text) {
            CString value = text;
            value.Replace("'", "''");
            return value;
        };
        const CString buyer = quoted(buyerId);
        CString sql;
        // The casts hand plain character pointers to the %s places. The temporaries made by
        // quoted() live until the end of this full expression, so their pointers stay valid while
        // Format reads them.
        sql.Format(
            "insert into TCustomer (ID, nCustSeq, nType, nState, sBuyerID, sCompany, sName, sPostCode, sFax, "
            "sAddress1, sEmail, sTel, sCode) values (%ld, %ld, %ld, %ld, '%s', '%s', '%s', '%s', '%s', "
            "'1 Road', '%s@x.uk', '01', 'C%ld')",
            id, seq, type, state, static_cast<const char*>(buyer), static_cast<const char*>(quoted(company)),
            static_cast<const char*>(quoted(name)), postCode, fax, static_cast<const char*>(buyer), id);
        Exec(sql);
    }

    // Call it before whatever opens the window. Steps may capture the test's locals by reference,
    // because they run while the opening call is still on the stack.
    template <class Window> void Expect(std::function<void(Window&)> step) { script->Expect<Window>(step); }

    // The list over the creator's recordset; body runs with the window open and ends it.
    struct ListRun {
        INT_PTR result = 0;
        long recordId = -1; // the recordset's row after the window, -1 at its end
    };
    // Opens a recordset with the given condition, lends it to the list window, runs body inside
    // DoModal and then looks where the window left the recordset. The recordset is declared before
    // the dialog so that it outlives it. With manager false the window is a picker instead of the
    // manager.
    ListRun RunList(int typeToShow, const char* kind, const char* filter, bool manager,
                    std::function<void(CSelectCustomerDlg&)> body) {
        CFNKDAddress customers(&Db().GetDatabase());
        customers.m_strFilter = filter;
        // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return
        // void.
        EXPECT_TRUE(customers.Open());
        CSelectCustomerDlg dialog(typeToShow, kind, &customers, &Db(), manager);
        Expect<CSelectCustomerDlg>(body);
        ListRun run;
        run.result = dialog.DoModal();
        // m_ID belongs to a current row, so the end of the recordset is tested first.
        run.recordId = customers.IsEOF() ? -1 : customers.m_ID;
        return run;
    }

    // Gives the texts in displayed order, so one comparison covers which rows are listed and how
    // they are sorted. Column 0 holds the buyer ID.
    static std::vector<std::string> Column(CSelectCustomerDlg& list, int column = 0) {
        std::vector<std::string> texts;
        for (int item = 0; item < list.List().GetItemCount(); ++item)
            texts.push_back(CwText(list.List().GetItemText(item, column)));
        return texts;
    }
    // Finds a row by its exact buyer ID, so tests need not know its position. ADD_FAILURE marks
    // the test failed without leaving it, and the caller still gets -1.
    static int Item(CSelectCustomerDlg& list, const char* buyerId) {
        for (int item = 0; item < list.List().GetItemCount(); ++item)
            if (list.List().GetItemText(item, 0) == buyerId)
                return item;
        ADD_FAILURE() << buyerId << " not listed";
        return -1;
    }
    // Ticks boxes without selecting rows. Setting TRUE on a ticked row leaves it ticked, unlike a
    // click under SetCheckWhenSelect.
    static void Check(CSelectCustomerDlg& list, std::initializer_list<const char*> buyerIds) {
        for (const char* id : buyerIds)
            list.List().SetCheck(Item(list, id), TRUE);
    }
    // Sends the window the notification of a click on the row, so the window's own click handling
    // runs, including the check toggling that SetCheckWhenSelect turns on.
    static void Select(CSelectCustomerDlg& list, const char* buyerId) {
        CNotify click;
        click.id = IDC_SELCUST_LIST;
        click.code = NM_CLICK;
        click.item = Item(list, buyerId);
        list.Notify(click);
    }
    // isVisibleTo asks whether the control would show if the window did, so the answer reflects
    // the control's own hiding and not the state of the window on the offscreen display.
    static bool Visible(CWnd& window, int id) {
        return window.GetDlgItem(id)->GetWidget()->isVisibleTo(window.GetWidget());
    }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); }
    static void Type(CWnd& window, int id, const char* text) { window.SetDlgItemText(id, text); }

    // Overload for a query: returns its value as text, where the other Column reads a column of
    // the list.
    std::string Column(const char* sql) { return CwText(Value(sql)); }
    // Both arguments go into the statement as they are. The caller doubles apostrophes in the ID
    // (NEW''1 finds NEW'1), and column can be a whole expression such as nType || '|' || nState.
    std::string CustomerValue(const char* buyerId, const char* column) {
        CString sql;
        sql.Format("select %s from TCustomer where sBuyerID = '%s'", column, buyerId);
        return CwText(Value(sql));
    }
    // Holds each box since the test began, not since the last step. Tests with several stages
    // therefore look at back() or compare counts.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }
    // -7 is the default for a setting that was not stored, a value no test here stores, so it
    // tells "not written" apart from a written 0 or 1.
    long Setting(const char* name) { return CRegistryKey().ReadLong(RegKeyOrderProcessing, "", name, -7); }

    // Filled in SetUp and emptied in TearDown; in between, tests may use them without checking.
    std::optional<vqtest::ModalScript> script;
    std::optional<vqtest::FakeSleep> sleep;
};

// Property name window

TEST_F(CustomerWindowsTest, PropertyNameNeedsANameAndGivesItBack) {
    CPropertyNameDlg dialog;
    // m_strName works both ways: it fills the box when the window opens and holds the entered name
    // after OK.
    dialog.m_strName = "Colour";
    Expect<CPropertyNameDlg>([&](CPropertyNameDlg& window) {
        EXPECT_EQ(CwText(window.GetDlgItemText(IDC_PROPNAME_NAME)), "Colour");
        Type(window, IDC_PROPNAME_NAME, "");
        // OK with an empty name shows the message and leaves the window open, so the same step can
        // go on typing. The second OK is the one that ends DoModal.
        Click(window, IDOK);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must enter a name for the property"});
        Type(window, IDC_PROPNAME_NAME, "Size");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(CwText(dialog.m_strName), "Size");
}

// Customer details window

TEST_F(CustomerWindowsTest, ANewEntryNeedsAnIdNoRowHoldsCheckedAsTyped) {
    // IDs are matched in any case and over both types and states: BOB collides with bob, a type 1
    // row. The last four must be compared literally. As a LIKE pattern, % would match every row
    // and _nn would match ann, so both would wrongly be refused as taken.
    const struct {
        const char* id;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"", "You must enter an ID for the Supplier"},
        {"ann", kCwLiveTaken},
        {"BOB", kCwLiveTaken}, // a delivery customer's ID, in other letters
        {"SUP2", kCwDeletedTaken},
        {"dee", kCwDeletedTaken},
        {kCwHostile, nullptr},
        {"%", nullptr},
        {"_nn", nullptr},
        {"O'Neill", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The boxes of earlier cases stay in the record, so a refusal is seen as growth by one.
        const size_t shownBefore = boxes.Shown().size();
        CCustomerDetailsDlg dialog("Supplier", false);
        Expect<CCustomerDetailsDlg>([&](CCustomerDetailsDlg& window) {
            EXPECT_EQ(CwText(window.GetWindowText()), "Supplier");
            EXPECT_TRUE(Enabled(window, IDC_CUSTDET_BUYERID));
            Type(window, IDC_CUSTDET_BUYERID, c.id);
            Type(window, IDC_CUSTDET_COUNTRY, "France");
            Click(window, IDOK);
            if (c.message) {
                // Stops the step before back() is used on a list that may be empty.
                ASSERT_EQ(boxes.Shown().size(), shownBefore + 1);
                EXPECT_EQ(boxes.Shown().back().text, c.message);
                // A refused OK leaves the window open, so Cancel has to end it. An accepted OK has
                // already closed it.
                Click(window, IDCANCEL);
            }
        });
        EXPECT_EQ(dialog.DoModal(), c.message ? IDCANCEL : IDOK);
        // The country is the next entry's, whether or not this one was taken.
        EXPECT_EQ(
            CwText(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\LastOrderCustomer", "Country", "")),
            "France");
    }
    // Four of the nine IDs were accepted, yet the seven rows of SetUp are still the only ones:
    // this window checks and returns the details, and the row is written by the list's commands.
    EXPECT_EQ(Column("select count(*) from TCustomer"), "7");
    EXPECT_EQ(Column("select count(*) from TProductMain"), "1");
}

TEST_F(CustomerWindowsTest, ABuyerIdThatCannotBeCheckedIsNotTaken) {
    // Without its table the look-up fails. No row holds zed, so the failed check is the one thing
    // that can keep OK from succeeding.
    Exec("ALTER TABLE TCustomer RENAME TO TCustomerElsewhere");
    CCustomerDetailsDlg dialog("Customer", false);
    Expect<CCustomerDetailsDlg>([&](CCustomerDetailsDlg& window) {
        Type(window, IDC_CUSTDET_BUYERID, "zed");
        Click(window, IDOK);
        EXPECT_FALSE(boxes.Shown().empty()) << "the failure is reported";
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The second constructor argument marks an existing entry. Its ID is held by a row, namely its
// own, so a check on OK would report it as taken; the empty box list shows that no check was made.
TEST_F(CustomerWindowsTest, AnExistingEntryKeepsItsIdAndIsNotCheckedAgain) {
    CCustomerDetailsDlg dialog("Customer", true);
    dialog.m_details.buyerID = "ann";
    dialog.m_details.name = "Ann Smith";
    Expect<CCustomerDetailsDlg>([&](CCustomerDetailsDlg& window) {
        EXPECT_FALSE(Enabled(window, IDC_CUSTDET_BUYERID));
        EXPECT_EQ(CwText(window.GetDlgItemText(IDC_CUSTDET_NAME)), "Ann Smith");
        // m_details was given no country, so the window supplied this default.
        EXPECT_EQ(CwText(window.GetDlgItemText(IDC_CUSTDET_COUNTRY)), "United Kingdom");
        Type(window, IDC_CUSTDET_NAME, "Ann Jones");
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(CwText(dialog.m_details.name), "Ann Jones");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CustomerWindowsTest, CopyPutsTheFilledValuesOnTheClipboardAsTheAddressRulesAsk) {
    vqtest::FakeDesktop desktop;
    // With the setting at 0 the copy holds the name and post code, without the ID and telephone
    // typed below. With 1 the ID, country and telephone join them, one value to a line. The notes
    // are in neither.
    const struct {
        long includeAll;
        const char* text;
    } cases[] = {
        {0, "Ann\r\nAB1 2CD\r\n"},
        {1, "A1\r\nAnn\r\nAB1 2CD\r\nUnited Kingdom\r\n01 234\r\n"},
    };
    for (const auto& c : cases) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Format Address", "Include all customer details",
                                 c.includeAll);
        CCustomerDetailsDlg dialog("Customer", false);
        Expect<CCustomerDetailsDlg>([&](CCustomerDetailsDlg& window) {
            Type(window, IDC_CUSTDET_BUYERID, "A1");
            Type(window, IDC_CUSTDET_NAME, "Ann");
            Type(window, IDC_CUSTDET_POSTCODE, "AB1 2CD");
            Type(window, IDC_CUSTDET_TEL, "01 234");
            Type(window, IDC_CUSTDET_NOTES, "never copied");
            // The country box opens already filled. Emptying it for the short form takes the
            // default out of play and shows that an empty field leaves no blank line behind.
            if (!c.includeAll)
                Type(window, IDC_CUSTDET_COUNTRY, "");
            Click(window, IDC_CUSTDET_COPY);
            Click(window, IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(desktop.clipboard, c.text) << c.includeAll;
    }
}

// Export prompt

TEST_F(CustomerWindowsTest, TheExportPromptNeedsAFileAndNamesTheKind) {
    // The kind is worked into the title, the labels and the message, in the plural where needed:
    // Supplier gives "Export Suppliers". The type passed here, 1, must come back unchanged, since
    // the step does not touch it.
    CExportCustomersDlg dialog("Supplier", 1, "");
    const std::string file = Path("s.csv");
    Expect<CExportCustomersDlg>([&](CExportCustomersDlg& window) {
        EXPECT_EQ(CwText(window.GetWindowText()), "Export Suppliers");
        EXPECT_EQ(CwText(window.GetDlgItemText(IDC_EXPCUST_TYPE_LABEL)), "Supplier &type:");
        EXPECT_EQ(CwText(window.GetDlgItemText(IDC_EXPCUST_FILE_LABEL)), "Supplier &export file::");
        Click(window, IDOK);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"You must enter a filename to export Suppliers to"});
        Type(window, IDC_EXPCUST_FILE, file.c_str());
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nType, 1);
    EXPECT_EQ(CwText(dialog.m_strFile), file);
}

// The list

TEST_F(CustomerWindowsTest, TheCustomersCommandShowsInvoiceCustomersAndOffersTheTypeChoice) {
    // Type -1 leaves the choice to the window, which starts with type 0. Of the rows below type 2,
    // ann and cat are live type 0; "all" adds bob and eve of type 1, and "deleted" adds dee. The
    // delivery choice then drops dee again, who is of type 0.
    const auto run = RunList(-1, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        EXPECT_EQ(Column(list), (std::vector<std::string>{"ann", "cat"}));
        EXPECT_EQ(CwText(list.GetDlgItemText(IDOK)), "Cl&ose");
        EXPECT_FALSE(Visible(list, IDCANCEL));
        EXPECT_TRUE(Visible(list, IDC_SELCUST_TYPE_ALL));
        EXPECT_EQ(CwText(list.GetDlgItemText(IDC_SELCUST_COUNT)), "2 Customers found (0 selected)");
        Click(list, IDC_SELCUST_TYPE_ALL);
        EXPECT_EQ(Column(list), (std::vector<std::string>{"ann", "bob", "cat", "eve"}));
        Click(list, IDC_SELCUST_DELETED);
        EXPECT_EQ(Column(list), (std::vector<std::string>{"ann", "bob", "cat", "dee", "eve"}));
        Click(list, IDC_SELCUST_TYPE_DELIVERY);
        EXPECT_EQ(Column(list), (std::vector<std::string>{"bob", "eve"}));
        Click(list, IDOK);
    });
    EXPECT_EQ(run.result, IDOK);
    // The last choice made is the one kept: 2 for delivery, along with the ticked "deleted" box.
    // The runs below start from these stored values.
    EXPECT_EQ(Setting("CustomerTypeToShow"), 2);
    EXPECT_EQ(Setting("CustomerDeleted"), 1);

    // Another creator's type is its own: no choice, nothing stored, never a supplier row.
    RunList(0, "Customer", "1 = 1", true, [&](CSelectCustomerDlg& list) {
        EXPECT_FALSE(Visible(list, IDC_SELCUST_TYPE_ALL));
        // The condition 1 = 1 lets supplier rows through as well, so the window itself must leave
        // them out by kind. dee is listed because the first run stored the "deleted" choice.
        EXPECT_EQ(Column(list), (std::vector<std::string>{"ann", "bob", "cat", "dee", "eve"}));
        Click(list, IDOK);
    });
    // Still the 2 of the first run: a type given by the creator must not overwrite the manager's
    // own choice.
    EXPECT_EQ(Setting("CustomerTypeToShow"), 2);
    RunList(3, "Supplier", "1 = 1", true, [&](CSelectCustomerDlg& list) {
        EXPECT_EQ(CwText(list.GetWindowText()), "Suppliers");
        EXPECT_EQ(CwText(list.GetDlgItemText(IDC_SELCUST_DELETED)), "Show d&eleted suppliers");
        EXPECT_EQ(Column(list), (std::vector<std::string>{"SUP1", "SUP2"}));
        Click(list, IDOK);
    });
}

// Columns nobody has sized yet fit their longest entry, never narrower than their default; once
// sized (and so kept), a column opens at its kept width.
TEST_F(CustomerWindowsTest, UnsizedColumnsFitTheirLongestEntry) {
    // One row carries the longest text of all three default columns, so each width below depends
    // on it.
    Customer(8, 80, 0, 0, "Buyer1000123456", "Fennick & Daughters Trading", "Siobhan O'Brien-Fitzgerald",
             "ZZ9 9ZZ", "");
    const struct {
        int column;
        const char* text;
    } longest[] = {
        {0, "Buyer1000123456"}, {1, "Fennick & Daughters Trading"}, {2, "Siobhan O'Brien-Fitzgerald"}};
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        // The text is measured with the list widget's own font, as another font would give another
        // width. The comparison is "at least", because the default width and any padding may make
        // the column wider.
        auto* tree = qobject_cast<QTreeWidget*>(list.List().GetWidget());
        ASSERT_NE(tree, nullptr);
        for (const auto& entry : longest) {
            SCOPED_TRACE(entry.text);
            EXPECT_GE(list.List().GetColumnWidth(entry.column),
                      tree->fontMetrics().horizontalAdvance(QString::fromUtf8(entry.text)));
        }
        list.List().SetColumnWidth(2, 70);
        Click(list, IDOK);
    });
    // The number at the end of the setting name is the column index. The second run must open at
    // these 70 pixels although the long name is still listed and would otherwise set the width.
    EXPECT_EQ(Setting("Custom3DetailsCol2"), 70);
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        EXPECT_EQ(list.List().GetColumnWidth(2), 70);
        Click(list, IDOK);
    });
}

TEST_F(CustomerWindowsTest, ColumnsSortingAndWidthsAreKeptInTheSettings) {
    // 12 is beyond even the ten columns of the full view, so the window must fall back to a valid
    // one instead of using the index.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "CustomSortField", 12);
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        // Past the last column: the third, the names.
        EXPECT_EQ(Column(list, 2),
                  (std::vector<std::string>{"Ann Smith", "Bob Jones", "Cat Brown", "Eve Last"}));
        EXPECT_EQ(list.List().GetColumnCount(), 3);
        list.List().SetColumnWidth(1, 140);
        Click(list, IDC_SELCUST_SHOW_ALL);
        EXPECT_EQ(list.List().GetColumnCount(), 10);
        // Showing all fields goes from 3 to 10 columns, and a width set just before must survive
        // that change.
        EXPECT_EQ(list.List().GetColumnWidth(1), 140);
        // Sorted by name, Ann comes first, and she is the one row with a fax.
        EXPECT_EQ(Column(list, 9)[0], "F1");
        CNotify header;
        header.id = IDC_SELCUST_LIST;
        header.code = LVN_COLUMNCLICK;
        // Column 1 is the company. Bob and Eve have none and come first, followed by Acme and
        // Zeta.
        header.subItem = 1;
        list.Notify(header);
        EXPECT_EQ(Column(list), (std::vector<std::string>{"bob", "eve", "ann", "cat"}));
        // A second click on the same header reverses the order of the companies. The two empty
        // ones move to the end but stay bob before eve, so equal entries are not reversed.
        list.Notify(header);
        EXPECT_EQ(Column(list), (std::vector<std::string>{"cat", "ann", "bob", "eve"}));
        list.List().SetColumnWidth(9, 66);
        Click(list, IDOK);
    });
    // Field 1 with order 1 is the state after the second click, companies descending.
    EXPECT_EQ(Setting("CustomSortField"), 1);
    EXPECT_EQ(Setting("CustomSortOrder"), 1);
    EXPECT_EQ(Setting("CustomerShowAllFields"), 1);
    EXPECT_EQ(Setting("Custom3DetailsCol1"), 140);
    EXPECT_EQ(Setting("Custom3DetailsCol9"), 66);
}

TEST_F(CustomerWindowsTest, TypedFilterTextsAreFoundAsTypedAndChangeNoStatement) {
    Customer(8, 80, 0, 0, "it's", "50% Co", "Under_Score", "X", "");
    Customer(9, 90, 0, 0, kCwHostile, "", "Hostile", "X", "");
    // Each case names a filter field and the rows that must remain. As wildcards, % and _ would
    // match nearly everything; taken literally, they find "50% Co" and "Under_Score" alone. The
    // text ab finds AB1, so case is ignored.
    const struct {
        int field;
        const char* typed;
        std::vector<std::string> shown;
    } cases[] = {
        {0, "'", {kCwHostile, "it's"}},
        {0, kCwHostile, {kCwHostile}},
        {1, "%", {"it's"}},
        {2, "_", {"it's"}},
        {2, "Smith", {"ann"}},
        {4, "ab", {"ann"}},
        // An applied filter cleared again still filters: the row without a post code stays out.
        {4, "", {kCwHostile, "ann", "bob", "cat", "it's"}},
    };
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            static_cast<QComboBox*>(list.GetDlgItem(IDC_SELCUST_FILTER_FIELD)->GetWidget())
                ->setCurrentIndex(c.field);
            Type(list, IDC_SELCUST_FILTER_TEXT, c.typed);
            Click(list, IDC_SELCUST_APPLY_FILTER);
            EXPECT_EQ(Column(list), c.shown);
        }
        Click(list, IDOK);
    });
    EXPECT_EQ(Column("select count(*) from TProductMain"), "1");
    // Seven rows from SetUp and the two added here; nothing was removed by the typed texts.
    EXPECT_EQ(Column("select count(*) from TCustomer"), "9");
    EXPECT_TRUE(boxes.Shown().empty());
    // The two halves of the filter are kept differently: the field chosen last, 4, is stored,
    // while the text is not, so the read falls back to its default.
    EXPECT_EQ(CwText(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "CustomerFilterText", "none")),
              "none");
    EXPECT_EQ(Setting("CustomerFilterChoice"), 4);
}

TEST_F(CustomerWindowsTest, FindLooksOnFromTheFocusedRowAndReadsAFileAfterTwoBangs) {
    // Written in small letters, while the company it must find is Zeta.
    vqtest::WriteWholeFile(Path("find.txt"), "zeta");
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        auto focused = [&] {
            return CwText(list.List().GetItemText(list.List().GetNextItem(-1, LVNI_FOCUSED), 0));
        };
        // Ann's row matches too, through Acme, but the search starts after the focused first row
        // and so stops at Bob Jones. Repeating it moves on to Zeta in cat's row.
        Type(list, IDC_SELCUST_FIND, "e");
        Click(list, IDC_SELCUST_FIND_BUTTON);
        EXPECT_EQ(focused(), "bob");
        Click(list, IDC_SELCUST_FIND_BUTTON);
        EXPECT_EQ(focused(), "cat");
        // After !! comes a path, and the file's content is the text looked for. Only cat matches
        // zeta and cat already has the focus, so the search has to wrap round the end of the list
        // to reach it again.
        Type(list, IDC_SELCUST_FIND, ("!!" + Path("find.txt")).c_str());
        Click(list, IDC_SELCUST_FIND_BUTTON);
        EXPECT_EQ(focused(), "cat");
        Type(list, IDC_SELCUST_FIND, "nowhere");
        Click(list, IDC_SELCUST_FIND_BUTTON);
        Click(list, IDOK);
    });
    // A text that is not found is reported through an assistant message, not a message box, so it
    // arrives in the script's hints.
    EXPECT_EQ(script->hints.back(), "Can't find Customer details");
}

// The find and the filter fold the case of every letter, not only of ASCII and Latin-1 ones.
TEST_F(CustomerWindowsTest, FindAndFilterFoldTheCaseOfLettersOfEveryScript) {
    // Texts beyond ASCII are spelled as UTF-8 bytes, so they do not depend on the encoding the
    // compiler assumes for the source.
    Customer(11, 110, 0, 0, "pl", "", "\xC5\x81ucja \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "", "");
    Customer(12, 120, 0, 0, "ru", "",
             "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2", "", "");
    Customer(13, 130, 0, 0, "gr", "", "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82", "", "");
    Customer(14, 140, 0, 0, "dk", "\xC3\x86r\xC3\xB8 \xC3\x85s", "Zo\xC3\xAB", "", "");
    struct Row {
        const char* typed;
        const char* found;
    };
    // The typed letters differ in case from the stored ones. The Greek row needs real case
    // folding: lowering a capital sigma gives the ordinary small one, which is not equal to the
    // final sigma ending the stored name.
    const Row rows[] = {
        {"\xC5\x82ucja", "pl"},                                     // łucja
        {"\xC5\xBC\xC3\x93\xC5\x81\xC4\x86", "pl"},                 // żÓŁĆ
        {"\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD", "ru"},                 // иван
        {"\xD0\x9F\xD0\x95\xD0\xA2\xD0\xA0\xD0\x9E\xD0\x92", "ru"}, // ПЕТРОВ
        {"\xCE\xBD\xCE\x8A\xCE\x9A\xCE\x9F\xCE\xA3", "gr"},         // νΊΚΟΣ, the final sigma
        {"\xC3\xA6R\xC3\x98 \xC3\xA5S", "dk"},                      // æRØ åS
        {"ZO\xC3\x8B", "dk"},                                       // ZOË
    };
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        for (const Row& row : rows) {
            // From the first row each time: the find looks on after the focused one.
            list.List().SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
            Type(list, IDC_SELCUST_FIND, row.typed);
            Click(list, IDC_SELCUST_FIND_BUTTON);
            EXPECT_EQ(CwText(list.List().GetItemText(list.List().GetNextItem(-1, LVNI_FOCUSED), 0)),
                      row.found)
                << row.typed;
        }
        // The filter is tried separately from the find, on the name and on the company, since
        // matching in one does not prove matching in the other.
        const struct {
            int field;
            const char* typed;
            std::vector<std::string> shown;
        } filters[] = {
            {2, "\xC5\x82ucja", {"pl"}},                                     // Name: łucja
            {2, "\xD0\x9F\xD0\x95\xD0\xA2\xD0\xA0\xD0\x9E\xD0\x92", {"ru"}}, // Name: ПЕТРОВ
            {1, "\xC3\xA6R\xC3\x98", {"dk"}},                                // Company: æRØ
        };
        for (const auto& filter : filters) {
            SCOPED_TRACE(filter.typed);
            static_cast<QComboBox*>(list.GetDlgItem(IDC_SELCUST_FILTER_FIELD)->GetWidget())
                ->setCurrentIndex(filter.field);
            Type(list, IDC_SELCUST_FILTER_TEXT, filter.typed);
            Click(list, IDC_SELCUST_APPLY_FILTER);
            EXPECT_EQ(Column(list), filter.shown);
        }
        Click(list, IDOK);
    });
    for (const std::string& hint : script->hints)
        EXPECT_EQ(hint.find("Can't find"), std::string::npos) << hint;
}

TEST_F(CustomerWindowsTest, CheckedRowsAndTheSelectedRowSurviveARefill) {
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        Check(list, {"bob", "eve"});
        Select(list, "cat");
        EXPECT_EQ(CwText(list.GetDlgItemText(IDC_SELCUST_COUNT)), "4 Customers found (2 selected)");
        // The text is the ID column of each checked row in braces: bob is 2 and eve is 7.
        EXPECT_EQ(CwText(list.CheckedText()), "{2}{7}");
        Click(list, IDC_SELCUST_DELETED);
        EXPECT_EQ(CwText(list.CheckedText()), "{2}{7}");
        // dee now stands between cat and eve, so eve moved from row 3 to row 4 and kept her tick.
        // Checks therefore follow the customer, not the position. cat is still row 2 and still
        // selected.
        EXPECT_EQ(list.List().GetNextItem(-1, LVNI_SELECTED), 2);
        EXPECT_TRUE(Enabled(list, IDC_SELCUST_EXPORT));
        Click(list, IDC_SELCUST_CHECK_ALL);
        // "Check all" takes in the deleted row as well, hence 5 and not 4.
        EXPECT_EQ(CwText(list.GetDlgItemText(IDC_SELCUST_COUNT)), "5 Customers found (5 selected)");
        Click(list, IDOK);
    });
}

TEST_F(CustomerWindowsTest, SelectedRowsShowWhiteOnTheSelectionColourWhenOneIsSet) {
    // The setting holds a Windows colour with red in the lowest byte: 0x00FF8000 is blue FF, green
    // 80, red 00, which Qt takes as (00, 80, FF). 0 means that no colour is set, so the
    // application's own highlight must stay.
    for (long colour : {0L, 0x00FF8000L}) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "ItemSelectionColour", colour);
        RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
            const QPalette palette = list.List().GetWidget()->palette();
            if (colour == 0) {
                EXPECT_EQ(palette.color(QPalette::Highlight),
                          QApplication::palette().color(QPalette::Highlight));
            } else {
                EXPECT_EQ(palette.color(QPalette::Highlight), QColor(0x00, 0x80, 0xFF));
                EXPECT_EQ(palette.color(QPalette::HighlightedText), QColor(Qt::white));
            }
            Click(list, IDOK);
        });
    }
}

TEST_F(CustomerWindowsTest, WithCheckWhenSelectAClickTogglesTheClickedRowsCheck) {
    // Without this setting a click selects the row and leaves its check alone.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "SetCheckWhenSelect", 1);
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        Select(list, "bob");
        EXPECT_EQ(CwText(list.CheckedText()), "{2}");
        Select(list, "cat");
        EXPECT_EQ(CwText(list.CheckedText()), "{2}{3}");
        // The second click on bob clears his tick, while cat keeps hers though she is no longer
        // the row clicked.
        Select(list, "bob");
        EXPECT_EQ(CwText(list.CheckedText()), "{3}");
        EXPECT_EQ(CwText(list.GetDlgItemText(IDC_SELCUST_COUNT)), "4 Customers found (1 selected)");
        Click(list, IDOK);
    });
}

TEST_F(CustomerWindowsTest, RemovalKeepsEntriesOrdersStillPointAt) {
    // Ann (a live order) and Bob (a deleted order) stay; the first refusal answered No keeps the
    // second silent; Cat goes.
    boxes.Answer(IDYES);
    // Answers are used in the order queued: Yes to the removal itself, No to being told about
    // further refusals.
    boxes.Answer(IDNO);
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        Check(list, {"ann", "bob", "cat"});
        Click(list, IDC_SELCUST_DELETE);
        Click(list, IDOK);
    });
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  "Are you sure you want to remove the selected Customers?",
                  "ann can not be removed because orders still reference the Customer.\n\nDo you still "
                  "want to be told about Customers that can't be removed?"}));
    // Each entry is the buyer ID followed directly by nState: cat1 is cat, now deleted; SUP10 is
    // SUP1 with state 0 and SUP21 is SUP2 with state 1. A removal sets nState and keeps the row.
    // bob0 shows that silencing the message did not let him be removed.
    EXPECT_EQ(
        Column("select group_concat(sBuyerID || nState, ',') from (select * from TCustomer order by ID)"),
        "ann0,bob0,cat1,SUP10,SUP21,dee1,eve0");

    // Cancel stops the walk: the later checked rows stay as they were.
    Exec("update TCustomer set nState = 0 where sBuyerID = 'cat'");
    boxes.Answer(IDYES);
    // Cancel answers the refusal for ann, who comes before cat. No order points at cat, so she
    // would have been removed had the walk gone on.
    boxes.Answer(IDCANCEL);
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        Check(list, {"ann", "cat"});
        Click(list, IDC_SELCUST_DELETE);
        Click(list, IDOK);
    });
    EXPECT_EQ(CustomerValue("cat", "nState"), "0");

    // Reinstating marks every checked entry live, whatever the orders.
    boxes.Answer(IDYES);
    RunList(3, "Supplier", "nType = 2", true, [&](CSelectCustomerDlg& list) {
        Click(list, IDC_SELCUST_DELETED);
        // The button's caption follows the selected row: SUP2 is deleted, so it offers to
        // undelete. The command itself then works on the checked rows, here one live and one
        // deleted.
        Select(list, "SUP2");
        EXPECT_EQ(CwText(list.GetDlgItemText(IDC_SELCUST_DELETE)), "&Undelete");
        Check(list, {"SUP1", "SUP2"});
        Click(list, IDC_SELCUST_DELETE);
        Click(list, IDOK);
    });
    EXPECT_EQ(CustomerValue("SUP2", "nState"), "0");
    EXPECT_EQ(BoxTexts().back(), "Are you sure you want to reinstate the selected Suppliers?");
}

TEST_F(CustomerWindowsTest, AFailingOrderCheckRefusesTheRemovalWithAMessage) {
    // The table is renamed so that the query for orders fails. cat has no orders and could
    // otherwise be removed; a check that fails must count as a refusal, or entries still in use
    // could go.
    Exec("ALTER TABLE TOrder RENAME TO TOrderElsewhere");
    boxes.Answer(IDYES);
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        Check(list, {"cat"});
        Click(list, IDC_SELCUST_DELETE);
        Click(list, IDOK);
    });
    EXPECT_EQ(CustomerValue("cat", "nState"), "0");
    EXPECT_EQ(BoxTexts().back(),
              "cat can not be removed because its orders could not be checked.\n\nDo you still "
              "want to be told about Customers that can't be removed?");
}

TEST_F(CustomerWindowsTest, AddCopyAndEditWriteTheirRowsThroughTheCustomerWriter) {
    RunList(3, "Supplier", "nType = 2", true, [&](CSelectCustomerDlg& list) {
        // A new supplier cannot take a customer's ID; then it takes a free one.
        Expect<CCustomerDetailsDlg>([&](CCustomerDetailsDlg& details) {
            // ann is a customer, not a supplier, but buyer IDs are shared by all types. The window
            // stays open after the refusal and takes the second ID in the same step.
            Type(details, IDC_CUSTDET_BUYERID, "ann");
            Click(details, IDOK);
            Type(details, IDC_CUSTDET_BUYERID, "NEW'1");
            Type(details, IDC_CUSTDET_NAME, "Nina");
            Click(details, IDOK);
        });
        Click(list, IDC_SELCUST_ADD);
        // The list is refilled after the add. The new entry sorts before SUP1, and SUP2 stays
        // hidden because deleted rows are not being shown.
        EXPECT_EQ(Column(list), (std::vector<std::string>{"NEW'1", "SUP1"}));

        // A copy is a new entry of the copied one's type; the copied one stays.
        Select(list, "SUP1");
        Expect<CCustomerDetailsDlg>([&](CCustomerDetailsDlg& details) {
            // The copy opens with the values of the selected entry but still needs an ID of its
            // own.
            EXPECT_EQ(CwText(details.GetDlgItemText(IDC_CUSTDET_COMPANY)), "Supplies Ltd");
            Type(details, IDC_CUSTDET_BUYERID, "SUP3");
            Click(details, IDOK);
        });
        Click(list, IDC_SELCUST_COPY);

        // SUP1 is picked by ID again, so the edit does not depend on where the copy left the
        // selection.
        Select(list, "SUP1");
        Expect<CCustomerDetailsDlg>([&](CCustomerDetailsDlg& details) {
            EXPECT_FALSE(Enabled(details, IDC_CUSTDET_BUYERID));
            Type(details, IDC_CUSTDET_NAME, "Samuel");
            Click(details, IDOK);
        });
        Click(list, IDC_SELCUST_EDIT);
        EXPECT_EQ(Column(list), (std::vector<std::string>{"NEW'1", "SUP1", "SUP3"}));
        Click(list, IDOK);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCwLiveTaken});
    EXPECT_EQ(CustomerValue("NEW''1", "nType || '|' || nState || '|' || sName"), "2|0|Nina");
    EXPECT_EQ(CustomerValue("SUP3", "nType || '|' || sCompany || '|' || sName"), "2|Supplies Ltd|Sam");
    // ID is still 4, so the edit updated the row in place instead of replacing it.
    EXPECT_EQ(CustomerValue("SUP1", "nType || '|' || sName || '|' || ID"), "2|Samuel|4");
    // Seven rows plus the added and the copied one; the edit added none.
    EXPECT_EQ(Column("select count(*) from TCustomer"), "9");
}

TEST_F(CustomerWindowsTest, SelectionModeLeavesTheRecordsetOnThePickedEntry) {
    const auto run =
        RunList(1, "Customer", "nType = 0 AND (sBuyerID LIKE '%a%')", false, [&](CSelectCustomerDlg& list) {
            // As a picker the window confirms with OK, where the manager has "Close", and the
            // editing commands are hidden.
            EXPECT_EQ(CwText(list.GetDlgItemText(IDOK)), "OK");
            EXPECT_FALSE(Visible(list, IDC_SELCUST_EDIT));
            Select(list, "cat");
            Click(list, IDOK);
        });
    EXPECT_EQ(run.result, IDOK);
    // The window moves the creator's own recordset to the picked row, which is how the caller
    // learns the choice: 3 is cat's ID.
    EXPECT_EQ(run.recordId, 3);
    EXPECT_EQ(Setting("CustomerFilterChoice"), -7) << "selection mode keeps the manager's filter";
}

TEST_F(CustomerWindowsTest, ExportWritesTheCheckedEntriesAndTheFileReadsBackEqual) {
    // Double quotes, a line break inside a value and apostrophes are the texts that a
    // comma-separated file has to quote correctly to be read back.
    Exec("update TCustomer set sAddress2 = 'Flat \"B\"' || char(13) || char(10) || 'Back Lane', "
         "sNotes = 'say ''hi''' where sBuyerID = 'cat'");
    const std::string file = Path("out/customers.csv");
    // Answers the closing question, so the exported file is not opened.
    boxes.Answer(IDNO);
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        Check(list, {"cat", "ann"});
        Expect<CExportCustomersDlg>([&](CExportCustomersDlg& prompt) {
            Type(prompt, IDC_EXPCUST_FILE, file.c_str());
            Click(prompt, IDOK);
        });
        Click(list, IDC_SELCUST_EXPORT);
        Click(list, IDOK);
    });
    EXPECT_EQ(BoxTexts().back(),
              "2 Customers were exported to " + file + "\n\nDo you want to open the exported file?");
    EXPECT_EQ(script->hints.back(),
              "If you change (or add) an ID to a Customer, when it is imported it will be imported as "
              "a new Customer");
    EXPECT_EQ(CwText(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "CustomerExportFilename", "")),
              file);
    const std::string golden =
        vqtest::ReadWholeFile(std::string(VQ_FIXTURES_FOLDER) + "/catalog/customers.csv");
    // Compared with the stored file byte for byte, so a change in column order, quoting or line
    // ends fails here even if the import could still read the result.
    EXPECT_EQ(vqtest::ReadWholeFile(file), golden);

    // Read back over changed rows, the file puts them back as they were.
    const char* everyone =
        "select group_concat(sBuyerID || '|' || ifnull(sAddress2, '') || '|' || ifnull(sNotes, '') "
        "|| '|' || sName || '|' || sCompany || '|' || nType, '#') from (select * from TCustomer "
        "order by ID)";
    // Takes a snapshot of every customer in ID order. The ifnull calls matter: joining a NULL
    // gives NULL, and group_concat would then drop that customer without a sign.
    const std::string before = Column(everyone);
    // Spoils just the two exported entries, so the import has something to restore and the rest of
    // the snapshot shows that other rows were left alone.
    Exec("update TCustomer set sAddress2 = 'x', sNotes = 'y', sName = 'z' where sBuyerID in ('ann', 'cat')");
    CNativeCustomerImport import(file.c_str(), true, true);
    CString written;
    // The count is of entries taken from the file, ann and cat.
    EXPECT_EQ(import.Import(written, "Customer", &Db()), 2);
    EXPECT_EQ(Column(everyone), before);
}

TEST_F(CustomerWindowsTest, AnExportIntoAFolderThatCannotBeWrittenLeavesTheOldFile) {
    fs::create_directories(Path("locked"));
    const std::string file = Path("locked/customers.csv");
    // The old file has to be written before the folder is locked.
    vqtest::WriteWholeFile(file, "old\r\n");
    vqtest::LockedFolder lock(Path("locked"));
    // Where the lock has no effect the export would succeed, and the test would prove nothing.
    if (!lock.Locked())
        GTEST_SKIP() << "the folder cannot be locked here";
    RunList(0, "Customer", "nType < 2", true, [&](CSelectCustomerDlg& list) {
        Check(list, {"ann"});
        Expect<CExportCustomersDlg>([&](CExportCustomersDlg& prompt) {
            Type(prompt, IDC_EXPCUST_FILE, file.c_str());
            Click(prompt, IDOK);
        });
        Click(list, IDC_SELCUST_EXPORT);
        Click(list, IDOK);
    });
    // Exactly one box: the failure is reported and no success message or question about opening
    // the file follows.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to open " + file});
    EXPECT_EQ(vqtest::ReadWholeFile(file), "old\r\n");
}

TEST_F(CustomerWindowsTest, ImportRunsTheChosenFileThroughTheCustomerImport) {
    const std::string file = Path("in.csv");
    // One entry under the standard heading, with 7 in its type column, which is none of the types
    // 0 to 2.
    vqtest::WriteWholeFile(
        file, std::string(kCustomerFileHeading) +
                  "\r\n\"Nia\",\"NIA\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                  "\"7\",\"\",\"\"\r\n");
    // 3 comes first because it must import nothing. After the pass with 0 the entry exists, and
    // the list expected for 3 would no longer hold.
    for (int type : {3, 0}) {
        SCOPED_TRACE(type);
        RunList(3, "Supplier", "nType = 2", true, [&](CSelectCustomerDlg& list) {
            Click(list, IDC_SELCUST_CHECK_ALL);
            ASSERT_TRUE(list.IsDlgButtonChecked(IDC_SELCUST_CHECK_ALL));
            Expect<CImportCustomersDlg>([&, type](CImportCustomersDlg& prompt) {
                // The type is set directly on the prompt's member; the file name goes through its
                // box as a user would enter it.
                prompt.m_nType = type;
                Type(prompt, IDC_IMPCUST_FILE, file.c_str());
                Click(prompt, IDOK);
            });
            Click(list, IDC_SELCUST_IMPORT);
            EXPECT_EQ(Column(list), type == 0 ? (std::vector<std::string>{"NIA", "SUP1"})
                                              : (std::vector<std::string>{"SUP1"}));
            // "Check all" is ticked only while every row is: the imported row came unchecked.
            EXPECT_EQ(list.IsDlgButtonChecked(IDC_SELCUST_CHECK_ALL) != 0, type != 0);
            Click(list, IDOK);
        });
        // Both passes add to the same record of boxes, so the latest one is compared.
        EXPECT_EQ(BoxTexts().back(), type == 0 ? "1 Suppliers imported" : "0 Suppliers imported");
    }
    // A type outside 0 to 2 is a supplier in a supplier import.
    EXPECT_EQ(CustomerValue("NIA", "nType"), "2");
    // The type and file of the last import are kept; 0 comes from the second pass.
    EXPECT_EQ(Setting("CustomerImportType"), 0);
    EXPECT_EQ(CwText(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "CustomerImportFilename", "")),
              file);
}

} // namespace
