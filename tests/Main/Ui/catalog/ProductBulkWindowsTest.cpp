// The bulk product windows offscreen over a real site database: stock settings, VAT, generate
// suppliers and add stock. Each opens with its settings, changes exactly the rows it names, and
// keeps its settings as OK (or, for suppliers, Cancel too) says.
#include "CatalogWindowsTestSupport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/AddStockDlg.h"
#include "Main/Ui/catalog/GenerateSuppliersDlg.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/catalog/UpdateProductsDlg.h"
#include "Main/Ui/catalog/VATAdjustmentDlg.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::Text;

// Presses the controls of each window and then compares table rows and registry values with what
// was pressed. Run hands the window to a lambda and sees that it closes; Generate Suppliers is
// also started by its command, which makes its own window, so there the step is set with Answer.
// Database and registry last for a whole test, so a second window opens on what the first one
// stored. Setting and Number return "(none)" and -5 for an absent value, which tells it apart from
// a stored empty text or zero.
class ProductBulkWindowsTest : public vqtest::CatalogWindowsTest {
protected:
    // Runs the window; work answers it, other gets any window it opens.
    INT_PTR Run(CDialog& dialog, const std::function<void(CWnd&)>& work,
                const std::function<void(CWnd&)>& other = {}) {
        // The window under test is known by its address, so a second window of the same class
        // would still go to other.
        CWnd* first = &dialog;
        Answer([&](CWnd& window) {
            if (&window == first) {
                work(window);
                // Some steps just look and leave the window open. ContinueModal is still true
                // then, and Cancel ends the loop so that DoModal returns.
                if (dialog.ContinueModal())
                    vqtest::Click(window, IDCANCEL);
            } else if (other) {
                // Nothing closes this window afterwards, so other has to end it itself.
                other(window);
            } else {
                // The stray window is cancelled as well as reported, so the window beneath it can
                // go on.
                ADD_FAILURE() << "unexpected window " << Text(window.GetWindowText());
                vqtest::Click(window, IDCANCEL);
            }
        });
        return dialog.DoModal();
    }
    CString Setting(const char* subkey, const char* name) {
        return CRegistryKey().ReadString(RegKeyOrderProcessing, subkey, name, "(none)");
    }
    long Number(const char* subkey, const char* name) {
        return CRegistryKey().ReadLong(RegKeyOrderProcessing, subkey, name, -5);
    }
};

