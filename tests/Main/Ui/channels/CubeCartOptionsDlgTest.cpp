// The CubeCart options window: it opens with the values the native importer reads for the type,
// what it stores is what that importer reads next (a real CubeCart import among them), and its
// first save puts the native channel's numbered names into use without any native or CubeCart
// type's options changing.
#include "ChannelWindowFixture.h"

#include "Common/Helpers/TextHelpers.h"

#include "Main/Ui/channels/ChannelsDialogIds.h"
#include "Main/Ui/channels/CubeCartOptionsDlg.h"
#include "Main/import/ImportOrdersDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

// What the native importer takes from the settings in its constructor.
class CNativeSettingsReader : public CNativeImport {
public:
    using CNativeImport::CNativeImport;

    std::string Read() const {
        // Each flag prints as 0 or 1, and the key order and spacing have to match AsRead exactly,
        // because the tests compare the two strings as a whole.
        return "split=" + std::to_string(m_bSplitVat) + " countries=" + m_strVatCountries.GetString() +
               " dont=" + std::to_string(m_bDontSplitVat) +
               " locations=" + m_strDontSplitVatLocations.GetString() +
               " qty=" + std::to_string(CubeCartQtyAdjust) + " retail=" + std::to_string(RetailPrices) +
               " exclusive=" + std::to_string(VATExclusive) + " format=" + std::to_string(ImportFormat);
    }
};

// Filled by position, here and in Shown, so a field moved or inserted silently shifts the values
// of every brace list in the tests.
struct CubeCartValues {
    bool split;
    std::string countries;
    bool dont;
    std::string locations;
    bool qty;
};

// Writes the five values without touching the upgrade flag, so a test can plant numbered values
// before they count. Number 0 gives the plain names, and 2 gives names such as CubeCartSplitVAT2.
void StoreCubeCartValues(const CubeCartValues& v, long number) {
    CRegistryKey key;
    auto name = [&](const char* value) { return AppendIndexIfAbove(value, number, 0); };
    key.WriteLong(RegKeyOrderProcessing, "\\FNKD", name("CubeCartSplitVAT"), v.split);
    key.WriteString(RegKeyOrderProcessing, "\\FNKD", name("CubeCartVatCountryCodes"), v.countries.c_str());
    key.WriteLong(RegKeyOrderProcessing, "\\FNKD", name("CubeCartDontSplitVat"), v.dont);
    key.WriteString(RegKeyOrderProcessing, "\\FNKD", name("CubeCartDontSplitVatLocations"),
                    v.locations.c_str());
    key.WriteLong(RegKeyOrderProcessing, "\\FNKD", name("CubeCartQtyAdjust"), v.qty);
}

// As the importer holds the values: lists upper-cased between commas, native values at their defaults.
std::string AsRead(const CubeCartValues& v) {
    // "France,Italy" becomes ",FRANCE,ITALY,", and an empty text becomes ",,". The cast to
    // unsigned char is needed because toupper is undefined for a negative char.
    auto list = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return "," + text + ",";
    };
    // The last three parts are fixed at 0, so this string only equals what ImporterReads returns
    // while no CCNative value is stored. The carry-over test stores such values and therefore
    // compares snapshots instead.
    return "split=" + std::to_string(v.split) + " countries=" + list(v.countries) +
           " dont=" + std::to_string(v.dont) + " locations=" + list(v.locations) +
           " qty=" + std::to_string(v.qty) + " retail=0 exclusive=0 format=0";
}

