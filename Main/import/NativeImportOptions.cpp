/*
 * Keeps the options of a native or CubeCart import type in the registry and offers preset file
 * layouts for several shops. Load reads the unnumbered names until the channel's upgrade flag is
 * set and the type's own numbered names from then on, while WriteValues uses the numbered names
 * whatever the flag says. UpgradeNativeChannelSettings relies on that difference: it loads the old
 * values, writes them under each type's number and sets the flag last. ApplyChosenFormat changes
 * only the object in memory, so a Save has to follow before a chosen format is stored. Failures
 * inside the RunReported blocks come back to the caller as false.
 */
#include "Main/import/NativeImportOptions.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/ImportRequest.h"
#include "Main/import/NativeImport.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/Exceptions.h"

#include <array>

namespace {

constexpr const char* kNativeImportOptionsTitle = "Native Options Error";
constexpr const char* kNativeImportSubkey = "\\FNKD";
// The native channel's number, which names its upgrade flag.
constexpr int kNativeImportChannel = 4;
constexpr const char* kStandardFormatName = "Standard FNKD format";

// Adjacent literals join into one string, so each piece but the last has to end with its
// separator; without it the last name of one piece and the first name of the next would merge into
// one column and shift those behind it.
constexpr const char* kMagentoHeading =
    "Order ID,Order date,Order Status,Order Purchased From,Payment method,Shipping method,Sub-total,"
    "SubTotal tax,Total P&P,Discount,Grand total,Order Paid,Order Refunded,Order Due,"
    "Total Qty Items Ordered,Customer Name,Invoice Email,Delivery Customer,Delivery Company,"
    "Delivery Address line 1,Delivery Postcode,Delivery Address line 3,Delivery County,"
    "Shipping State Name,Shipping Country,Delivery Country,Delivery Telephone,Invoice Customer,"
    "Invoice Company,Invoice Address line 1,Invoice Postcode,Invoice Address line 4,Invoice County,"
    "Billing State Name,Billing Country,Invoice Country,Invoice Telephone,Order Item Increment,"
    "Item title,Item Status,SKU,Item Options,Item Original Price,Item price,Item quantity,"
    "Item Qty Invoiced,Shipped Qty,Item Qty Canceled,Item Qty Refunded,Item tax,Item Discount,"
    "Item total";

constexpr const char* kEkmPowershopHeading =
    "NA,Payment method,Order ID,Order date,Total Tax,Total P&P,Discount,Sub-total,Grand total,"
    "Invoice Email,Invoice Fax,Invoice Customer,Invoice Company,Invoice Address line 1,"
    "Invoice Address line 2,Invoice Address line 3,Invoice County,Invoice Country,Invoice Postcode,"
    "Invoice Telephone,Delivery Company,Delivery Fax,Delivery Customer,Delivery Address line 1,"
    "Delivery Address line 2,Delivery Address line 3,Delivery County,Delivery Country,"
    "Delivery Postcode,Shipping method,NA,Feedback left,Notes,NA,Transaction ID,Payment Status,"
    "Item ID,Item title,SKU,Item weight,Item price,NA,Item P&P,Item quantity,NA";

// The named columns; the numbered custom values and extra fields follow them.
constexpr const char* kPinnacleCartHeadingStart =
    "Order date,Order ID,NA,Payment Status,Invoice Customer,Invoice Company,Invoice Address line 1,"
    "Invoice Address line 2,Invoice Address line 3,Invoice County,Invoice Postcode,Invoice Country,"
    "Invoice Telephone,Invoice Email,NA,Delivery Customer,Delivery Company,Delivery Address line 1,"
    "Delivery Address line 2,Delivery Address line 3,Delivery County,Delivery Postcode,"
    "Delivery Country,Shipping method,Notes,Sub-total,Discount,Total Tax,Total P&P,Grand total,"
    "Item ID,SKU,Item title,Item quantity,Item price,Item weight";
// With the 36 names above, these two counts make a heading of 204 columns: 36 + 48 + 120. Changing
// the first count also moves the place of each extra field.
constexpr int kPinnacleCartCustomValues = 48;
constexpr int kPinnacleCartExtraFields = 120;

// The storefront's export is separated by semicolons.
constexpr const char* kStorefrontOnlineHeading =
    "Order date;Order ID;Invoice Email;NA;Custom:Entered val. 1;Custom:Entered val. 2;Invoice Customer;"
    "Invoice Company;NA;Invoice Address line 1;Invoice Address line 2;Invoice Address line 3;NA;NA;NA;"
    "NA;NA;Invoice Postcode;Invoice Address line 4;Invoice County;NA;Invoice Country;Invoice Telephone;"
    "NA;Invoice Fax;Invoice VAT number;Delivery Company;Custom:Entered val. 3;Custom:Entered val. 4;"
    "Delivery Customer;NA;Delivery Address line 1;Delivery Address line 2;Delivery Address line 3;NA;"
    "NA;NA;NA;NA;Delivery Postcode;Delivery Address line 4;Delivery County;NA;Delivery Country;"
    "Delivery Telephone;Delivery Instructions;NA;NA;Sub-total;NA;NA;NA;SubTotal tax;NA;"
    "Shipping method;NA;NA;NA;NA;NA;Total P&P;Grand total;Total P&P tax;NA;Total weight;NA;"
    "Dispatch date;NA;NA;Payment method;NA;NA;Payment date;NA;NA;NA;NA;NA;Delivery Instructions2;NA;"
    "Invoice date;NA;NA;Notes;NA;NA;NA;NA;NA;NA;NA;NA;NA;NA;NA;Item ID;SKU;NA;Item title;"
    "Item quantity;Item price;Item total;VAT rate;NA;NA;NA;Item tax;NA;NA;NA;NA;NA;NA;Item title2;"
    "Item title3";

constexpr const char* kPayPalHeading =
    "Order date,NA,NA,Invoice Customer,Payment method,Payment Status,Currency,Grand total,Fees,NA,"
    "Invoice Email,NA,Order ID,Item title,NA,NA,Transaction ID,Invoice Address line 1,"
    "Invoice Address line 2,Invoice Address line 3,Invoice County,Invoice Postcode,Invoice Country,"
    "Total P&P,Notes,Item ID";

// The named part ends without a comma, so each numbered name brings its own in front: the text
// goes on with "Custom:Entered val. 1" up to 48, then "ExtraField1" up to 120.
CString PinnacleCartHeading() {
    CString heading = kPinnacleCartHeadingStart;
    for (int n = 1; n <= kPinnacleCartCustomValues; ++n)
        heading += "," + AppendNumber("Custom:Entered val. ", n);
    for (int n = 1; n <= kPinnacleCartExtraFields; ++n)
        heading += "," + AppendNumber("ExtraField", n);
    return heading;
}

// The table is built on the first call and kept for the rest of the run, so references into it
// stay valid. Its rows must stand in the order of NativeImportFormatCode, since both the stored
// format code and the chooser's answer are used as an index.
const std::array<ShopFormatPreset, kShopFormatCount>& ShopFormatPresets() {
    static const std::array<ShopFormatPreset, kShopFormatCount> presets = {{
        {"Custom format", CString(), -1, -1, -1},
        {"Magento", kMagentoHeading, 1, 0, 0},
        {"ekmPowershop", kEkmPowershopHeading, 0, 1, 0},
        {"Pinnacle Cart", PinnacleCartHeading(), 4, 1, 1},
        {"Corvex Online/Pelvar", kStorefrontOnlineHeading, 0, 1, 0},
        {"PayPal", kPayPalHeading, 0, 0, 0},
    }};
    return presets;
}

// The default is false, so a store that has never held the flag counts as not upgraded and its
// unnumbered names are still read.
bool IsUpgraded(CRegistryKey& key) {
    return key.ReadBool(RegKeyOrderProcessing, kNativeImportSubkey,
                        AppendNumber("SettingsUpgraded", kNativeImportChannel), false);
}

// The store's writers report nothing: a store that cannot be written would otherwise lose what
// the user confirmed without a word.
void SetUpgradedFlag() {
    CRegistryKey key;
    key.WriteDword(RegKeyOrderProcessing, kNativeImportSubkey,
                   AppendNumber("SettingsUpgraded", kNativeImportChannel), 1);
    // The flag is read back because the write gives no result. The exception ends the caller's
    // RunReported block, which is how Save and UpgradeNativeChannelSettings come to return false.
    if (!IsUpgraded(key))
        throw CException("The native import options could not be stored.");
}

} // namespace