TEST_F(ProductBulkWindowsTest, StockSettingsNameTheProductsAndUpdateOnlyTheTickedGroups) {
    // The database holds products 1 to 5, so 12, 15 and 19 name nothing in it: the number shown
    // comes from the list text, not from a lookup. One id gives the singular form.
    const struct {
        const char* list;
        const char* text;
    } counts[] = {{"", "All Products will be updated"},
                  {"12,15,19", "3 Products will be updated"},
                  {"12", "1 Product will be updated"}};
    for (const auto& c : counts) {
        CUpdateProductsDlg window(c.list);
        Run(window, [&](CWnd& w) { EXPECT_EQ(Text(w.GetDlgItemText(IDC_UPD_COUNT)), c.text); });
    }

    CUpdateProductsDlg window("1,5");
    Run(window, [&](CWnd& w) {
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_UPD_REORDER)), "10");
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_UPD_CALC_DAYS)), "90");
        // Nothing is ticked yet, so there is nothing to update. The starting mode offers the lead
        // time box and not the calculation days; mode 1 swaps the two.
        EXPECT_FALSE(Enabled(w, IDC_UPD_UPDATE));
        EXPECT_TRUE(Enabled(w, IDC_UPD_ADD_LEAD_TIME));
        EXPECT_FALSE(Enabled(w, IDC_UPD_CALC_DAYS));
        Press(w, IDC_UPD_MODE1);
        EXPECT_FALSE(Enabled(w, IDC_UPD_ADD_LEAD_TIME));
        EXPECT_TRUE(Enabled(w, IDC_UPD_CALC_DAYS));
        w.SetDlgItemText(IDC_UPD_CALC_DAYS, "45");
        w.SetDlgItemText(IDC_UPD_OUT_OF_STOCK, "3");
        // Each group has an apply box that decides whether it is written. The use-days group also
        // has a tick as its value, so it takes two presses: one to include the group, one to set
        // the value to 1.
        Press(w, IDC_UPD_APPLY_CALCULATION);
        Press(w, IDC_UPD_APPLY_USE_DAYS);
        Press(w, IDC_UPD_USE_DAYS);
        Press(w, IDC_UPD_UPDATE);
        Press(w, IDOK);
    });
    EXPECT_TRUE(window.m_bChanged);
    // The first count runs over the whole table, so a third product changed by mistake would show;
    // the second ties the change to ids 1 and 5.
    EXPECT_EQ(Count("TProductMain", "nStockCalcMode = 1 and nStockCalcDays = 45 and bUseStockDays = 1"), "2");
    EXPECT_EQ(Count("TProductMain", "nStockCalcMode = 1 and nID in (1, 5)"), "2");
    // The out-of-stock level was not ticked: unchanged, yet stored as the next default.
    EXPECT_EQ(Count("TProductMain", "nOutOfStockLvl = 3"), "0");
    EXPECT_EQ(Text(Setting("\\ProductDetails", "StockOutOfStock")), "3");
    EXPECT_EQ(Text(Setting("\\ProductDetails", "StockCalcDays")), "45");
    EXPECT_EQ(Number("\\ProductDetails", "StockCalcMode"), 1);
    EXPECT_EQ(Number("\\ProductDetails", "StockUseDays"), 1);

    // An empty list changes every product; Cancel stores nothing.
    CUpdateProductsDlg all("");
    // This window opens on the level 3 that OK stored above. Update writes the rows at once, so
    // Cancel leaves the 6 in all five products, while the stored lead time remains the 2 from the
    // first window.
    Run(all, [&](CWnd& w) {
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_UPD_OUT_OF_STOCK)), "3");
        w.SetDlgItemText(IDC_UPD_LEAD_TIME, "6");
        Press(w, IDC_UPD_APPLY_LEAD_TIME);
        Press(w, IDC_UPD_UPDATE);
        Press(w, IDCANCEL);
    });
    EXPECT_EQ(Count("TProductMain", "nLeadTimeDays = 6"), "5");
    EXPECT_EQ(Text(Setting("\\ProductDetails", "StockLeadTime")), "2");
}

