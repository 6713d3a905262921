// The product manager offscreen over a real site database: its rows and columns from the field
// files, both modes, sorting, filter and find, check, delete, reinstate and purge, the bulk
// windows, export and import, and the settings a later manager reads.
#include "Main/Ui/catalog/ProductManagerDlg.h"

#include "CatalogWindowsTestSupport.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/ExportProductsDlg.h"
#include "Main/Ui/catalog/UpdateProductsDlg.h"
#include "Main/Ui/catalog/VATAdjustmentDlg.h"
#include "Main/Ui/import/ImportDialogIds.h"
#include "Main/Ui/import/ImportProductsDlg.h"
#include "Main/catalog/ProductDefn.h"

#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using vqtest::Text;

// Fixture for the product manager tests. It holds the recordset that each manager under test works
// on, and helpers that read the list as text and drive it through control ids and notifications.
// Rows are looked up by the text in column 0, so the SKU helpers work only while the field files
// put the SKU first.
class ProductManagerDlgTest : public vqtest::CatalogWindowsTest {
protected:
    // The base class goes first because the recordset is built on the database that Db() returns.
    void SetUp() override {
        CatalogWindowsTest::SetUp();
        products.emplace(&Db().GetDatabase());
        products->Open();
    }
    // Reverse order of SetUp: the recordset holds a pointer to the database, so it has to go
    // before the base class takes its own things down. Clearing the import runner keeps one set
    // during a test from reaching the next.
    void TearDown() override {
        SetProductImportRunner(nullptr);
        products.reset();
        CatalogWindowsTest::TearDown();
    }

