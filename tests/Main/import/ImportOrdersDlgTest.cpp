/*
 * Checks how the import dialog loads, edits and saves its table of import types and its settings,
 * without showing a window. The tests put records and values in the registry, build a
 * CImportOrdersDlg that reads them, and compare its members or what it writes back. Import types
 * lie in numbered values, one bracketed record each, and each type carries a settings number that
 * picks the names of its own options. Much of the code turns on that number, so the tests follow
 * it through loading, adding, deleting and saving. The order type names come from a global list
 * that the fixture resets around each test.
 */
#include "Main/import/ImportOrdersDlg.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "support/AfxText.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kImportDlgSubkey = "\\FNKD";
using vqtest::kPound;

using vqtest::kOrderTypeNames;

// The default is a text no test stores, so it stands for a value that is absent or empty;
// ValueExists tells the two apart.
CString Stored(const CString& name, const char* subkey = kImportDlgSubkey) {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, subkey, name, "<missing>");
}
void StoreImportRecord(const CString& name, const CString& text) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kImportDlgSubkey, name, text);
}
CString ValueName(int n) {
    CString name;
    name.Format("ImportSettings%d", n);
    return name;
}
// A stored record with the fields that matter here; the date is fixed.
CString Record(int orderType, const CString& file, long settingsNumber, const CString& name,
               const char* active = "Y") {
    // After the six date fields and the order type come the file, 12 imported orders and N for no
    // file prompt. The last three fields are the in-use flag, the settings number and the name.
    CString text;
    text.Format("[2024][3][1][9][30][0][%d][%s][12][N][Y][%s][%ld][%s]", orderType, file, active,
                settingsNumber, name);
    return text;
}

// Whether the value is there at all, empty or not (the settings reader gives its default for both).
bool ValueExists(const CString& name) {
    HKEY key = nullptr;
    CString path = CRegistryKey().BuildKeyPath(RegKeyOrderProcessing, kImportDlgSubkey);
    // A subkey that cannot be opened counts as a missing value.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // No data buffer is passed, so the call succeeds for any value that is there, even an empty
    // one.
    bool exists = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return exists;
}
// Deletes the value itself, where storing "" would leave an empty one behind. A missing key or
// value is no error, so callers can clear names that were never written.
void Remove(const CString& name) {
    HKEY key = nullptr;
    CString path = CRegistryKey().BuildKeyPath(RegKeyOrderProcessing, kImportDlgSubkey);
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// The type name list is global, so it is emptied before and after each test; otherwise names from
// one test could carry over to the next. The base class is set up first and torn down last,
// because the names file lies in its program folder.
class ImportOrdersDlgTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        vqtest::WriteOrderTypeNames(ProgramFolder(), kOrderTypeNames);
        g_OrderTypeNameList.RemoveAll();
    }
    void TearDown() override {
        g_OrderTypeNameList.RemoveAll();
        SandboxTest::TearDown();
    }
    static std::vector<long> Numbers(const CImportOrdersDlg& dlg) {
        std::vector<long> numbers;
        // Stops at the count, since the record table can have unused places behind it.
        for (int i = 0; i < dlg.m_Types.count; ++i)
            numbers.push_back(dlg.m_Types.records[i].m_nSettingsNumber);
        return numbers;
    }
};

TEST_F(ImportOrdersDlgTest, FirstStartHasThirteenDefaultTypesAndTheEDirectoryOneIsNeverMatched) {
    CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, "/program");
    ASSERT_EQ(dlg.m_Types.count, 13);
    // Order types start at 1 here while records start at 0, so type 7 is record 6. Type 0, the
    // native file, gets no default record.
    for (int i = 0; i < 13; ++i) {
        const CImportTypeRecord& record = dlg.m_Types.records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(record.m_nOrderType, i + 1);
        EXPECT_EQ(record.m_sName, kOrderTypeNames[i + 1]);
        EXPECT_EQ(record.m_nSettingsNumber, i);
        EXPECT_EQ(record.m_bActive, i + 1 != 12);
        EXPECT_TRUE(record.m_sFile.IsEmpty());
        // This fixed time stands for a type that has never been imported; new types get it too.
        EXPECT_EQ(record.m_tLastImport, CTime(1970, 1, 1, 1, 1, 1));
        // Every live type is found by its key; the eDirectory one by none.
        EXPECT_EQ(dlg.FindImportType(ImportTypeKey(record)), i + 1 == 12 ? -1 : i);
    }
    // A key is the record's name followed by its order type's name in brackets, which are the same
    // for a default type.
    EXPECT_EQ(dlg.FindImportType("eBid [eBid]"), 6);
    // Reading never writes the defaults back.
    EXPECT_EQ(Stored("ImportSettings0"), "<missing>");
}