// The number is added only when it is above 0, so passing 0 gives the unnumbered name. Load uses
// this to reach the values from before the upgrade.
CString NativeOptionValueName(const CString& name, bool cubeCart, long settingsNumber) {
    return AppendIndexIfAbove(CNativeImport::OptionName(name, cubeCart), settingsNumber, 0);
}

const ShopFormatPreset& GetShopFormatPreset(long format) {
    const auto& presets = ShopFormatPresets();
    // A stored code from elsewhere may be out of range: it reads as the custom format, which
    // presets nothing.
    if (format < 0 || format >= kShopFormatCount)
        return presets[kFormatCustom];
    // The cast is reached only with a code from 0 to 5, so a negative code cannot turn into a huge
    // index.
    return presets[static_cast<size_t>(format)];
}

CNativeImportOptions::CNativeImportOptions(bool vatApplies, bool cubeCart, long settingsNumber)
    : m_bVatApplies(vatApplies), m_bCubeCart(cubeCart), m_nSettingsNumber(settingsNumber) {}

bool CNativeImportOptions::Load() {
    return RunReported(kNativeImportOptionsTitle, [&] {
        // The step numbers differ between the methods of this file: -1 and -2 here, -3 and -4 in
        // Save, -5 in ApplyChosenFormat, -6 and -7 in the upgrade. A new step needs a number of
        // its own to stay distinguishable.
        SetErrorStep(-1);
        CRegistryKey key;
        // For a type numbered 3 this is 0 while the flag is unset and 3 afterwards. Only this
        // local number changes; m_nSettingsNumber stays 3, so a later WriteValues goes to the
        // numbered names even when the values came from the unnumbered ones.
        const long number = IsUpgraded(key) ? m_nSettingsNumber : 0;
        auto name = [&](const char* value) { return NativeOptionValueName(value, m_bCubeCart, number); };
        auto readFlag = [&](const char* value) {
            return key.ReadBool(RegKeyOrderProcessing, kNativeImportSubkey, name(value), false);
        };
        auto readText = [&](const char* value, const char* def) {
            return key.ReadString(RegKeyOrderProcessing, kNativeImportSubkey, name(value), def);
        };

        SetErrorStep(-2);
        // Values are put straight into the members, so a failure part of the way through leaves
        // some members new and the others as they were. Callers should use the object only when
        // Load returned true.
        m_nDateFormat =
            key.ReadLong(RegKeyOrderProcessing, kNativeImportSubkey, name("NativeImportDateFormat"), 0);
        m_sNewHeading = readText("NativeImportNewHeading", kNativeDefaultNewHeading);
        m_bUseNewHeading = readFlag("NativeImportUseNewHeading");
        m_bDontSplitVat = readFlag("NativeDontSplitVat");
        m_sDontSplitVatLocations = readText("NativeDontSplitVatLocations", kNativeDefaultDontSplitLocations);
        m_sVatCountryCodes = readText("NativeVatCountryCodes", kNativeDefaultVatCountries);
        m_bSplitVat = readFlag("NativeSplitVAT");
        m_bRetailPrices = readFlag("NativeRetailPrices");
        m_bVatExclusive = readFlag("NativeVATExclusive");
        m_nImportFormat =
            key.ReadLong(RegKeyOrderProcessing, kNativeImportSubkey, name("NativeImportFormat"), 0);
        // Shared by every import type, so neither prefixed nor numbered.
        m_bUseDifferentInvoiceNumbers = key.ReadBool(RegKeyOrderProcessing, kNativeImportSubkey,
                                                     "NativeUseDifferentInvoiceNumbers", false);
    });
}