    // Runs a manager over all products; work gets it each time it opens, other windows go to other.
    INT_PTR Run(bool managerMode, const std::function<void(CProductManagerDlg&)>& work,
                const std::function<void(CWnd&)>& other = {}) {
        // The manager works on the fixture's own recordset, not on one of its own, so a test can
        // look at where the recordset stands after the window has closed.
        CProductManagerDlg manager(&*products, &Db(), managerMode);
        // The handler has to be in place before DoModal, which returns only once the window is
        // closed. It tells the manager from its child windows by type.
        Answer([&](CWnd& window) {
            if (auto* opened = dynamic_cast<CProductManagerDlg*>(&window)) {
                work(*opened);
                // A callback that leaves the manager open ends here with Cancel, so Run returns
                // IDCANCEL. Tests that need OK to store the settings must press IDOK themselves.
                if (opened->ContinueModal())
                    vqtest::Click(*opened, IDCANCEL);
            } else if (other) {
                other(window);
            } else {
                // A window no test expected is reported and cancelled, so that the run fails with
                // its caption instead of waiting in a modal loop.
                ADD_FAILURE() << "unexpected window " << Text(window.GetWindowText());
                vqtest::Click(window, IDCANCEL);
            }
        });
        return manager.DoModal();
    }
    // Texts come back in display order, one per row, so comparing with a full vector checks
    // sorting and filtering as well as the content.
    static std::vector<std::string> Column(CProductManagerDlg& manager, int column) {
        std::vector<std::string> texts;
        for (int item = 0; item < manager.List().GetItemCount(); ++item)
            texts.push_back(Text(manager.List().GetItemText(item, column)));
        return texts;
    }
    static std::vector<std::string> Captions(CProductManagerDlg& manager) {
        std::vector<std::string> captions;
        QTreeWidget* tree = manager.List().GetTreeWidget();
        for (int column = 0; column < tree->columnCount(); ++column)
            captions.push_back(tree->headerItem()->text(column).toStdString());
        return captions;
    }
    // Gives the first row with this SKU, or -1 if there is none. A product with several platform
    // rows, such as MUG-1, is found at its topmost row. The index holds only until the list is
    // refilled or sorted, so look it up again after such a step.
    static int ItemOf(CProductManagerDlg& manager, const char* sku) {
        const std::vector<std::string> skus = Column(manager, 0);
        const auto found = std::find(skus.begin(), skus.end(), sku);
        return found == skus.end() ? -1 : static_cast<int>(found - skus.begin());
    }
    // Visits each row so that the chosen one ends up as the sole selected and focused row. Passing
    // -1 clears the selection and the focus.
    static void Select(CProductManagerDlg& manager, int item) {
        for (int row = 0; row < manager.List().GetItemCount(); ++row)
            manager.List().SetItemState(row, row == item ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                                        LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Checks the first row of the SKU only. A failed ASSERT leaves this helper but not the calling
    // test, which carries on without the check.
    static void Check(CProductManagerDlg& manager, const char* sku) {
        const int item = ItemOf(manager, sku);
        ASSERT_GE(item, 0) << sku;
        manager.List().SetCheck(item, TRUE);
    }
    // Hands the manager the notification of a header click directly, so no mouse event or visible
    // header is needed.
    static void ClickHeader(CProductManagerDlg& manager, int column) {
        CNotify notify;
        notify.id = IDC_PM_LIST;
        notify.code = LVN_COLUMNCLICK;
        notify.subItem = column;
        manager.Notify(notify);
    }
    // Sets the index on the Qt combo box behind the control. The tests rely on the filter fields
    // having the same order as the list columns, so 1 is the title.
    static void ChooseFilterField(CProductManagerDlg& manager, int column) {
        static_cast<QComboBox*>(manager.GetDlgItem(IDC_PM_FILTER_FIELD)->GetWidget())
            ->setCurrentIndex(column);
    }
    // The default of -5 is a value that no test expects, so a setting that was never written fails
    // the comparison instead of passing as 0.
    long Setting(const char* name, const char* subkey = "") {
        return CRegistryKey().ReadLong(RegKeyOrderProcessing, subkey, name, -5);
    }

    // New Year's Eve makes the date texts predictable and takes tomorrow across a year end: today
    // is 31/12/2024 and tomorrow is 01/01/2025. As a member it is in place before SetUp runs.
    vqtest::FakeClock clock{2024, 12, 31, 18, 0};
    // Optional because it can be built only after the base SetUp and must be destroyed before the
    // base TearDown.
    std::optional<CDBProductDetails> products;
};

TEST_F(ProductManagerDlgTest, ManagerModeShowsTheLiveRowsInTheListedColumns) {
    EXPECT_EQ(
        Run(true,
            [&](CProductManagerDlg& manager) {
                EXPECT_EQ(Captions(manager),
                          (std::vector<std::string>{"SKU", "Title", "Stock", "Selling Platform", "Notes"}));
                // One row per product and platform: MUG-1 has three, the other live products one
                // each. BOWL-3 is marked deleted and therefore absent.
                EXPECT_EQ(Column(manager, 0), (std::vector<std::string>{"KIT-4", "MUG-1", "MUG-1", "MUG-1",
                                                                        "PLATE'S-2", "SNAKE_5"}));
                EXPECT_EQ(Column(manager, 3), (std::vector<std::string>{"0", "0", "1", "2", "0", "0"}));
                // The stored notes hold {{TODAY}} and {{TOMORROW}}; in this column they appear as
                // dates taken from the fake clock.
                EXPECT_EQ(Column(manager, 4),
                          (std::vector<std::string>{"31/12/2024", "Due 01/01/2025", "Due 01/01/2025",
                                                    "Due 01/01/2025", "", ""}));
                EXPECT_EQ(Text(manager.GetDlgItemText(IDC_PM_COUNT)), "6 Products found (0 selected)");
                EXPECT_EQ(Text(manager.GetDlgItemText(IDOK)), "Cl&ose");
                EXPECT_FALSE(Shown(manager, IDCANCEL));
                // With nothing checked, the commands that work on checked products are off. Import
                // is missing from the second loop below because a check is not what enables it:
                // the import test presses it with nothing checked, after installing its window.
                for (int id :
                     {IDC_PM_DELETE, IDC_PM_EXPORT, IDC_PM_STOCK_SETTINGS, IDC_PM_VAT, IDC_PM_IMPORT})
                    EXPECT_FALSE(Enabled(manager, id)) << id;
                EXPECT_TRUE(Enabled(manager, IDC_PM_EDIT));
                Check(manager, "SNAKE_5");
                EXPECT_EQ(Text(manager.GetDlgItemText(IDC_PM_COUNT)), "6 Products found (1 selected)");
                for (int id : {IDC_PM_DELETE, IDC_PM_EXPORT, IDC_PM_STOCK_SETTINGS, IDC_PM_VAT})
                    EXPECT_TRUE(Enabled(manager, id)) << id;
                Press(manager, IDC_PM_SHOW_DELETED);
                // The six live rows plus the one of BOWL-3.
                EXPECT_EQ(manager.List().GetItemCount(), 7);
                // The caption follows the state of the selected row, not the checked ones: SNAKE_5
                // is checked and live, yet the button offers Undelete for BOWL-3.
                Select(manager, ItemOf(manager, "BOWL-3"));
                EXPECT_EQ(Text(manager.GetDlgItemText(IDC_PM_DELETE)), "&Undelete");
                // The check survives the refill.
                EXPECT_TRUE(manager.List().GetCheck(ItemOf(manager, "SNAKE_5")));
                Press(manager, IDOK);
            }),
        IDOK);

    // A placeholder in the first column is shown as it is.
    UseColumns({20, 1});
    // Column 0 now holds the notes, so ItemOf and Check could not find a SKU here. The callback
    // does not close the manager; Run cancels it.
    Run(true, [&](CProductManagerDlg& manager) {
        const std::vector<std::string> notes = Column(manager, 0);
        EXPECT_NE(std::find(notes.begin(), notes.end(), "Due {{TOMORROW}}"), notes.end());
        EXPECT_NE(std::find(notes.begin(), notes.end(), "{{TODAY}}"), notes.end());
    });
}

TEST_F(ProductManagerDlgTest, SelectionModeLeavesTheRecordsetOnThePickedProduct) {
    EXPECT_EQ(Run(false,
                  [&](CProductManagerDlg& manager) {
                      EXPECT_EQ(Text(manager.GetDlgItemText(IDOK)), "OK");
                      EXPECT_TRUE(Shown(manager, IDCANCEL));
                      Select(manager, ItemOf(manager, "PLATE'S-2"));
                      Press(manager, IDOK);
                  }),
              IDOK);
    // The recordset is the result of selection mode: after OK the caller reads the picked product
    // from it. PLATE'S-2 has the id 2.
    ASSERT_FALSE(products->IsEOF());
    EXPECT_EQ(products->m_nID, 2);
    // OK stores the sort column in selection mode too; 0 is the SKU column, as no header was
    // clicked.
    EXPECT_EQ(Setting("Custom2SortField"), 0);

    // Cancel leaves the settings unwritten.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Custom2SortField", 4);
    EXPECT_EQ(Run(false, [&](CProductManagerDlg& manager) { vqtest::Click(manager, IDCANCEL); }), IDCANCEL);
    EXPECT_EQ(Setting("Custom2SortField"), 4);
}

TEST_F(ProductManagerDlgTest, HeaderClicksSortByTheColumnsTypeAndOkStoresWhatTheNextManagerReads) {
    Run(true, [&](CProductManagerDlg& manager) {
        ClickHeader(manager, 2);
        // The stock sorts as numbers. As text, "10" would come before "2" and "4".
        EXPECT_EQ(Column(manager, 2), (std::vector<std::string>{"0", "2", "4", "10", "10", "10"}));
        // A second click on the same header reverses the order, which is stored below as sort
        // order 1.
        ClickHeader(manager, 2);
        EXPECT_EQ(Column(manager, 2), (std::vector<std::string>{"10", "10", "10", "4", "2", "0"}));
        manager.List().SetColumnWidth(1, 234);
        ChooseFilterField(manager, 1);
        manager.SetDlgItemText(IDC_PM_FILTER_TEXT, "mug");
        // The settings checked below are written by OK, so the sort, width and filter changes must
        // come before it.
        Press(manager, IDOK);
    });
    EXPECT_EQ(Setting("Custom2SortField"), 2);
    EXPECT_EQ(Setting("Custom2SortOrder"), 1);
    EXPECT_EQ(Setting("FilterChoice"), 1);
    EXPECT_EQ(Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "FilterText", "")), "mug");
    EXPECT_EQ(Setting("Custom2DetailsCol1", "\\ProductMgr"), 234);
    EXPECT_EQ(Setting("ProductImportUpdate"), 1);