class CubeCartOptionsDlgTest : public vqtest::ChannelWindowTest {
protected:
    // What an import of the type would read.
    std::string ImporterReads(bool cubeCart, long number) {
        // A new reader is built for each call because the settings are taken in the constructor;
        // one kept across a save would go on reporting the old values.
        CNativeSettingsReader reader(false, CString(), 0, number, "My Shop", false, false, CString(), "x",
                                     false, false, 0.0, false, nullptr, nullptr, false, CString(), cubeCart,
                                     false, &Db());
        return reader.Read();
    }
    // What the native options window would show for the type.
    static std::string NativeWindowShows(bool cubeCart, long number) {
        // Covers the date format and the heading, which the importer's string leaves out, so the
        // carry-over test needs both snapshots to notice a lost option.
        CNativeImportOptions options(true, cubeCart, number);
        options.Load();
        return std::to_string(options.m_nDateFormat) + "|" + options.m_sNewHeading.GetString() + "|" +
               std::to_string(options.m_bUseNewHeading) + "|" + std::to_string(options.m_bSplitVat) + "|" +
               options.m_sVatCountryCodes.GetString() + "|" + std::to_string(options.m_bRetailPrices) + "|" +
               std::to_string(options.m_nImportFormat);
    }
    static bool Upgraded() {
        // A flag that was never written counts as not upgraded.
        return CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded4", false);
    }
    // Takes the values from the controls, not from the settings, so it also reports edits that
    // have not been saved yet. The order is that of the fields of CubeCartValues.
    static CubeCartValues Shown(CWnd& window) {
        return {Checked(window, IDC_CUBEOPT_SPLIT_VAT),
                Text(window.GetDlgItemText(IDC_CUBEOPT_VAT_COUNTRIES)),
                Checked(window, IDC_CUBEOPT_DONT_SPLIT),
                Text(window.GetDlgItemText(IDC_CUBEOPT_DONT_SPLIT_LOCATIONS)),
                Checked(window, IDC_CUBEOPT_QTY_ADJUST)};
    }
    // Opens the window for the type, lets `edit` work on it and confirms; the dialog's result.
    int OpenAndConfirm(bool vat, long number, const std::vector<NativeChannelType>& sharers,
                       const std::function<void(CWnd&)>& edit) {
        CCubeCartOptionsDlg dialog(vat, number, sharers);
        // The hook has to be in place before DoModal, as it plays the user while the dialog runs.
        // It holds references to `edit` and to the caller's locals, so it is taken away again
        // before this method returns.
        CWnd::SetModalHook([&](CWnd& window) {
            edit(window);
            Click(window, IDOK);
        });
        const int result = dialog.DoModal();
        CWnd::SetModalHook(nullptr);
        return result;
    }
};