TEST_F(ImportOrdersDlgTest, StoredValuesLoadUpToTheFirstGapWithUniqueSettingsNumbers) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, CString>> values;
        std::vector<long> numbers;
    };
    // Loading stops at the first missing or empty value. A settings number already taken moves up
    // to the next free one, in stored order: 5, 5, 6 becomes 5, 6, 7, because the second record
    // takes 6 and the third must then move as well.
    const Case cases[] = {
        {"value 3 missing",
         {{0, Record(1, "", 0, "A")},
          {1, Record(1, "", 1, "B")},
          {2, Record(1, "", 2, "C")},
          {4, Record(1, "", 4, "E")}},
         {0, 1, 2}},
        {"value 1 missing", {{0, Record(1, "", 7, "A")}, {2, Record(1, "", 2, "C")}}, {7}},
        {"value 1 empty", {{0, Record(1, "", 7, "A")}, {1, ""}, {2, Record(1, "", 2, "C")}}, {7}},
        {"two fives", {{0, Record(1, "", 5, "A")}, {1, Record(1, "", 5, "B")}}, {5, 6}},
        {"the next free one",
         {{0, Record(1, "", 5, "A")}, {1, Record(1, "", 6, "B")}, {2, Record(1, "", 5, "C")}},
         {5, 6, 7}},
        {"a later one moved up",
         {{0, Record(1, "", 5, "A")}, {1, Record(1, "", 5, "B")}, {2, Record(1, "", 6, "C")}},
         {5, 6, 7}},
        {"missing numbers read 0", {{0, "[2024][3][1]"}, {1, Record(1, "", 0, "B")}}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one registry. Emptying values 0 to 5 covers the highest index used, 4,
        // and an empty value ends the table just as a missing one does.
        for (int n = 0; n < 6; ++n)
            StoreImportRecord(ValueName(n), "");
        for (const auto& [n, text] : c.values)
            StoreImportRecord(ValueName(n), text);
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, "/program");
        EXPECT_EQ(Numbers(dlg), c.numbers);
    }
}

TEST_F(ImportOrdersDlgTest, EachStoredFieldIsReadAsItsTypeSays) {
    // These settings hold brackets themselves. Inside a record they must be scrambled, or the file
    // field would end at the first closing bracket.
    CString settings = "[1][ftp.example.com][user][secret]";
    CString scrambled;
    ScrambleTextReversed(settings, scrambled);
    struct Case {
        const char* what;
        CString stored;
        CString name;
        CString file;
        int orderType;
        bool active;
    };
    // A field ends at the first closing bracket, so "My]Shop" gives "My". Fields that a cut record
    // lacks fall back: the file is empty, the type is in use and the name is that of the order
    // type.
    const Case cases[] = {
        {"a name with a bracket is cut there", Record(7, "orders.txt", 1, "My]Shop"), "My", "orders.txt", 7,
         true},
        {"an empty name is the order type's", Record(5, "x.csv", 1, ""), "RomanCart", "x.csv", 5, true},
        {"an empty in-use field is in use", Record(4, "", 1, "P", ""), "P", "", 4, true},
        {"N is not in use", Record(4, "", 1, "P", "N"), "P", "", 4, false},
        {"eDirectory is never in use", Record(12, "", 1, "Dir", "Y"), "Dir", "", 12, false},
        {"a retrieval record is unscrambled", Record(6, "#" + scrambled, 1, "Ftp"), "Ftp", "#" + settings, 6,
         true},
        {"a plain file keeps its text", Record(0, "C:\\in\\#1.csv", 1, "N"), "N", "C:\\in\\#1.csv", 0, true},
        {"a cut record reads empty", "[2024][3][1][9][30][0][9]", "Corvex", "", 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImportTypeRecord record = ParseImportTypeRecord(c.stored);
        EXPECT_EQ(record.m_sName, c.name);
        EXPECT_EQ(record.m_sFile, c.file);
        EXPECT_EQ(record.m_nOrderType, c.orderType);
        EXPECT_EQ(record.m_bActive, c.active);
    }

    // The numbers all differ, so two fields read in the wrong order would show.
    CImportTypeRecord full =
        ParseImportTypeRecord("[2024][3][1][9][30][0][7][orders.txt][12][N][Y][Y][4][Shop eBid]");
    EXPECT_EQ(full.m_tLastImport, CTime(2024, 3, 1, 9, 30, 0));
    EXPECT_EQ(full.m_nOrderType, 7);
    EXPECT_EQ(full.m_sFile, "orders.txt");
    EXPECT_EQ(full.m_nOrdersImported, 12);
    EXPECT_FALSE(full.m_bPromptForFile);
    EXPECT_TRUE(full.m_bActive);
    EXPECT_EQ(full.m_nSettingsNumber, 4);
    EXPECT_EQ(full.m_sName, "Shop eBid");
    EXPECT_EQ(ImportTypeKey(full), "Shop eBid [eBid]");
}

// With 105 values stored, records 0 to 99 are loaded and the other five ignored. A full table
// refuses a new type with -1 and keeps its count.
TEST_F(ImportOrdersDlgTest, AtMostOneHundredTypesAreLoadedOrAdded) {
    for (int n = 0; n < 105; ++n)
        StoreImportRecord(ValueName(n), Record(1, "", n, "T"));
    CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, "/program");
    EXPECT_EQ(dlg.m_Types.count, 100);
    EXPECT_EQ(dlg.m_Types.records[99].m_nSettingsNumber, 99);
    EXPECT_EQ(dlg.AddImportType(1, "One more", "", false), -1);
    EXPECT_EQ(dlg.m_Types.count, 100);
}