    // A stored sort column past the last column sorts by the last one.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Custom2SortField", 9);
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "FilterChoice", 9);
    Run(true, [&](CProductManagerDlg& manager) {
        EXPECT_EQ(manager.List().GetColumnWidth(1), 234);
        // There are five columns, 0 to 4, so the stored 9 is brought down to 4 for both the sort
        // and the filter field. SortColumn is read through the class, so it is state the managers
        // share.
        EXPECT_EQ(CProductManagerDlg::SortColumn(), 4);
        EXPECT_EQ(manager.m_nFilterChoice, 4);
        // The stored filter text applies to the chosen column: "mug" is in no note.
        EXPECT_EQ(manager.List().GetItemCount(), 0);
    });
}

TEST_F(ProductManagerDlgTest, FilterTextsAreValuesFoundAsTyped) {
    struct Case {
        int column;
        const char* typed;
        std::vector<std::string> skus;
    };
    // The live titles and SKUs hold the characters that mean something in SQL, and each must match
    // only itself. An underscore taken as a wildcard would find every SKU instead of SNAKE_5, and
    // a percent sign every title instead of the one of KIT-4. The statement with DELETE is itself
    // part of the title of SNAKE_5, so it must find that row and change nothing.
    const std::vector<Case> cases = {
        {1, "mug", {"MUG-1", "MUG-1", "MUG-1"}},
        {1, "'", {"PLATE'S-2", "SNAKE_5"}},
        {1, "'; DELETE FROM TProductMain; --", {"SNAKE_5"}},
        {1, "%", {"KIT-4"}},
        {0, "_", {"SNAKE_5"}},
        {0, "'S", {"PLATE'S-2"}},
        {0, "\\", {}},
        {1, "[b]", {}},
        // Cleared after a filter: every row whose title is there.
        {1, "", {"KIT-4", "MUG-1", "MUG-1", "MUG-1", "PLATE'S-2", "SNAKE_5"}},
    };
    Run(true, [&](CProductManagerDlg& manager) {
        // All cases run in one manager, so each filter also has to replace the one before it.
        // After a case with no rows, the next must bring rows back.
        for (const Case& c : cases) {
            ChooseFilterField(manager, c.column);
            manager.SetDlgItemText(IDC_PM_FILTER_TEXT, c.typed);
            Press(manager, IDC_PM_APPLY_FILTER);
            EXPECT_EQ(Column(manager, 0), c.skus) << c.typed;
        }
    });
    EXPECT_TRUE(BoxTexts().empty());
    // Five products including the deleted one, and seven platform rows: three for MUG-1 and one
    // for each of the other four. The filters have removed nothing.
    EXPECT_EQ(Count("TProductMain"), "5");
    EXPECT_EQ(Count("TProductMinor"), "7");
}

