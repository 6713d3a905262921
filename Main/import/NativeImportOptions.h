#pragma once
// The option values of one native (or CubeCart) import type, the shop formats the format chooser
// offers with their presets, and the storefront's version number. The windows that edit them are
// built on this; the importer reads the same values by the same names.
#include "Platform/Afx/String.h"

#include <vector>

struct ImportTypeTable;

inline constexpr const char* kNativeDefaultNewHeading =
    "Order ID,Sub-total,Total P&P,Payment method,Shipping method,Order date,Delivery Instructions,"
    "Invoice Customer,Invoice Telephone,Invoice Fax,Invoice Email,Invoice Address line 1,"
    "Invoice Address line 2,Invoice Address line 3,Invoice Address line 4,Invoice County,"
    "Invoice Postcode,Invoice Country,Invoice,Invoice Company,Item ID,Item title,SKU,Item quantity,"
    "Item price";
inline constexpr const char* kNativeDefaultDontSplitLocations = "Guernsey,Jersey,Alderney";
inline constexpr const char* kNativeDefaultVatCountries =
    "Belgium,Bulgaria,Czech Republic,Denmark,Germany,Estonia,Ireland,Spain,France,Greece,Italy,Cyprus,"
    "Latvia,Lithuania,Luxembourg,Hungary,Malta,Austria,Poland,Portugal,Romania,Slovenia,Slovak Republic,"
    "Finland,Sweden,United Kingdom,Great Britain,Netherlands";

// A stored country or location list as the VAT decision reads it: upper-cased with a comma on
// each side, so that a name is found with ",NAME,"; an empty one is the fallback.
CString CommaWrappedList(const CString& stored, const char* fallback);

// The stored name of an option value: "CC" (CubeCart) or "NA" in front, the settings number
// behind when it is above 0.
CString NativeOptionValueName(const CString& name, bool cubeCart, long settingsNumber);

// Shop formats, as NativeImportFormat counts them.
enum NativeImportFormatCode : long {
    kFormatCustom = 0,
    kFormatMagento = 1,
    kFormatEkmPowershop = 2,
    kFormatPinnacleCart = 3,
    kFormatStorefrontOnline = 4,
    kFormatPayPal = 5,
    kShopFormatCount = 6,
};

struct ShopFormatPreset {
    const char* name;
    // The header a format's files are read by; empty for the custom format, which keeps its own.
    CString heading;
    // -1: left as it is (the custom format); retailPrices and vatExclusive are 0 or 1 otherwise.
    long dateFormat;
    int retailPrices;
    int vatExclusive;
};
// Index NativeImportFormat (0 "Custom format" to 5 "PayPal"); a code out of range gives the custom
// format.
const ShopFormatPreset& GetShopFormatPreset(long format);

// An import type that reads the native channel's values: native (order types 0 and 6) or
// CubeCart (10, the "CC" names), by its settings number.
struct NativeChannelType {
    bool cubeCart = false;
    long settingsNumber = 0;
};

class CNativeImportOptions {
public:
    // vatApplies: the VAT values belong to this import type; cubeCart selects the "CC" names.
    CNativeImportOptions(bool vatApplies, bool cubeCart, long settingsNumber);

    // Every value, defaults where none is stored; before the numbered names are in use
    // ("SettingsUpgraded4" unset) the unnumbered ones are read.
    bool Load();
    // Every value under the type's own numbered names, then the upgrade flag; false (reported)
    // when the store could not be written.
    bool Save() const;

    // The format chooser's answer: -1 nothing chosen, 0 the standard layout (no change), n above 0
    // the shop format n - 1 with its preset. An answer beyond the list is reported and changes
    // nothing (false).
    bool ApplyChosenFormat(int choice);
    // The chooser's entries: "Standard FNKD format", then the shop formats.
    static CStringArray ChooserEntries();

    long m_nDateFormat = 0;
    CString m_sNewHeading = kNativeDefaultNewHeading;
    bool m_bUseNewHeading = false;
    bool m_bDontSplitVat = false;
    CString m_sDontSplitVatLocations = kNativeDefaultDontSplitLocations;
    CString m_sVatCountryCodes = kNativeDefaultVatCountries;
    bool m_bSplitVat = false;
    bool m_bRetailPrices = false;
    bool m_bVatExclusive = false;
    long m_nImportFormat = 0;
    bool m_bUseDifferentInvoiceNumbers = false;

    bool VatApplies() const { return m_bVatApplies; }
    bool IsCubeCart() const { return m_bCubeCart; }
    long SettingsNumber() const { return m_nSettingsNumber; }

private:
    friend bool UpgradeNativeChannelSettings(const std::vector<NativeChannelType>& types);
    // Every value under the type's own numbered names; the upgrade flag is left alone.
    void WriteValues() const;

    bool m_bVatApplies;
    bool m_bCubeCart;
    long m_nSettingsNumber;
};

// Whether the native channel's numbered names are in use ("SettingsUpgraded4" set).
bool IsNativeChannelUpgraded();
// The active types of the table that read the native channel's values.
std::vector<NativeChannelType> NativeChannelTypes(const ImportTypeTable& table);
// Puts the numbered names into use ("SettingsUpgraded4"). Until then every type reads the
// unnumbered names, so each type's values are first written under its own numbered names: no
// type's options change with the flag. Does nothing once the flag is set; false (reported) when
// the store could not be written.
bool UpgradeNativeChannelSettings(const std::vector<NativeChannelType>& types);

// The storefront's version text as a number: its leading number as atol reads it, "7 MU" 75.
long StorefrontVersionNumber(const CString& version);