// OK applies what is ticked and not yet applied, then keeps the values; the box says how many
// products changed. After an Update the ticks are cleared, so OK applies nothing twice.
TEST_F(ProductBulkWindowsTest, StockSettingsOkAppliesTheTickedSettingsAndSaysHowManyProductsChanged) {
    const struct Case {
        const char* what;
        const char* list;
        bool updateFirst;
        const char* reorder;
        std::vector<std::string> boxes;
        const char* changed; // products at the new reorder level
        bool closed;
    } cases[] = {
        {"OK alone applies", "1,5", false, "7", {"2 products updated"}, "1 5", true},
        {"Update, then OK applies nothing twice", "2", true, "8", {"1 product updated"}, "2", true},
        {"every product", "", false, "9", {"5 products updated"}, "1 2 3 4 5", true},
        {"a bad number is refused and the window stays open", "3", false, "x", {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box list grows over all the cases, so its length at the start marks where this
        // case's messages begin.
        const size_t before = boxes.Shown().size();
        // With the levels at zero, the products with another level afterwards are the ones this
        // case changed.
        Exec("UPDATE TProductMain SET nReorderStockLvl = 0");
        CUpdateProductsDlg window(c.list);
        bool stayedOpen = false;
        Run(window, [&](CWnd& w) {
            w.SetDlgItemText(IDC_UPD_REORDER, c.reorder);
            Press(w, IDC_UPD_APPLY_REORDER);
            // Update writes the rows and clears the tick, so the OK that follows finds nothing to
            // apply. A second write would add a second box and break the comparison below.
            if (c.updateFirst) {
                Press(w, IDC_UPD_UPDATE);
                EXPECT_FALSE(w.IsDlgButtonChecked(IDC_UPD_APPLY_REORDER)) << "applied: no longer ticked";
                EXPECT_FALSE(Enabled(w, IDC_UPD_UPDATE));
            }
            Press(w, IDOK);
            // Read inside the step, because Run cancels a window that is still open as soon as the
            // step returns.
            stayedOpen = window.ContinueModal();
        });
        std::vector<std::string> shown = BoxTexts();
        shown.erase(shown.begin(), shown.begin() + static_cast<long>(before));
        // The refusal is checked by its count and not its wording; the list is then emptied to
        // match the case's empty boxes.
        if (!c.closed) {
            EXPECT_EQ(shown.size(), 1U) << "the bad number is named";
            shown.clear();
        }
        EXPECT_EQ(shown, c.boxes);
        EXPECT_EQ(stayedOpen, !c.closed);
        // The inner query sorts the ids before they are joined, so the text can be compared as it
        // stands. With no changed product the result is empty, as the refused case expects.
        EXPECT_EQ(Text(Value("SELECT group_concat(nID, ' ') FROM (SELECT nID FROM TProductMain WHERE "
                             "nReorderStockLvl <> 0 ORDER BY nID)")),
                  c.changed);
        EXPECT_EQ(window.m_bChanged, c.closed);
        // The registry carries over from case to case, so after a refusal there is no new value of
        // this case to compare.
        if (c.closed) {
            EXPECT_EQ(Text(Setting("\\ProductDetails", "StockReorderLevel")), c.reorder);
        }
    }
}

TEST_F(ProductBulkWindowsTest, VatWindowCalculatesRefusesMinusOneHundredAndChangesTheListedProducts) {
    CVATAdjustmentDlg window("2");
    Run(window, [&](CWnd& w) {
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_VAT_COUNT)), "1 Product will be updated");
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_VAT_PERCENT)), "2.08333");
        EXPECT_TRUE(w.IsDlgButtonChecked(IDC_VAT_LOWER));
        w.SetDlgItemText(IDC_VAT_OLD_RATE, "20");
        // The factor is (100 + old) / (100 + new), so a new rate of -100 would make the divisor
        // zero. It is refused with one box and the percentage stays.
        w.SetDlgItemText(IDC_VAT_NEW_RATE, "-100");
        Press(w, IDC_VAT_CALCULATE);
        EXPECT_EQ(BoxTexts().size(), 1U);
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_VAT_PERCENT)), "2.08333");
        w.SetDlgItemText(IDC_VAT_NEW_RATE, "5");
        Press(w, IDC_VAT_CALCULATE);
        // From 20 to 5: 120 / 105 is 1.1428571, so the net price must rise by 14.28571 percent for
        // the price with tax to stay the same.
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_VAT_PERCENT)), "14.28571");
        EXPECT_TRUE(w.IsDlgButtonChecked(IDC_VAT_RAISE));
        Press(w, IDC_VAT_ADJUST);
        Press(w, IDOK);
    });
    EXPECT_TRUE(window.m_bChanged);
    // A price of 9 times 1.1428571 gives 10.28571. Adjust also writes the new rate to the product,
    // and the other six platform rows keep 20.
    EXPECT_EQ(Text(Value("select round(dPrice, 5) from TProductMinor where nID = 2")), "10.28571");
    EXPECT_EQ(Count("TProductMinor", "dVATRate = 5 and nID = 2"), "1");
    EXPECT_EQ(Count("TProductMinor", "dVATRate = 20"), "6");
    EXPECT_EQ(Number("\\VAT", "Adjustment"), 0);
    EXPECT_EQ(Text(Setting("\\VAT", "AdjustmentPercentage")), "14.28571");
    EXPECT_EQ(Text(Setting("\\VAT", "OldRate")), "20");
    EXPECT_EQ(Text(Setting("\\VAT", "NewRate")), "5");

    // The plain rate over every platform row of every product.
    CVATAdjustmentDlg all("");
    Run(all, [&](CWnd& w) {
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_VAT_COUNT)), "All Products will be updated");
        w.SetDlgItemText(IDC_VAT_RATE, "17.5");
        Press(w, IDC_VAT_SET_RATE);
    });
    // Five products make seven platform rows, because MUG-1 has three.
    EXPECT_EQ(Count("TProductMinor", "dVATRate = 17.5"), "7");
    // Closed without OK: the rate stored before stays.
    EXPECT_EQ(Text(Setting("\\VAT", "Rate")), "20");
}