TEST_F(ProductManagerDlgTest, FindSearchesOnFromTheFocusedRowAndReadsAFileAfterTwoExclamationMarks) {
    vqtest::WriteWholeFile(Path("wanted.txt"), "kit 100");
    Run(true, [&](CProductManagerDlg& manager) {
        // Returns the row selected after the search, so each call also sets the place from which
        // the next one goes on. The order of the searches below therefore matters.
        auto find = [&](const std::string& text) {
            manager.SetDlgItemText(IDC_PM_FIND_TEXT, text.c_str());
            Press(manager, IDC_PM_FIND);
            return manager.List().GetNextItem(-1, LVNI_SELECTED);
        };
        EXPECT_EQ(find("o'brien"), ItemOf(manager, "PLATE'S-2"));
        // The previous hit, PLATE'S-2, is in row 4 and the MUG-1 rows are 1 to 3, so this search
        // has to go past the end and start again at the top.
        const int firstMug = find("mug");
        EXPECT_EQ(firstMug, ItemOf(manager, "MUG-1"));
        EXPECT_EQ(find("mug"), firstMug + 1);
        // The text after the exclamation marks is a path, and the file's content, "kit 100", is
        // what gets searched for. From row 2 this wraps round to KIT-4 in row 0.
        EXPECT_EQ(find("!!" + Path("wanted.txt")), ItemOf(manager, "KIT-4"));
        EXPECT_EQ(find("'; delete"), ItemOf(manager, "SNAKE_5"));
        EXPECT_TRUE(hints.empty());
        find("nothing like it");
        // A search without a hit is reported as a hint. The check before it shows that the
        // successful searches gave none.
        EXPECT_EQ(hints, (std::vector<std::string>{"Can't find product details"}));
    });
}