TEST_F(ImportOrdersDlgTest, SavingDropsDeletedTypesAndEmptiesTheValuesLeftOver) {
    // The last field has a closing bracket inside it, which must also survive saving and loading.
    CString settings = "[21][ftp.example.com][user][pass]word]";
    StoreImportRecord(ValueName(0), Record(0, "a.csv", 0, "A"));
    StoreImportRecord(ValueName(1), Record(0, "b.csv", 1, "B"));
    StoreImportRecord(ValueName(2), Record(12, "", 2, "Dir"));
    StoreImportRecord(ValueName(3), Record(6, "", 3, "C"));
    {
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, "/program");
        ASSERT_EQ(dlg.m_Types.count, 4);
        // Deleting leaves the later records where they are: C is still record 3 below. The table
        // closes up when it is saved.
        dlg.DeleteImportType(1);
        dlg.m_Types.records[3].m_sFile = "#" + settings;
        dlg.m_Types.records[3].m_bPromptForFile = true;
        EXPECT_TRUE(dlg.SaveImportTypes());
    }
    // Of the four types, B was deleted and the eDirectory one is not saved, so A stays in value 0
    // and C moves from value 3 to value 1.
    EXPECT_EQ(Stored(ValueName(0)), Record(0, "a.csv", 0, "A"));
    EXPECT_TRUE(Stored(ValueName(1)).Find("[C]") > 0);
    // The retrieval settings must not stand in the registry as plain text.
    EXPECT_EQ(Stored(ValueName(1)).Find("ftp.example.com"), -1);
    // Emptied, not removed.
    for (int n : {2, 3}) {
        // An empty value reads as the default, so this line alone could not tell it from a removed
        // one.
        EXPECT_EQ(Stored(ValueName(n)), "<missing>") << n;
        EXPECT_TRUE(ValueExists(ValueName(n))) << n;
    }

    CImportOrdersDlg again(false, nullptr, "My Shop", true, false, "/program");
    ASSERT_EQ(again.m_Types.count, 2);
    const CImportTypeRecord& c = again.m_Types.records[1];
    EXPECT_EQ(c.m_sName, "C");
    EXPECT_EQ(c.m_sFile, "#" + settings);
    EXPECT_TRUE(c.m_bPromptForFile);
    // C now stands second but keeps settings number 3. Its own options are stored under names
    // ending in that number, so renumbering would cut it off from them.
    EXPECT_EQ(c.m_nSettingsNumber, 3);
    EXPECT_EQ(c.m_tLastImport, CTime(2024, 3, 1, 9, 30, 0));
    EXPECT_EQ(c.m_nOrdersImported, 12);
}

