/*
 * Keeps the settings of the order import and its list of import types, and moves both between the
 * object and the registry. Two tables pair registry values with members, so one reader and one
 * writer serve them all. The constructor loads the type list and the shared settings; the options
 * of a single type come through LoadTypeOptions once a type is selected. Added and deleted types
 * change only the list in memory until SaveImportTypes writes it, together with the shared
 * settings and the type options.
 */
#include "Main/import/ImportOrdersDlg.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Exceptions.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace {

constexpr const char* kImportOrdersTitle = "Import Orders Dialog Error";
constexpr const char* kImportOrdersFnkd = "\\FNKD";
constexpr const char* kPoundSign = "\xC2\xA3";
constexpr int kDefaultTypeCount = 13;

using Member = std::variant<bool CImportOrdersDlg::*, long CImportOrdersDlg::*, double CImportOrdersDlg::*,
                            CString CImportOrdersDlg::*>;

// One stored value of the controller: where it lives, which member holds it and its default
// (the member's type picks which of the defaults counts).
struct StoredValue {
    const char* subkey;
    const char* name;
    Member member;
    // The tables fill these by position, so a later default needs the earlier ones as
    // placeholders: the VAT percentage passes false, 0, 20.0, and only the 20.0 counts.
    bool defaultBool = false;
    long defaultLong = 0;
    double defaultDouble = 0.0;
    const char* defaultText = "";
};

using D = CImportOrdersDlg;

// Read by the constructor, in this order, and written back by the window's save.
const StoredValue kSharedSettings[] = {
    {"\\LastOrderLineDetails", "LastInvoiceNumberUsed", &D::m_sNextInvoiceNumber, false, 0, 0.0, "00000001"},
    {kImportOrdersFnkd, "Use Invoice Number", &D::m_bUseInvoiceNumber},
    {kImportOrdersFnkd, "InvoiceSeqInc", &D::m_nInvoiceIncrement, false, 1},
    {kImportOrdersFnkd, "Verbose Logging", &D::m_bVerboseLogging},
    {kImportOrdersFnkd, "OrderSeparateSettings", &D::m_bSeparateSettings},
    {kImportOrdersFnkd, "OrderProcessingSelect", &D::m_bProcessSelect},
    {kImportOrdersFnkd, "OrderProcessingShip", &D::m_bProcessShip},
    {kImportOrdersFnkd, "OrderProcessingUnShip", &D::m_bProcessUnship},
    {kImportOrdersFnkd, "OrderProcessingPaid", &D::m_bProcessPaid},
    {kImportOrdersFnkd, "OrderProcessingInvoice", &D::m_bProcessInvoice},
    {kImportOrdersFnkd, "OrderProcessingPackingList", &D::m_bProcessPackingList},
    {kImportOrdersFnkd, "OrderProcessingPickingList", &D::m_bProcessPickingList},
    {kImportOrdersFnkd, "OrderProcessingFormatAddress", &D::m_bProcessFormatAddress},
    {kImportOrdersFnkd, "OrderProcessingUnpaidColour", &D::m_nProcessColour, false, -1},
    {kImportOrdersFnkd, "ImportProductDetails", &D::m_bImportProductDetails, true},
    {kImportOrdersFnkd, "ImportProductOverwriteProduct", &D::m_bOverwriteProducts},
    {kImportOrdersFnkd, "ImportProductUpdateStock", &D::m_bUpdateStockFromProducts},
    {kImportOrdersFnkd, "ImportProductSection", &D::m_sProductSection, false, 0, 0.0, "Products"},
    {kImportOrdersFnkd, "ProductSKUAuto", &D::m_bAutoProductCode},
    {kImportOrdersFnkd, "ProductSKUValue", &D::m_sNextProductCode, false, 0, 0.0, "SKU00001"},
};