TEST_F(CubeCartOptionsDlgTest, OpensWithWhatTheImporterReadsAndStoresWhatItReadsNext) {
    // The two sets differ in all five values, so a read from the wrong names shows up whichever
    // value is looked at.
    const CubeCartValues shared = {true, "France,Italy", false, "Jersey", true};
    const CubeCartValues own = {false, "Spain", true, "Sark", false};
    const struct {
        const char* name;
        bool upgraded;
        long number;
        bool vat;
    } cases[] = {
        // Before the upgrade every type reads the unnumbered values, numbered ones lying unused.
        {"type 0 before the upgrade", false, 0, true},
        {"type 2 before the upgrade", false, 2, true},
        {"type 2 after the upgrade", true, 2, true},
        {"type 3 without VAT adjustment", true, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the save at the end of the previous one leaves the flag
        // on.
        StoreFlag("SettingsUpgraded4", c.upgraded);
        StoreCubeCartValues(shared, 0);
        // For type 0 both sets would go under the same unnumbered names and the second would
        // overwrite the first.
        if (c.number > 0)
            StoreCubeCartValues(own, c.number);
        // The importer itself supplies the expectation, taken before the window opens. For type 2
        // before the upgrade it begins "split=1 countries=,FRANCE,ITALY,", the shared set, and
        // after the upgrade "split=0 countries=,SPAIN,", its own.
        const std::string before = ImporterReads(true, c.number);
        const std::string unnumberedBefore = ImporterReads(true, 0);

        CubeCartValues typed{};
        const int result = OpenAndConfirm(c.vat, c.number, {{true, c.number}}, [&](CWnd& window) {
            EXPECT_EQ(Text(window.GetWindowText()), "CubeCart Options");
            const CubeCartValues shown = Shown(window);
            EXPECT_EQ(AsRead(shown), before);
            EXPECT_EQ(Enabled(window, IDC_CUBEOPT_SPLIT_VAT), c.vat);
            EXPECT_EQ(Enabled(window, IDC_CUBEOPT_DONT_SPLIT), c.vat);
            // A list can be edited only when VAT adjustment applies and its own check box is
            // ticked, so with the shared set the countries are enabled and the locations are not.
            EXPECT_EQ(Enabled(window, IDC_CUBEOPT_VAT_COUNTRIES), c.vat && shown.split);
            EXPECT_EQ(Enabled(window, IDC_CUBEOPT_DONT_SPLIT_LOCATIONS), c.vat && shown.dont);
            EXPECT_TRUE(Enabled(window, IDC_CUBEOPT_QTY_ADJUST));
            // Without VAT adjustment the two check boxes are disabled, so the quantity box is the
            // one edit left for that case.
            if (c.vat) {
                Click(window, IDC_CUBEOPT_SPLIT_VAT);
                Click(window, IDC_CUBEOPT_DONT_SPLIT);
                // One click inverts each box, so each list must now be in the opposite state to
                // the one it opened in.
                EXPECT_EQ(Enabled(window, IDC_CUBEOPT_VAT_COUNTRIES), !shown.split);
                EXPECT_EQ(Enabled(window, IDC_CUBEOPT_DONT_SPLIT_LOCATIONS), !shown.dont);
                window.SetDlgItemText(IDC_CUBEOPT_VAT_COUNTRIES, "Malta");
                window.SetDlgItemText(IDC_CUBEOPT_DONT_SPLIT_LOCATIONS, "Guernsey,Alderney");
            }
            Click(window, IDC_CUBEOPT_QTY_ADJUST);
            // Read after the last edit and before OpenAndConfirm clicks OK, so it holds exactly
            // what the save is given.
            typed = Shown(window);
        });
        EXPECT_EQ(result, IDOK);
        // Guards the comparison below: if the edits had no effect, a window that saved nothing
        // would pass it too.
        EXPECT_NE(AsRead(typed), before) << "the edits changed nothing";
        EXPECT_TRUE(Upgraded());
        EXPECT_EQ(ImporterReads(true, c.number), AsRead(typed));
        // The unnumbered values are another type's once the numbered names are in use.
        if (c.number > 0) {
            // Left out for type 0, whose own values are the unnumbered ones and have just been
            // changed by the save.
            EXPECT_EQ(ImporterReads(true, 0), unnumberedBefore);
        }
    }
}

// The upgrade flag is the native channel's: setting it moves every native and CubeCart type of
// the table from the unnumbered names to its own, so each is carried over first.
TEST_F(CubeCartOptionsDlgTest, FirstSaveKeepsEveryNativeAndCubeCartTypesOptions) {
    StoreFlag("SettingsUpgraded4", false);
    // The native and CubeCart names get different values, such as import format 2 against 3, so a
    // type carried over from the other group's names would read differently afterwards.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, long>>{{"NANativeSplitVAT", 1},
                                                   {"NANativeRetailPrices", 1},
                                                   {"NANativeImportFormat", 2},
                                                   {"NANativeImportDateFormat", 4},
                                                   {"NANativeImportUseNewHeading", 1},
                                                   {"CCNativeVATExclusive", 1},
                                                   {"CCNativeImportFormat", 3}})
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", name, value);
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "NANativeVatCountryCodes", "Belgium,Malta");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", "NANativeImportNewHeading",
                               "Order ID,NA,SKU");
    StoreCubeCartValues({true, "Cyprus", true, "Sark", true}, 0);

    CImportOrdersDlg controller(false, nullptr, "My Shop", false, false, ProgramFolder().c_str());
    // Empties the table first, so the rows are just the eight added below and index 7 is the last
    // of them.
    controller.m_Types.count = 0;
    // Seven rows are left after the deletion, and the one of order type 8 is not a sharer, which
    // gives the six expected below. The mixed order of the numbers keeps a row's index from
    // passing for its settings number.
    const struct {
        int orderType;
        long number;
    } types[] = {{0, 0}, {0, 3}, {6, 5}, {10, 4}, {10, 0}, {10, 2}, {8, 6}, {0, 7}};
    for (const auto& t : types) {
        const int row = controller.AddImportType(t.orderType, "Type", "", false);
        controller.m_Types.records[row].m_nSettingsNumber = t.number;
    }
    // A deleted type reads nothing any more.
    controller.DeleteImportType(7);
    const std::vector<NativeChannelType> sharers = NativeChannelTypes(controller.m_Types);
    // An assertion that stops the test, because the checks at the end index the snapshots by
    // position.
    ASSERT_EQ(sharers.size(), 6u);

    std::vector<std::string> importerBefore, windowBefore;
    // Both snapshots are taken while the flag is still off, so types of the same kind all read the
    // same unnumbered values here, whatever their number.
    for (const NativeChannelType& type : sharers) {
        importerBefore.push_back(ImporterReads(type.cubeCart, type.settingsNumber));
        windowBefore.push_back(NativeWindowShows(type.cubeCart, type.settingsNumber));
    }

    // Only the quantity box of CubeCart type 2 is changed. Everything else that differs afterwards
    // would be damage done by the carry-over.
    EXPECT_EQ(OpenAndConfirm(true, 2, sharers, [](CWnd& window) { Click(window, IDC_CUBEOPT_QTY_ADJUST); }),
              IDOK);
    EXPECT_TRUE(Upgraded());
    for (size_t i = 0; i < sharers.size(); ++i) {
        const NativeChannelType& type = sharers[i];
        SCOPED_TRACE((type.cubeCart ? "CubeCart " : "native ") + std::to_string(type.settingsNumber));
        std::string expected = importerBefore[i];
        // The stored quantity flag is 1, so one click makes it 0 for the edited type alone. The
        // text "qty=1" must be present, since replace throws when find returns npos.
        if (type.cubeCart && type.settingsNumber == 2)
            expected.replace(expected.find("qty=1"), 5, "qty=0");
        EXPECT_EQ(ImporterReads(type.cubeCart, type.settingsNumber), expected);
        EXPECT_EQ(NativeWindowShows(type.cubeCart, type.settingsNumber), windowBefore[i]);
    }
    // The deleted type's and the osCommerce type's numbers got nothing.
    for (const char* name : {"NANativeSplitVAT7", "NANativeSplitVAT6", "CubeCartSplitVAT6"})
        EXPECT_EQ(Text(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\FNKD", name, "<none>")), "<none>")
            << name;

    // Once the numbered names are in use a save carries nothing again.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "NANativeSplitVAT", 0);
    // The unnumbered values now differ from what was carried over. If the second save copied them
    // again, native type 3 would turn to split=0 and CubeCart type 4 would lose its split and its
    // quantity adjustment.
    StoreCubeCartValues({false, "Cyprus", false, "Sark", false}, 0);
    EXPECT_EQ(OpenAndConfirm(true, 2, sharers, [](CWnd&) {}), IDOK);
    // Index 1 is native type 3 and index 3 is CubeCart type 4, following the order in which the
    // rows were added.
    EXPECT_EQ(ImporterReads(false, 3), importerBefore[1]);
    EXPECT_EQ(ImporterReads(true, 4), importerBefore[3]);
}

// Saved by the window for settings number 2, the quantity adjustment reaches a real CubeCart
// import of that type and no other.
TEST_F(CubeCartOptionsDlgTest, QuantityAdjustmentSavedForTypeTwoScalesThatTypesImport) {
    EXPECT_EQ(OpenAndConfirm(false, 2, {{true, 2}, {true, 0}},
                             [](CWnd& window) {
                                 EXPECT_FALSE(Checked(window, IDC_CUBEOPT_QTY_ADJUST));
                                 Click(window, IDC_CUBEOPT_QTY_ADJUST);
                             }),
              IDOK);

    const std::vector<std::string> columns = {"Order ID",   "Invoice Customer", "Item ID",
                                              "Item title", "Item quantity",    "Item total"};
    // Both orders have quantity 3 and 4.00 in the total column. With the adjustment 4.00 is the
    // price of one, so the line comes to 3 x 4.00 = 12.00; without it 4.00 is the whole line, so
    // one costs 4.00 / 3, about 1.33.
    const struct {
        long number;
        const char* order;
        double price;
        double total;
    } cases[] = {
        {2, "CC2", 4.00, 12.00},
        // Type 0 keeps the default: the column is the line total.
        {0, "CC0", 4.00 / 3, 4.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        vqtest::ExportRow row = {{"Order ID", c.order},  {"Invoice Customer", "Ann O'Neil"},
                                 {"Item ID", "7"},       {"Item title", "Pen"},
                                 {"Item quantity", "3"}, {"Item total", "4.00"}};
        Settings settings;
        settings.cubeCart = true;
        settings.settingsNumber = c.number;
        settings.dateLayout = 9;
        const auto result =
            Run(WriteFile(std::string(c.order) + ".csv", vqtest::DelimitedText(columns, {row})), settings);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.count, 1);
        // The quantity stays 3 for both types: the adjustment changes how the money column is
        // read, not how many items are ordered.
        EXPECT_EQ(Lines(c.order), (std::vector<std::string>{"7|Pen|3"}));
        // A third of 4.00 has no exact decimal value, so the price may be off by up to half a
        // penny, while the total has to match exactly.
        EXPECT_NEAR(Money(Line(c.order, "7", "dPrice")), c.price, 0.005);
        EXPECT_DOUBLE_EQ(Money(Line(c.order, "7", "dTotal")), c.total);
    }
}

} // namespace