TEST_F(ImportOrdersDlgTest, NewTypesTakeTheNextSettingsNumber) {
    struct Case {
        std::vector<long> stored;
        long next;
    };
    // The next number is one above the highest, and gaps are not filled: 0, 3, 1 gives 4. Two
    // zeros are first loaded as 0 and 1, so the next is 2. A lone -4 gives 1, as a lone 0 does.
    const Case cases[] = {{{0}, 1}, {{0, 0}, 2}, {{0, 3, 1}, 4}, {{7, 2}, 8}, {{-4}, 1}};
    for (const Case& c : cases) {
        // Clears the records of the case before, which may have stored more of them.
        for (int n = 0; n < 4; ++n)
            StoreImportRecord(ValueName(n), "");
        for (size_t i = 0; i < c.stored.size(); ++i)
            StoreImportRecord(ValueName(static_cast<int>(i)), Record(1, "", c.stored[i], "T"));
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, "/program");
        EXPECT_EQ(dlg.NextSettingsNumber(), c.next) << testing::PrintToString(c.stored);
        int added = dlg.AddImportType(3, "Seller", "#x", true);
        ASSERT_GE(added, 0);
        EXPECT_EQ(dlg.m_Types.records[added].m_nSettingsNumber, c.next);
        EXPECT_TRUE(dlg.m_Types.records[added].m_bActive);
        EXPECT_EQ(dlg.m_Types.records[added].m_tLastImport, CTime(1970, 1, 1, 1, 1, 1));
    }
    // With value 0 empty nothing counts as stored, so the thirteen default types come back,
    // numbered 0 to 12.
    StoreImportRecord(ValueName(0), "");
    CImportOrdersDlg defaults(false, nullptr, "My Shop", true, false, "/program");
    EXPECT_EQ(defaults.NextSettingsNumber(), 13);
}

TEST_F(ImportOrdersDlgTest, NothingStoredGivesTheBuiltInSettings) {
    // The last flag turns on central numbers, which the dialog keeps in m_bCentralisedIdsFlag.
    CImportOrdersDlg dlg(true, nullptr, "My Shop", true, true, "/program");
    EXPECT_EQ(dlg.m_sNextInvoiceNumber, "00000001");
    EXPECT_EQ(dlg.m_sNextProductCode, "SKU00001");
    EXPECT_EQ(dlg.m_sProductSection, "Products");
    EXPECT_TRUE(dlg.m_bImportProductDetails);
    EXPECT_EQ(dlg.m_nInvoiceIncrement, 1);
    EXPECT_EQ(dlg.m_nProcessColour, -1);
    EXPECT_FALSE(dlg.m_bProcessSelect || dlg.m_bProcessShip || dlg.m_bProcessUnship || dlg.m_bProcessPaid ||
                 dlg.m_bProcessInvoice || dlg.m_bProcessPackingList || dlg.m_bProcessPickingList ||
                 dlg.m_bProcessFormatAddress);
    EXPECT_TRUE(dlg.m_bCentralisedIdsFlag);
    EXPECT_EQ(dlg.m_nSelectedType, -1);
    EXPECT_FALSE(dlg.m_bUnattended);

    dlg.SetUnattended(MakeSiteSession("My Shop"), "eBid [eBid]", true);
    // The type must be selected before its options are loaded; with none selected, LoadTypeOptions
    // can leave the members as they were.
    dlg.m_nSelectedType = dlg.FindImportType("eBid [eBid]");
    dlg.LoadTypeOptions();
    EXPECT_FALSE(dlg.m_bBackupOn);
    EXPECT_TRUE(dlg.m_bConfirmEachOrder);
    EXPECT_FALSE(dlg.m_bOverwriteExisting);
    EXPECT_FALSE(dlg.m_bUpdateOrders);
    EXPECT_EQ(dlg.m_sBackupDir, ".");
    EXPECT_TRUE(dlg.m_bAdjustShipVat);
    EXPECT_DOUBLE_EQ(dlg.m_dVatPercentage, 20.0);
    EXPECT_EQ(dlg.m_sDefaultImportCurrency, kPound);
    EXPECT_EQ(dlg.m_nTaxModelSelection, -1);
}