// Kept under the plain name and under the name followed by a type's settings number.
const StoredValue kTypeOptions[] = {
    {kImportOrdersFnkd, "Backup On", &D::m_bBackupOn},
    {kImportOrdersFnkd, "Confirm each order", &D::m_bConfirmEachOrder, true},
    {kImportOrdersFnkd, "Overwrite existing orders", &D::m_bOverwriteExisting},
    {kImportOrdersFnkd, "Update Orders", &D::m_bUpdateOrders},
    {kImportOrdersFnkd, "Backup Dir", &D::m_sBackupDir, false, 0, 0.0, "."},
    {kImportOrdersFnkd, "Adjust for VAT", &D::m_bAdjustForVat},
    {kImportOrdersFnkd, "Adjust Ship VAT", &D::m_bAdjustShipVat, true},
    {kImportOrdersFnkd, "Use Product VAT", &D::m_bUseProductVat},
    {kImportOrdersFnkd, "VAT percentage", &D::m_dVatPercentage, false, 0, 20.0},
    {kImportOrdersFnkd, "DefaultImportCurrency", &D::m_sDefaultImportCurrency, false, 0, 0.0, kPoundSign},
    {"\\OrderImport", "TaxModel", &D::m_nStoredTaxModel},
};

// Reads name into the member, with the member's current value as the default when keepCurrent.
void ReadValue(CImportOrdersDlg& dlg, const StoredValue& value, const CString& name, bool keepCurrent) {
    CRegistryKey key;
    std::visit(
        [&](auto member) {
            auto& field = dlg.*member;
            using T = std::remove_reference_t<decltype(field)>;
            // if constexpr compiles just the branch that fits the member's type; with a plain if,
            // assigning a string to a bool member would have to compile too.
            if constexpr (std::is_same_v<T, bool>)
                field = key.ReadBool(RegKeyOrderProcessing, value.subkey, name,
                                     keepCurrent ? field : value.defaultBool);
            else if constexpr (std::is_same_v<T, long>)
                field = key.ReadLong(RegKeyOrderProcessing, value.subkey, name,
                                     keepCurrent ? field : value.defaultLong);
            else if constexpr (std::is_same_v<T, double>)
                field = key.ReadDouble(RegKeyOrderProcessing, value.subkey, name,
                                       keepCurrent ? field : value.defaultDouble);
            else
                field = key.ReadString(RegKeyOrderProcessing, value.subkey, name,
                                       keepCurrent ? field : CString(value.defaultText));
        },
        value.member);
}

void WriteValue(const CImportOrdersDlg& dlg, const StoredValue& value, const CString& name) {
    CRegistryKey key;
    std::visit(
        [&](auto member) {
            // dlg is const here, so the deduced type carries const as well as the reference. Both
            // must be removed, or no is_same_v test would match.
            const auto& field = dlg.*member;
            using T = std::remove_cvref_t<decltype(field)>;
            if constexpr (std::is_same_v<T, bool>)
                key.WriteBool(RegKeyOrderProcessing, value.subkey, name, field);
            else if constexpr (std::is_same_v<T, long>)
                key.WriteLong(RegKeyOrderProcessing, value.subkey, name, field);
            else if constexpr (std::is_same_v<T, double>)
                key.WriteDouble(RegKeyOrderProcessing, value.subkey, name, field);
            else
                key.WriteString(RegKeyOrderProcessing, value.subkey, name, field);
        },
        value.member);
}

// n is the slot in the stored list, counted from 0, and not the m_nSettingsNumber of the record
// kept there: slot 2 is ImportSettings2 even if its record has settings number 7.
CString SettingsValueName(int n) {
    CString name;
    name.Format("ImportSettings%d", n);
    return name;
}

} // namespace

CImportOrdersDlg::CImportOrdersDlg(bool updateStockWhenPaid, CWendleOrdersDlg* ordersWindow,
                                   const CString& site, bool productImportAllowed, bool centralisedIds,
                                   const CString& programFolder)
    : m_sSite(site), m_bProductImportAllowed(productImportAllowed), m_pOrdersWindow(ordersWindow),
      m_bUpdateStockWhenPaid(updateStockWhenPaid), m_bCentralisedIds(centralisedIds),
      m_sProgramFolder(programFolder) {
    m_bCentralisedIdsFlag = centralisedIds;
    RunReported(kImportOrdersTitle, [&] {
        SetErrorStep(-1);
        LoadImportTypes();
        LoadSettings();
    });
}