// The names here must match those in Load one for one. An option added to only one of the two
// would be lost at the next save or at the upgrade.
void CNativeImportOptions::WriteValues() const {
    CRegistryKey key;
    auto name = [&](const char* value) {
        return NativeOptionValueName(value, m_bCubeCart, m_nSettingsNumber);
    };
    // Flags are stored as the numbers 1 and 0, which Load takes back through ReadBool.
    auto writeFlag = [&](const char* value, bool flag) {
        key.WriteDword(RegKeyOrderProcessing, kNativeImportSubkey, name(value), flag ? 1 : 0);
    };
    auto writeText = [&](const char* value, const CString& text) {
        key.WriteString(RegKeyOrderProcessing, kNativeImportSubkey, name(value), text);
    };

    key.WriteLong(RegKeyOrderProcessing, kNativeImportSubkey, name("NativeImportDateFormat"), m_nDateFormat);
    writeText("NativeImportNewHeading", m_sNewHeading);
    writeFlag("NativeImportUseNewHeading", m_bUseNewHeading);
    writeFlag("NativeDontSplitVat", m_bDontSplitVat);
    writeText("NativeDontSplitVatLocations", m_sDontSplitVatLocations);
    writeText("NativeVatCountryCodes", m_sVatCountryCodes);
    writeFlag("NativeSplitVAT", m_bSplitVat);
    writeFlag("NativeRetailPrices", m_bRetailPrices);
    writeFlag("NativeVATExclusive", m_bVatExclusive);
    key.WriteLong(RegKeyOrderProcessing, kNativeImportSubkey, name("NativeImportFormat"), m_nImportFormat);
    // Written under its plain name, so saving one import type changes this value for the others
    // too.
    key.WriteDword(RegKeyOrderProcessing, kNativeImportSubkey, "NativeUseDifferentInvoiceNumbers",
                   m_bUseDifferentInvoiceNumbers ? 1 : 0);
}