TEST_F(ImportOrdersDlgTest, StoredSharedSettingsAreReadAndWrittenBack) {
    CRegistryKey key;
    // The invoice number lies under a subkey of its own, apart from the dialog's other settings.
    key.WriteString(RegKeyOrderProcessing, "\\LastOrderLineDetails", "LastInvoiceNumberUsed", "INV0042");
    key.WriteBool(RegKeyOrderProcessing, kImportDlgSubkey, "OrderProcessingPickingList", true);
    key.WriteLong(RegKeyOrderProcessing, kImportDlgSubkey, "OrderProcessingUnpaidColour", 3);
    key.WriteBool(RegKeyOrderProcessing, kImportDlgSubkey, "ImportProductDetails", false);
    key.WriteString(RegKeyOrderProcessing, kImportDlgSubkey, "ProductSKUValue", "AB100");
    {
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, "/program");
        EXPECT_EQ(dlg.m_sNextInvoiceNumber, "INV0042");
        EXPECT_TRUE(dlg.m_bProcessPickingList);
        EXPECT_FALSE(dlg.m_bProcessPackingList);
        EXPECT_EQ(dlg.m_nProcessColour, 3);
        EXPECT_FALSE(dlg.m_bImportProductDetails);
        EXPECT_EQ(dlg.m_sNextProductCode, "AB100");
        // One setting that was stored and one that was not are changed; the colour is left alone
        // to show that saving keeps it.
        dlg.m_sNextInvoiceNumber = "INV0050";
        dlg.m_bVerboseLogging = true;
        EXPECT_TRUE(dlg.SaveImportTypes());
    }
    CImportOrdersDlg reread(false, nullptr, "My Shop", true, false, "/program");
    EXPECT_EQ(reread.m_sNextInvoiceNumber, "INV0050");
    EXPECT_TRUE(reread.m_bVerboseLogging);
    EXPECT_EQ(reread.m_nProcessColour, 3);
    // The defaults were stored with the rest, so the table is no longer the first-start one.
    EXPECT_EQ(reread.m_Types.count, 12);

    // With central numbers the database keeps the invoice number and product id, not the settings.
    CImportOrdersDlg central(false, nullptr, "My Shop", true, true, "/program");
    // Neither of these may reach the registry: the values stored earlier, INV0050 and AB100, must
    // still be there after the save.
    central.m_sNextInvoiceNumber = "INV9999";
    central.m_sNextProductCode = "ZZ1";
    EXPECT_TRUE(central.SaveImportTypes());
    EXPECT_EQ(Stored("LastInvoiceNumberUsed", "\\LastOrderLineDetails"), "INV0050");
    EXPECT_EQ(Stored("ProductSKUValue"), "AB100");
}