void CImportOrdersDlg::LoadImportTypes() {
    CRegistryKey key;
    // An empty slot 0 counts as no stored list, and the default types are set up instead.
    // SaveImportTypes leaves that state behind when it has no record to keep.
    if (key.ReadString(RegKeyOrderProcessing, kImportOrdersFnkd, SettingsValueName(0), CString()).IsEmpty()) {
        LoadDefaultImportTypes();
        return;
    }
    CString taken;
    for (int n = 0; n < kMaxImportTypes; ++n) {
        CString stored =
            key.ReadString(RegKeyOrderProcessing, kImportOrdersFnkd, SettingsValueName(n), CString());
        if (stored.IsEmpty())
            break;
        CImportTypeRecord record = ParseImportTypeRecord(stored);
        // Gives each record a settings number of its own, since that number names its options in
        // the registry. The # on both sides keeps 1 from matching inside 11. Stored numbers 0, 0,
        // 1 become 0, 1, 2: the second record moves to 1, which pushes the third to 2.
        CString marker;
        for (;;) {
            marker.Format("#%ld#", record.m_nSettingsNumber);
            if (taken.Find(marker) < 0)
                break;
            ++record.m_nSettingsNumber;
        }
        taken += marker;
        m_Types.records[m_Types.count++] = record;
    }
}

void CImportOrdersDlg::LoadDefaultImportTypes() {
    for (int i = 0; i < kDefaultTypeCount; ++i) {
        CImportTypeRecord& record = m_Types.records[i];
        record = CImportTypeRecord();
        record.m_nOrderType = i + 1;
        record.m_sName = GetOrderTypeName(i + 1);
        record.m_tLastImport = DefaultLastImportTime();
        // An inactive record keeps its place in the list, but FindImportType does not find it and
        // SaveImportTypes does not store it.
        record.m_bActive = record.m_nOrderType != kOrderTypeEDirectory;
        record.m_nSettingsNumber = i;
    }
    m_Types.count = kDefaultTypeCount;
}

void CImportOrdersDlg::LoadSettings() {
    for (const StoredValue& value : kSharedSettings)
        ReadValue(*this, value, value.name, false);
}

void CImportOrdersDlg::SaveSettings() {
    for (const StoredValue& value : kSharedSettings) {
        // With central numbers the order database keeps them, not the settings.
        const CString name = value.name;
        if (m_bCentralisedIds && (name == "LastInvoiceNumberUsed" || name == "ProductSKUValue"))
            continue;
        WriteValue(*this, value, name);
    }
}

// Gives -1 when the types share one set of options, -2 when separate sets are on but no valid type
// is selected, and otherwise the type's own number. Loading and saving the options do nothing at
// -2 and use the plain names at -1.
long CImportOrdersDlg::GetSettingsNumber() const {
    if (!m_bSeparateSettings)
        return -1;
    if (m_nSelectedType < 0 || m_nSelectedType >= m_Types.count)
        return -2;
    return m_Types.records[m_nSelectedType].m_nSettingsNumber;
}

void CImportOrdersDlg::LoadTypeOptions() {
    RunReported(kImportOrdersTitle, [&] {
        SetErrorStep(-1);
        long n;
        // An unattended run without a window takes the selected type's number even when
        // m_bSeparateSettings is off.
        if (m_bUnattended && !m_bWindowInitialised)
            n = m_nSelectedType >= 0 && m_nSelectedType < m_Types.count
                    ? m_Types.records[m_nSelectedType].m_nSettingsNumber
                    : -2;
        else
            n = GetSettingsNumber();
        if (n <= -2)
            return;
        for (const StoredValue& value : kTypeOptions) {
            // First the plain value or the built-in default, then the type's own value with that
            // result as its fallback. For settings number 3, a VAT percentage stored plainly as
            // 17.5 stays 17.5 when 3 has none, and becomes 5 when 5 is stored for 3. In the
            // reverse order the plain value would win.
            ReadValue(*this, value, value.name, false);
            ReadValue(*this, value, AppendIndexIfAbove(value.name, n, -1), true);
        }
        if (m_bWindowInitialised)
            m_nTaxModelSelection = m_nStoredTaxModel;
    });
}

void CImportOrdersDlg::SaveTypeOptions() {
    RunReported(kImportOrdersTitle, [&] {
        SetErrorStep(-1);
        long n = GetSettingsNumber();
        if (n <= -2)
            return;
        for (const StoredValue& value : kTypeOptions)
            WriteValue(*this, value, AppendIndexIfAbove(value.name, n, -1));
        // Unlike the other options the currency is also stored under the plain name, so a type
        // that has none of its own falls back on the one saved last.
        CRegistryKey().WriteString(RegKeyOrderProcessing, kImportOrdersFnkd, "DefaultImportCurrency",
                                   m_sDefaultImportCurrency);
    });
}