TEST_F(ProductBulkWindowsTest, GenerateSuppliersCountsKeepsTheRuleOnCancelAndTheCommandMakesSuppliers) {
    // A second SKU beginning with MUG- shows that products sharing the text before the separator
    // give one supplier and not two.
    Exec("insert into TProductMain (nID, sSKU, nState) values (6, 'MUG-77', 0)");
    Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform) values (60, 6, 0)");
    CGenerateSuppliersDlg window;
    Run(window, [&](CWnd& w) {
        EXPECT_TRUE(w.IsDlgButtonChecked(IDC_GS_TYPE0));
        EXPECT_TRUE(Enabled(w, IDC_GS_NUM_CHARS));
        EXPECT_FALSE(Enabled(w, IDC_GS_SEPARATOR));
        // The first rule takes a number of characters and the second a separator, so switching the
        // rule swaps which field can be used.
        Press(w, IDC_GS_TYPE1);
        EXPECT_FALSE(Enabled(w, IDC_GS_NUM_CHARS));
        w.SetDlgItemText(IDC_GS_SEPARATOR, "-");
        Press(w, IDC_GS_COUNT);
        // The text before the dash gives MUG, PLATE'S, BOWL and KIT. SNAKE_5 has no dash and
        // yields no supplier.
        EXPECT_EQ(Text(w.GetDlgItemText(IDC_GS_RESULT)), "4 Suppliers found");
        auto* list = static_cast<QListWidget*>(w.GetDlgItem(IDC_GS_LIST)->GetWidget());
        EXPECT_EQ(list->count(), 4);
        Press(w, IDC_GS_UPDATE_PRODUCTS);
        EXPECT_FALSE(Enabled(w, IDC_GS_OVERWRITE));
        Press(w, IDCANCEL);
    });
    EXPECT_EQ(Number("\\Suppliers", "GetSuppliersType"), 1);
    EXPECT_EQ(Text(Setting("\\Suppliers", "GetSuppliersCharsToCheckFor")), "-");
    EXPECT_EQ(Number("\\Suppliers", "GetSuppliersUpdateProducts"), 0);
    // MUG-1 on three platforms and MUG-77: one MUG; BOWL, KIT and PLATE'S.
    EXPECT_EQ(window.m_derived.pairs.GetSize(), 7);

    Answer([&](CWnd& w) {
        // The Cancel above kept this box as unticked, so the press turns it on again and the
        // products get their supplier.
        Press(w, IDC_GS_UPDATE_PRODUCTS);
        Press(w, IDOK);
    });
    EXPECT_EQ(RunGenerateSuppliers(), 4);
    EXPECT_EQ(Count("TCustomer", "nType = 2"), "4");
    EXPECT_EQ(Count("TCustomer", "nType = 2 and sBuyerID = sName"), "4");
    EXPECT_EQ(Text(Value("select sSupplier from TProductMain where nID = 2")), "PLATE'S");
    // Products 1 and 6 both begin with MUG-, while product 5, without a dash, keeps an empty
    // supplier.
    EXPECT_EQ(Count("TProductMain", "sSupplier = 'MUG'"), "2");
    EXPECT_EQ(Text(Value("select sSupplier from TProductMain where nID = 5")), "");

    Answer([&](CWnd& w) { Press(w, IDCANCEL); });
    // Cancel is reported as -1, apart from the count of suppliers made, and the four customers
    // from the run before remain.
    EXPECT_EQ(RunGenerateSuppliers(), -1);
    EXPECT_EQ(Count("TCustomer"), "4");
}