bool CNativeImportOptions::Save() const {
    return RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-3);
        WriteValues();
        SetErrorStep(-4);
        // The flag goes last: if writing the values throws, it is not touched here. It covers the
        // whole channel, so the other types' old values need to have been carried over by
        // UpgradeNativeChannelSettings before a first Save sets it.
        SetUpgradedFlag();
    });
}

bool IsNativeChannelUpgraded() {
    CRegistryKey key;
    return IsUpgraded(key);
}

// An inactive type is left out, so an upgrade fed from this list does not carry values over for
// it. The cubeCart member follows the order type and decides which prefix the type's names get.
std::vector<NativeChannelType> NativeChannelTypes(const ImportTypeTable& table) {
    std::vector<NativeChannelType> types;
    for (int i = 0; i < table.count; ++i) {
        const CImportTypeRecord& record = table.records[i];
        if (!record.m_bActive)
            continue;
        if (record.m_nOrderType == kTypeNative || record.m_nOrderType == kTypeNativeFtp ||
            record.m_nOrderType == kTypeCubeCart)
            types.push_back({record.m_nOrderType == kTypeCubeCart, record.m_nSettingsNumber});
    }
    return types;
}

bool UpgradeNativeChannelSettings(const std::vector<NativeChannelType>& types) {
    bool loaded = true;
    const bool done = RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-6);
        CRegistryKey key;
        // A flag that is already set leaves both done and loaded true, so the call reports success
        // without writing anything.
        if (IsUpgraded(key))
            return;
        // All are read before any is written: each reads the unnumbered names only while the
        // flag is unset, and a type numbered 0 keeps them as they are.
        std::vector<CNativeImportOptions> carried;
        for (const NativeChannelType& type : types) {
            if (type.settingsNumber <= 0)
                continue;
            // The VAT argument plays no part here, as neither Load nor WriteValues looks at it;
            // the prefix and the number decide which values are carried.
            CNativeImportOptions options(false, type.cubeCart, type.settingsNumber);
            // A type whose values could not be read (reported) keeps the flag unset: setting it
            // would lose them.
            if (!options.Load()) {
                // The return below leaves only the lambda, which RunReported would count as
                // finished normally. This variable carries the failure out to the final result.
                loaded = false;
                return;
            }
            carried.push_back(options);
        }
        SetErrorStep(-7);
        for (const CNativeImportOptions& options : carried)
            options.WriteValues();
        SetUpgradedFlag();
    });
    return done && loaded;
}

// Choice 4, for example, is the preset with code 3, Pinnacle Cart: it sets import format 3, date
// format 4, retail prices and VAT exclusive on, and replaces the heading. Choice 1 is the custom
// format, which switches the own heading on but keeps its text and the other values.
bool CNativeImportOptions::ApplyChosenFormat(int choice) {
    return RunReported(kNativeImportOptionsTitle, [&] {
        SetErrorStep(-5);
        // The chooser has one entry more than there are shop formats, the standard one at 0, so an
        // answer equal to kShopFormatCount is still valid and means the last format.
        if (choice > kShopFormatCount)
            throw CException("The format chooser returned an unknown format.");
        // -1: nothing chosen; 0: the standard layout, which needs no header of its own.
        if (choice <= 0)
            return;
        const ShopFormatPreset& preset = GetShopFormatPreset(choice - 1);
        m_bUseNewHeading = true;
        m_nImportFormat = choice - 1;
        if (!preset.heading.IsEmpty())
            m_sNewHeading = preset.heading;
        // Only -1 means leave alone; 0 is a real date format and is applied.
        if (preset.dateFormat >= 0)
            m_nDateFormat = preset.dateFormat;
        if (preset.retailPrices >= 0)
            m_bRetailPrices = preset.retailPrices == 1;
        if (preset.vatExclusive >= 0)
            m_bVatExclusive = preset.vatExclusive == 1;
    });
}

// The order of the entries is what ApplyChosenFormat counts on: the standard format at 0, then the
// presets in table order, so entry n is preset n - 1.
CStringArray CNativeImportOptions::ChooserEntries() {
    CStringArray entries;
    entries.Add(kStandardFormatName);
    for (const ShopFormatPreset& preset : ShopFormatPresets())
        entries.Add(preset.name);
    return entries;
}

long StorefrontVersionNumber(const CString& version) {
    // The multi-user edition of version 7 sits between 7 and 8.
    if (version == "7 MU")
        return 75;
    // Reading stops at the first character that is no digit, so "7.2" gives 7 and a text without a
    // leading number gives 0. "7 MU" would come out as 7 here, which is why it is tested first.
    return AfxAtol(version);
}