bool CImportOrdersDlg::SaveImportTypes() {
    bool written = true;
    bool ran = RunReported(kImportOrdersTitle, [&] {
        SetErrorStep(-1);
        CRegistryKey key;
        int n = 0;
        for (int i = 0; i < m_Types.count; ++i) {
            const CImportTypeRecord& record = m_Types.records[i];
            // Kept records close up, as n moves on only after a stored one. With A active, B
            // inactive and C active, slot 1 is emptied for B and then takes C, and slot 2 is
            // emptied below. A gap would hide C at the next load.
            if (record.m_bActive && record.m_nOrderType != kOrderTypeEDirectory) {
                written &= key.WriteString(RegKeyOrderProcessing, kImportOrdersFnkd, SettingsValueName(n),
                                           FormatImportTypeRecord(record));
                ++n;
            } else {
                written &= key.WriteString(RegKeyOrderProcessing, kImportOrdersFnkd, SettingsValueName(n),
                                           CString());
            }
        }
        // Emptied, not deleted: the reader stops at the first empty value.
        for (; n < m_Types.count; ++n)
            written &=
                key.WriteString(RegKeyOrderProcessing, kImportOrdersFnkd, SettingsValueName(n), CString());
        SetErrorStep(-2);
        SaveSettings();
        SaveTypeOptions();
        // Raised only now, after the settings and options were saved, so that a type record that
        // could not be written does not hold those back.
        if (!written) {
            SetErrorStep(-3);
            throw CException("The import types could not be stored.");
        }
    });
    return ran && written;
}

// Inactive records count too, so a new type does not get the number, and with it the stored
// options, of one deleted since the load. Numbers 0, 3, 1 give 4; an empty list gives 1.
long CImportOrdersDlg::NextSettingsNumber() const {
    long largest = 0;
    for (int i = 0; i < m_Types.count; ++i)
        largest = std::max(largest, m_Types.records[i].m_nSettingsNumber);
    return largest + 1;
}

// Returns the index of the new record, or -1 with nothing changed when the list is full.
int CImportOrdersDlg::AddImportType(int orderType, const CString& name, const CString& file,
                                    bool promptForFile) {
    if (m_Types.count >= kMaxImportTypes)
        return -1;
    CImportTypeRecord record;
    record.m_tLastImport = DefaultLastImportTime();
    record.m_nOrderType = orderType;
    record.m_sName = name;
    record.m_sFile = file;
    record.m_bPromptForFile = promptForFile;
    record.m_bActive = orderType != kOrderTypeEDirectory;
    record.m_nSettingsNumber = NextSettingsNumber();
    m_Types.records[m_Types.count] = record;
    return m_Types.count++;
}

// Only marks the record, so the indexes of the others, and with them m_nSelectedType, stay valid.
// The next SaveImportTypes leaves it out. An index out of range is ignored.
void CImportOrdersDlg::DeleteImportType(int index) {
    if (index >= 0 && index < m_Types.count)
        m_Types.records[index].m_bActive = false;
}

// The key is the text ImportTypeKey builds, as in DownloadRemoteFiles. Inactive records are
// skipped, and of equal keys the first one wins.
int CImportOrdersDlg::FindImportType(const CString& key) const {
    for (int i = 0; i < m_Types.count; ++i)
        if (m_Types.records[i].m_bActive && ImportTypeKey(m_Types.records[i]) == key)
            return i;
    return -1;
}

// For a run without a window this must come before LoadTypeOptions, which tests m_bUnattended, and
// before DownloadRemoteFiles, which uses typeKey when it has no list row. It does not select the
// type itself.
void CImportOrdersDlg::SetUnattended(const CSiteSession& site, const CString& typeKey, bool processOrders) {
    m_bUnattended = true;
    m_UnattendedSite = site;
    m_sUnattendedTypeName = typeKey;
    m_bProcessOrders = processOrders;
}

// Adds to both running lists and returns the order ids gathered so far, not just those passed in.
CString CImportOrdersDlg::AppendImportedOrders(const CString& orderIds, const CString& stockProductIds) {
    AddToCommaList(m_sImportedOrderIds, orderIds);
    AddToCommaList(m_sStockUpdatedProductIds, stockProductIds);
    return m_sImportedOrderIds;
}