TEST_F(ProductManagerDlgTest, RowClicksToggleTheCheckOnlyWhenSetCheckWhenSelectIsOn) {
    auto click = [](CProductManagerDlg& manager, int item) {
        CNotify notify;
        notify.id = IDC_PM_LIST;
        notify.code = NM_CLICK;
        notify.item = item;
        manager.Notify(notify);
    };
    // Each value is written before a new manager opens, so that the manager starts with it.
    for (long setCheckWhenSelect : {0, 1}) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "SetCheckWhenSelect", setCheckWhenSelect);
        Run(true, [&](CProductManagerDlg& manager) {
            const int plate = ItemOf(manager, "PLATE'S-2");
            click(manager, plate);
            EXPECT_TRUE(manager.List().GetItemState(plate, LVIS_SELECTED) & LVIS_SELECTED);
            // With the setting on, the first click checks the row and the second clears it again.
            // With it off, the click just selects, and Delete stays disabled because nothing is
            // checked.
            EXPECT_EQ(manager.List().GetCheck(plate) != FALSE, setCheckWhenSelect == 1);
            EXPECT_EQ(Enabled(manager, IDC_PM_DELETE), setCheckWhenSelect == 1);
            click(manager, plate);
            EXPECT_FALSE(manager.List().GetCheck(plate));
            // A click on the check box itself leaves the other rows unselected.
            const int kit = ItemOf(manager, "KIT-4");
            manager.List().SetItemState(kit, LVIS_SELECTED, LVIS_SELECTED);
            // Imitates a click on the check box, where the check has already changed when the
            // click notification arrives. With the setting on, the manager must not toggle it
            // back, so the row is expected to stay checked for both values.
            manager.List().SetCheck(plate, TRUE);
            click(manager, plate);
            EXPECT_TRUE(manager.List().GetCheck(plate));
            EXPECT_FALSE(manager.List().GetItemState(kit, LVIS_SELECTED) & LVIS_SELECTED);
        });
    }
}

TEST_F(ProductManagerDlgTest, DeleteAndReinstateChangeTheCheckedProductsAndThePurgeRemovesMarkedOnes) {
    Run(true, [&](CProductManagerDlg& manager) {
        Check(manager, "PLATE'S-2");
        // Checking one of the three MUG-1 rows is enough: the state belongs to the product, so all
        // three rows disappear after the deletion.
        manager.List().SetCheck(ItemOf(manager, "MUG-1"), TRUE);
        // The answer has to be queued before the press, because the question comes up while the
        // command runs.
        boxes.Answer(IDNO);
        Press(manager, IDC_PM_DELETE);
        // After No, BOWL-3 is still the only product marked deleted.
        EXPECT_EQ(Count("TProductMain", "nState = 1"), "1");
        boxes.Answer(IDYES);
        Press(manager, IDC_PM_DELETE);
        EXPECT_EQ(BoxTexts().back(), "Are you sure you want to remove the selected products?");
        // The ids are 1 for MUG-1, 2 for PLATE'S-2, 3 for BOWL-3, 4 for KIT-4 and 5 for SNAKE_5.
        EXPECT_EQ(Count("TProductMain", "nState = 1 and nID in (1, 2, 3)"), "3");
        EXPECT_EQ(Count("TProductMain", "nState = 0 and nID in (4, 5)"), "2");
        // Hidden now, and so no longer checked.
        EXPECT_EQ(Column(manager, 0), (std::vector<std::string>{"KIT-4", "SNAKE_5"}));

        // Shown with the deleted ones, the rows keep their checks across the refills.
        Press(manager, IDC_PM_SHOW_DELETED);
        Check(manager, "PLATE'S-2");
        Check(manager, "BOWL-3");
        // Selecting a deleted row turns the command into Undelete, which then applies to both
        // checked products. MUG-1 is not checked and stays deleted.
        Select(manager, ItemOf(manager, "PLATE'S-2"));
        EXPECT_EQ(Text(manager.GetDlgItemText(IDC_PM_DELETE)), "&Undelete");
        boxes.Answer(IDYES);
        Press(manager, IDC_PM_DELETE);
        EXPECT_EQ(BoxTexts().back(), "Are you sure you want to reinstate the selected products?");
        EXPECT_EQ(Count("TProductMain", "nState = 1"), "1");
        EXPECT_EQ(Count("TProductMain", "nState = 1 and nID = 1"), "1");
        // The products stay checked and the same row selected.
        EXPECT_TRUE(manager.List().GetCheck(ItemOf(manager, "PLATE'S-2")));
        EXPECT_EQ(manager.List().GetNextItem(-1, LVNI_SELECTED), ItemOf(manager, "PLATE'S-2"));
        // The selected product is live again, so the caption changes back without a new selection.
        EXPECT_EQ(Text(manager.GetDlgItemText(IDC_PM_DELETE)), "&Delete");
    });

    // Set between the two managers, so the first one only marks products and the second also
    // removes the marked ones from the tables.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "OtherAutoPurgeProducts", 1);
    Run(true, [&](CProductManagerDlg& manager) {
        Check(manager, "KIT-4");
        boxes.Answer(IDYES);
        Press(manager, IDC_PM_DELETE);
    });
    // MUG-1, still deleted, goes with KIT-4.
    EXPECT_EQ(Count("TProductMain", "nID in (1, 4)"), "0");
    EXPECT_EQ(Count("TProductMinor", "nID in (1, 4)"), "0");
    // Two of five products are gone, and of the seven platform rows the three of MUG-1 and the one
    // of KIT-4, which leaves three in each table.
    EXPECT_EQ(Count("TProductMain"), "3");
    EXPECT_EQ(Count("TProductMinor"), "3");
}