TEST_F(ProductBulkWindowsTest, AddStockFindsTheCodeAsTypedAndAddsItsQuantity) {
    CAddStockDlg window;
    Run(window, [&](CWnd& w) {
        auto& add = dynamic_cast<CAddStockDlg&>(w);
        auto type = [&](const char* code) {
            w.SetDlgItemText(IDC_AS_CODE, code);
            // Setting the text does not start the lookup here, so the handler is called directly
            // after it.
            add.OnCodeLeft();
        };
        EXPECT_FALSE(Enabled(w, IDC_AS_ADD));
        EXPECT_FALSE(Enabled(w, IDC_AS_LEVEL));
        Press(w, IDC_AS_SHOW_LEVEL);
        EXPECT_TRUE(Enabled(w, IDC_AS_LEVEL));
        // Codes are values: a quote, wildcards and an injection attempt name nothing or their own product.
        const struct {
            int kind;
            const char* code;
            const char* level; // empty: no such product
        } codes[] = {
            {0, "PLATE'S-2", "4"},
            {0, "PLATE", ""},
            {0, "SNAKE_5", "0"},
            {0, "SNAKE%", ""},
            {0, "%", ""},
            {1, "MUG-1", ""},
            {1, "5012345000011", "10"},
            {1, "'; DELETE FROM TProductMain; --", "0"},
            {0, "BOWL-3", "7"},
        };
        // An empty level means no product was found and Add is off; "0" is a product without
        // stock, for which Add is on. BOWL-3 is deleted, yet its exact code is still found.
        for (const auto& c : codes) {
            Press(w, c.kind == 0 ? IDC_AS_SKU : IDC_AS_EAN);
            type(c.code);
            EXPECT_EQ(Text(w.GetDlgItemText(IDC_AS_LEVEL)), c.level) << c.code;
            EXPECT_EQ(Enabled(w, IDC_AS_ADD), *c.level != 0) << c.code;
        }
        Press(w, IDC_AS_SKU);
        type("PLATE'S-2");
        const struct {
            const char* quantity;
            const char* level;
        } quantities[] = {{"5", "9"}, {"x", "9"}, {"-5", "4"}, {"3 boxes", "7"}};
        // The rows build on each other: 4 + 5 is 9, "x" adds nothing, -5 brings it back to 4, and
        // "3 boxes" counts as 3 and gives 7.
        for (const auto& q : quantities) {
            w.SetDlgItemText(IDC_AS_QUANTITY, q.quantity);
            Press(w, IDC_AS_ADD);
            EXPECT_EQ(Text(w.GetDlgItemText(IDC_AS_LEVEL)), q.level) << q.quantity;
        }
        // One message for each press of Add, the one with "x" included.
        EXPECT_EQ(hints.size(), 4U);
        EXPECT_EQ(hints.front(), "Stock Added");
        // The choice is moved to EAN before OK so that the stored type is 1.
        Press(w, IDC_AS_EAN);
        Press(w, IDOK);
    });
    EXPECT_TRUE(window.m_bStockAdded);
    EXPECT_EQ(Count("TProductMain", "nCurrentStock = 7 and nID = 2"), "1");
    EXPECT_EQ(Count("TProductMain"), "5");
    EXPECT_EQ(Number("\\AddStock", "Type"), 1);
    EXPECT_EQ(Number("\\AddStock", "ShowLevel"), 1);
}

TEST_F(ProductBulkWindowsTest, AddStockFindPicksOneOfSeveralLiveProductsOrOffersThemAll) {
    CAddStockDlg window;
    // Counts how often the chooser opened, and tells the second lambda which of the two lists to
    // expect.
    int choosers = 0;
    Run(
        window,
        [&](CWnd& w) {
            auto& add = dynamic_cast<CAddStockDlg&>(w);
            // One live match is taken at once; the deleted BOWL-3 is never offered.
            w.SetDlgItemText(IDC_AS_CODE, "SNAKE_");
            Press(w, IDC_AS_FIND);
            EXPECT_EQ(Text(add.m_sCode), "SNAKE_5");
            EXPECT_EQ(choosers, 0);
            // MUG-1's three platform rows: the chooser, whose pick is taken.
            w.SetDlgItemText(IDC_AS_CODE, "MUG");
            Press(w, IDC_AS_FIND);
            EXPECT_EQ(choosers, 1);
            EXPECT_EQ(Text(add.m_sCode), "MUG-1");
            // No match: asked, and with Yes every live product is offered.
            boxes.Answer(IDYES);
            // BOWL fits just the deleted BOWL-3, so there is no live match.
            w.SetDlgItemText(IDC_AS_CODE, "BOWL");
            Press(w, IDC_AS_FIND);
            EXPECT_EQ(choosers, 2);
            EXPECT_EQ(BoxTexts().back(),
                      "No matching products found.\n\nDo you want to create a new product?");
            EXPECT_EQ(Text(add.m_sCode), "KIT-4");
            Press(w, IDCANCEL);
        },
        [&](CWnd& w) {
            auto* chooser = dynamic_cast<CProductManagerDlg*>(&w);
            ASSERT_NE(chooser, nullptr);
            ++choosers;
            if (choosers == 1) {
                EXPECT_EQ(chooser->List().GetItemCount(), 3);
            } else {
                // Seven platform rows less the one of the deleted BOWL-3 leave six.
                EXPECT_EQ(chooser->List().GetItemCount(), 6);
                for (int item = 0; item < chooser->List().GetItemCount(); ++item)
                    EXPECT_NE(Text(chooser->List().GetItemText(item, 0)), "BOWL-3");
            }
            Press(w, IDOK);
        });
    EXPECT_FALSE(window.m_bStockAdded);
    // The window was cancelled, so its code type was not stored and the default comes back.
    EXPECT_EQ(Number("\\AddStock", "Type"), -5);
}

} // namespace