// Which stored names decide a per-type option: the type's own, then the plain one, then the default.
TEST_F(ImportOrdersDlgTest, TypeOptionsComeFromTheNumberedNameThenThePlainOne) {
    struct Case {
        const char* what;
        long settingsNumber;
        std::vector<std::pair<const char*, DWORD>> stored;
        bool backupOn;
    };
    // The settings number is put straight after the option's name, so type 3 reads "Backup On3"
    // before "Backup On". An own value of 0 still wins over a plain 1, and number 0 is a number
    // like the others, giving "Backup On0".
    const Case cases[] = {
        {"own value wins", 3, {{"Backup On3", 1}, {"Backup On", 0}}, true},
        {"own value off wins", 3, {{"Backup On3", 0}, {"Backup On", 1}}, false},
        {"plain when no own value", 3, {{"Backup On", 1}}, true},
        {"default when neither", 3, {}, false},
        {"another type's value is not read", 3, {{"Backup On4", 1}}, false},
        {"number 0 reads the names with 0", 0, {{"Backup On0", 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values are removed because one left from an earlier case could decide this one.
        for (const char* name : {"Backup On", "Backup On0", "Backup On3", "Backup On4"})
            Remove(name);
        for (const auto& [name, value] : c.stored)
            CRegistryKey().WriteDword(RegKeyOrderProcessing, kImportDlgSubkey, name, value);
        StoreImportRecord(ValueName(0), Record(0, "a.csv", c.settingsNumber, "Mine"));
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, "/program");
        // Unattended running makes the type's own number count even though separate settings are
        // not switched on here.
        dlg.SetUnattended(MakeSiteSession("My Shop"), "Mine [Native File]", false);
        dlg.m_nSelectedType = dlg.FindImportType("Mine [Native File]");
        ASSERT_EQ(dlg.m_nSelectedType, 0);
        dlg.LoadTypeOptions();
        EXPECT_EQ(dlg.m_bBackupOn, c.backupOn);
    }
}

TEST_F(ImportOrdersDlgTest, TheWindowsChoiceOfNumberDecidesWhatIsLoadedAndSaved) {
    CRegistryKey key;
    key.WriteDouble(RegKeyOrderProcessing, kImportDlgSubkey, "VAT percentage", 17.5);
    key.WriteDouble(RegKeyOrderProcessing, kImportDlgSubkey, "VAT percentage2", 5.0);
    key.WriteDword(RegKeyOrderProcessing, "\\OrderImport", "TaxModel", 1);
    StoreImportRecord(ValueName(0), Record(0, "a.csv", 2, "Mine"));

    // Separate settings off: the plain names, even for a type with its own values.
    CImportOrdersDlg plain(false, nullptr, "My Shop", true, false, "/program");
    plain.m_nSelectedType = 0;
    EXPECT_EQ(plain.GetSettingsNumber(), -1);
    plain.LoadTypeOptions();
    EXPECT_DOUBLE_EQ(plain.m_dVatPercentage, 17.5);
    // Without an open window the model is only kept aside, and the selection stays at -1.
    EXPECT_EQ(plain.m_nStoredTaxModel, 1);
    EXPECT_EQ(plain.m_nTaxModelSelection, -1);

    // Unattended, the matched type's own values count whatever the switch says.
    plain.SetUnattended(MakeSiteSession("My Shop"), "Mine [Native File]", false);
    plain.LoadTypeOptions();
    EXPECT_DOUBLE_EQ(plain.m_dVatPercentage, 5.0);

    key.WriteBool(RegKeyOrderProcessing, kImportDlgSubkey, "OrderSeparateSettings", true);
    // A new dialog is built after the switch is stored, so that it starts with separate settings
    // on.
    CImportOrdersDlg window(false, nullptr, "My Shop", true, false, "/program");
    EXPECT_EQ(window.GetSettingsNumber(), -2);
    window.LoadTypeOptions();
    EXPECT_DOUBLE_EQ(window.m_dVatPercentage, 0.0) << "nothing is loaded without a selected type";
    window.m_nSelectedType = 0;
    // Stands in for an open window, so that loading also sets the tax model selection.
    window.m_bWindowInitialised = true;
    EXPECT_EQ(window.GetSettingsNumber(), 2);
    window.LoadTypeOptions();
    EXPECT_DOUBLE_EQ(window.m_dVatPercentage, 5.0);
    EXPECT_EQ(window.m_nTaxModelSelection, 1) << "an open window hands the stored model on";

    window.m_bBackupOn = true;
    window.m_sDefaultImportCurrency = "$";
    window.SaveTypeOptions();
    // Backup On goes to the numbered name only, while the currency below is written to both the
    // numbered and the plain name.
    EXPECT_TRUE(key.ReadBool(RegKeyOrderProcessing, kImportDlgSubkey, "Backup On2", false));
    EXPECT_FALSE(key.ReadBool(RegKeyOrderProcessing, kImportDlgSubkey, "Backup On", false));
    EXPECT_EQ(Stored("DefaultImportCurrency2"), "$");
    EXPECT_EQ(Stored("DefaultImportCurrency"), "$");
    // Only the plain tax model was stored before. The type took it over on loading, and saving now
    // writes that 1 under its own number.
    EXPECT_EQ(key.ReadLong(RegKeyOrderProcessing, "\\OrderImport", "TaxModel2", -9), 1);

    // No selected type: nothing written.
    window.m_nSelectedType = -1;
    window.m_bUpdateOrders = true;
    window.SaveTypeOptions();
    // The plain name was never written, so the default comes back. The numbered one still holds
    // the 0 of the earlier save, not the true set just now.
    EXPECT_EQ(key.ReadDword(RegKeyOrderProcessing, kImportDlgSubkey, "Update Orders", 0xBAD), 0xBADu);
    EXPECT_EQ(key.ReadDword(RegKeyOrderProcessing, kImportDlgSubkey, "Update Orders2", 0xBAD), 0u);
}

// Orders and products are kept in two separate lists, and the call returns the order list even
// when only products are given. An empty argument adds nothing, not even a comma.
TEST_F(ImportOrdersDlgTest, ImportedListsGrowWithoutEmptyEntries) {
    CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, "/program");
    EXPECT_EQ(dlg.AppendImportedOrders("12,13", "5"), "12,13");
    EXPECT_EQ(dlg.AppendImportedOrders("", ""), "12,13");
    EXPECT_EQ(dlg.AppendImportedOrders("14", ""), "12,13,14");
    EXPECT_EQ(dlg.m_sImportedOrderIds, "12,13,14");
    EXPECT_EQ(dlg.m_sStockUpdatedProductIds, "5");
    EXPECT_EQ(dlg.AppendImportedOrders("", "7,8"), "12,13,14");
    EXPECT_EQ(dlg.m_sStockUpdatedProductIds, "5,7,8");
}

} // namespace