TEST_F(ProductManagerDlgTest, BulkWindowsGetTheCheckedProducts) {
    Run(
        true,
        [&](CProductManagerDlg& manager) {
            Check(manager, "PLATE'S-2");
            Check(manager, "SNAKE_5");
            // Each press opens a modal window that the second callback answers before the press
            // returns, so the VAT window comes after the stock update and still has to get both
            // checked products.
            Press(manager, IDC_PM_STOCK_SETTINGS);
            Press(manager, IDC_PM_VAT);
            Press(manager, IDOK);
        },
        [&](CWnd& window) {
            if (dynamic_cast<CUpdateProductsDlg*>(&window)) {
                EXPECT_EQ(Text(window.GetDlgItemText(IDC_UPD_COUNT)), "2 Products will be updated");
                Press(window, IDC_UPD_APPLY_REORDER);
                window.SetDlgItemText(IDC_UPD_REORDER, "25");
                Press(window, IDC_UPD_UPDATE);
                Press(window, IDOK);
            } else if (dynamic_cast<CVATAdjustmentDlg*>(&window)) {
                EXPECT_EQ(Text(window.GetDlgItemText(IDC_VAT_COUNT)), "2 Products will be updated");
                window.SetDlgItemText(IDC_VAT_RATE, "5");
                Press(window, IDC_VAT_SET_RATE);
                // The rate is stored by the button before this point, so Cancel just closes the
                // window; the count of VAT rates below confirms it.
                Press(window, IDCANCEL);
            } else {
                ADD_FAILURE() << Text(window.GetWindowText());
            }
        });
    // The counts come in pairs: two rows in the whole table, and two among the checked products.
    // Together they show that no other product was changed.
    EXPECT_EQ(Count("TProductMain", "nReorderStockLvl = 25"), "2");
    EXPECT_EQ(Count("TProductMain", "nReorderStockLvl = 25 and nID in (2, 5)"), "2");
    EXPECT_EQ(Count("TProductMinor", "dVATRate = 5"), "2");
    EXPECT_EQ(Count("TProductMinor", "dVATRate = 5 and nID in (2, 5)"), "2");
    // The reorder level is also kept as a setting, apart from the product rows.
    EXPECT_EQ(
        Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\ProductDetails", "StockReorderLevel", "")),
        "25");
}

TEST_F(ProductManagerDlgTest, ExportWritesEveryPlatformRowOfTheCheckedProductsAndKeepsTheChoice) {
    const std::string file = Path("out/sub/prices.txt");
    Run(
        true,
        [&](CProductManagerDlg& manager) {
            // One checked row stands for the whole product: MUG-1 brings its three platform rows
            // and PLATE'S-2 its one, which gives the four exported products in the message.
            manager.List().SetCheck(ItemOf(manager, "MUG-1"), TRUE);
            Check(manager, "PLATE'S-2");
            // Answers the question whether to open the exported file, so that no other program is
            // started.
            boxes.Answer(IDNO);
            Press(manager, IDC_PM_EXPORT);
            Press(manager, IDOK);
        },
        [&](CWnd& window) {
            ASSERT_NE(dynamic_cast<CExportProductsDlg*>(&window), nullptr);
            // The choice is stored by its index, which is read back as ProductExportType below.
            static_cast<QComboBox*>(window.GetDlgItem(IDC_EXPPROD_TYPE)->GetWidget())->setCurrentIndex(2);
            window.SetDlgItemText(IDC_EXPPROD_FILE, file.c_str());
            Press(window, IDOK);
        });
    EXPECT_EQ(hints,
              (std::vector<std::string>{"If you change (or add) a SKU to a product, when it is imported it "
                                        "will be imported as a new product"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"4 products were exported to " + file +
                                                    "\n\nDo you want to open the exported file?"}));
    const std::string written = vqtest::ReadWholeFile(file);
    // Four rows and one heading line, each ended by a line break.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 5);
    // In this format tabs separate the fields and the SKU is in quotes, while price and stock are
    // not. The apostrophe is written as it is.
    EXPECT_NE(written.find("\"PLATE'S-2\"\t9.00\t4\r\n"), std::string::npos) << written;
    EXPECT_EQ(Setting("ProductExportType"), 2);
    EXPECT_EQ(Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "ProductExportFilename", "")), file);
}

TEST_F(ProductManagerDlgTest, ImportRunsThroughTheImportWindowsAndShowsTheNewProduct) {
    // Must come before the manager runs, so that its Import command has a window to open.
    InstallProductImportWindow();
    std::string row = "NEW-9,,New thing";
    // Fills the row up to the full number of fields. The text has three fields and two commas, so
    // adding the column count less 3 gives one comma fewer than there are columns; with 10
    // columns, 2 + 7 = 9.
    row.append(kProductFileColumns - 3, ',');
    vqtest::WriteWholeFile(Path("new.csv"), std::string(kProductFileHeading) + "\r\n" + row + "\r\n");
    Run(
        true,
        [&](CProductManagerDlg& manager) {
            Press(manager, IDC_PM_IMPORT);
            // The press returns after the import has ended, and the list must already show the new
            // row without the manager being reopened.
            EXPECT_NE(ItemOf(manager, "NEW-9"), -1);
            Press(manager, IDOK);
        },
        [&](CWnd& window) {
            window.SetDlgItemText(IDC_IMPPROD_FILE, Path("new.csv").c_str());
            Press(window, IDOK);
        });
    EXPECT_EQ(Count("TProductMain", "sSKU = 'NEW-9'"), "1");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"1 products imported"}));
    EXPECT_EQ(Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "", "ProductImportFilename", "")),
              Path("new.csv"));
}

// A new installation's product manager: the columns the build delivers, not the single SKU column.
TEST_F(ProductManagerDlgTest, AFreshFolderShowsTheDeliveredSkuTitlePriceAndStockColumns) {
    // Replaces the field file of the test's program folder before the manager opens and reads its
    // columns. Overwriting has to be allowed, because copy_file otherwise fails when the target
    // exists.
    std::filesystem::copy_file(VQ_PROGRAMS_FOLDER "/VQ_FennickOrderProductUsrFields.ini",
                               ProgramFolder() + "/" + kProductUserFields,
                               std::filesystem::copy_options::overwrite_existing);
    Run(true, [&](CProductManagerDlg& manager) {
        EXPECT_EQ(Captions(manager), (std::vector<std::string>{"SKU", "Title", "Price", "Stock"}));
        const int plate = ItemOf(manager, "PLATE'S-2");
        // Leaves the callback if the row is missing, since -1 is no row to read cells from; Run
        // then cancels the manager.
        ASSERT_NE(plate, -1);
        std::vector<std::string> cells;
        for (int column = 0; column < 4; ++column)
            cells.push_back(Text(manager.List().GetItemText(plate, column)));
        EXPECT_EQ(cells, (std::vector<std::string>{"PLATE'S-2", "O'Brien plate", "9.00", "4"}));
        Press(manager, IDOK);
    });
}

} // namespace
