#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/OrderServices.h"

#include <cstdio>
#include <variant>
#include <vector>

namespace {

const ErrorTitle kTitle("Fennick Order Processing Error");

const char* const kDefaultShippingComments[] = {
    "Great communication. A pleasure to do business with.",
    "Good buyer, prompt payment, valued customer, highly recommended.",
    "Thank you for an easy, pleasant transaction. Excellent buyer. A++++++.",
    "Quick response and fast payment. Perfect! THANKS!!",
    "Hope to deal with you again. Thank you.",
};

constexpr long kDefaultFeatures = 7307198;
constexpr long kDefaultFeatures2 = 11;

// One setting of the order window: its value name, where it is held and its default. The same
// table drives loading and saving, so the two cannot drift apart.
struct SettingRow {
    const char* name;
    std::variant<long*, bool*, CString*> target;
    long numberDefault = 0;
    CString textDefault;
    bool saved = true;
};

SettingRow Number(const char* name, long& target, long def, bool saved = true) {
    return {name, &target, def, CString(), saved};
}
SettingRow Flag(const char* name, bool& target, bool def, bool saved = true) {
    return {name, &target, def ? 1 : 0, CString(), saved};
}
SettingRow Text(const char* name, CString& target, const CString& def) {
    return {name, &target, 0, def, true};
}
// A setting of the display or other options page, with the page table's default.
long PageDefault(const char* name) {
    const OptionValueRow* row = FindOptionValueRow(name);
    return row ? row->numberDefault : 0;
}
SettingRow PageNumber(const char* name, long& target) {
    return Number(name, target, PageDefault(name));
}
SettingRow PageFlag(const char* name, bool& target) {
    return Flag(name, target, PageDefault(name) == 1);
}

void ReadRow(CRegistryKey& registry, const CString& subkey, const SettingRow& row) {
    if (auto* number = std::get_if<long*>(&row.target))
        **number = registry.ReadLong(RegKeyOrderProcessing, subkey, row.name, row.numberDefault);
    else if (auto* flag = std::get_if<bool*>(&row.target))
        **flag = registry.ReadBool(RegKeyOrderProcessing, subkey, row.name, row.numberDefault == 1);
    else
        *std::get<CString*>(row.target) =
            registry.ReadString(RegKeyOrderProcessing, subkey, row.name, row.textDefault);
}

void WriteRow(CRegistryKey& registry, const CString& subkey, const SettingRow& row) {
    if (auto* number = std::get_if<long*>(&row.target))
        registry.WriteLong(RegKeyOrderProcessing, subkey, row.name, **number);
    else if (auto* flag = std::get_if<bool*>(&row.target))
        registry.WriteBool(RegKeyOrderProcessing, subkey, row.name, **flag);
    else
        registry.WriteString(RegKeyOrderProcessing, subkey, row.name, *std::get<CString*>(row.target));
}

CString ShippingCommentName(int index) {
    CString name;
    name.Format("ShippingComments%d", index);
    return name;
}

} // namespace

namespace {

// The settings of the product key before the feature markers, in the order they are read.
std::vector<SettingRow> SiteRows(CWendleOrdersDlg& w) {
    return {
        Text("Last Site", g_CurrentSite.strLastSite, "Website1"),
        Text("Remote drive name", w.m_sRemoteDriveName, ""),
        Text("Remote Path", w.m_sRemotePath, ""),
        Text("Last Remote Site", g_CurrentSite.strLastRemoteSite, "Website1"),
        Flag("Use Local Sites", g_CurrentSite.bUseLocalSites, true),
        Number("FeaturesAvailable", w.m_nFeaturesAvailable, kDefaultFeatures),
    };
}

// From "FeaturesAvailable2" to "DisplaySortingCaseInsensitive", in reading order; the shipping
// comments come between the courier and "AutoRefresh" and are read on their own.
std::vector<SettingRow> BeforeCommentRows(CWendleOrdersDlg& w) {
    return {
        Number("FeaturesAvailable2", w.m_nFeaturesAvailable2, kDefaultFeatures2),
        Flag("FeaturesSelect", w.m_bFeaturesSelect, true, false),
        Flag("ShippingRemoteEnabled", w.m_bShippingRemoteEnabled, false),
        Number("ShippingNextRemoteComment", w.m_nShippingNextRemoteComment, 0),
        Flag("ShippingRemoteCommentEnabled", w.m_bShippingRemoteCommentEnabled, false),
        Text("ShippingDefaultCourier", g_sDefaultCourier, ""),
    };
}

std::vector<SettingRow> AfterCommentRows(CWendleOrdersDlg& w) {
    return {
        PageFlag("AutoRefresh", w.m_bAutoRefresh),
        Flag("AutoRefresh2", w.m_bAutoRefresh2, false),
        PageNumber("DisplayDeletedOptions", w.m_nDisplayDeletedOptions),
        PageFlag("DisplayOrderRefunds", w.m_bDisplayOrderRefunds),
        PageFlag("DeleteOrdersStockUpdate", w.m_bDeleteOrdersStockUpdate),
        PageFlag("OtherOptionsUpdateStockOnPaid", w.m_bUpdateStockOnPaid),
        Flag("CentralisedIDs", w.m_bCentralisedIDs, false),
        PageFlag("OtherOptionsStockInBatchesOnReport", w.m_bStockInBatchesOnReport),
        PageFlag("UntickOnSearch", w.m_bUntickOnSearch),
        PageFlag("SetCheckWhenSelect", w.m_bSetCheckWhenSelect),
        PageFlag("DisplayOnlyIncludeSelectedLines", w.m_bDisplayOnlyIncludeSelectedLines),
        PageFlag("DisplayZeroShippedItems", w.m_bDisplayZeroShippedItems),
        Text("SalesGroupingName", w.m_sSalesGroupingName, " Don't group orders"),
        Text("SalesGroupingSQL", w.m_sSalesGroupingSQL, ""),
        Number("BackUpDatabaseOption", w.m_nBackUpDatabaseOption, 0),
        Flag("MoveAllOrdersSelection", w.m_bMoveAllOrdersSelection, false),
        Flag("MoveOverwriteOrders", w.m_bMoveOverwriteOrders, false),
        Text("MoveAllOrdersTo", w.m_sMoveAllOrdersTo, ""),
        Number("IncludeCountryPrintName", g_nIncludeCountryPrintName, 2),
        Number("AddressBlockWidth", g_nAddressBlockWidth, 35),
        Flag("EUFormatForAddresses", g_bEUFormatForAddresses, false),
        Text("DatabaseToRestoreFrom", w.m_sDatabaseToRestoreFrom, ""),
        Number("DateCriteria", w.m_nDateCriteria, 4095),
        Number("MasterDateCriteria", w.m_nMasterDateCriteria, 121288),
        Number("DateFormatToUse", w.m_nDateFormatToUse, 0),
        Flag("ShowGrid", w.m_bShowGrid, true),
        Number("LastPageShown", w.m_nLastPageShown, 0),
        Flag("AutomationIntegration", w.m_bAutomationIntegration, true),
        Text("ExportedCustomersFile", w.m_sExportedCustomersFile, ""),
        Number("ExportCustomerType", w.m_nExportCustomerType, 0),
        Text("ExportCustomerPasswordType", w.m_sExportCustomerPasswordType, ""),
        Number("ExportCustomerPaymentType", w.m_nExportCustomerPaymentType, 0),
        Text("ExportCustomerGroup", w.m_sExportCustomerGroup, ""),
        Number("ExportCustomerOrders", w.m_nExportCustomerOrders, 0),
        Flag("ExportCustomerNoDupes", w.m_bExportCustomerNoDupes, true),
        Flag("ExportCustomerAddMemo", w.m_bExportCustomerAddMemo, false),
        Number("ExportCustomerColour", w.m_nExportCustomerColour, 0),
        Number("UseAdvancedFiltering", w.m_bUseAdvancedFiltering, 0),
        Number("UseStoredFilters", w.m_bUseStoredFilters, 0),
        Number("StoredFilter", w.m_nStoredFilter, -1),
        Number("UseSelectedPaidDate", w.m_bUseSelectedPaidDate, 0),
        Number("UseSelectedShipDate", w.m_bUseSelectedShipDate, 0),
        Number("ShopToFilterOn", w.m_nShopToFilterOn, 0),
    };
}

// After "MsgDelayWait" and "GetSelectedItemsTotal", which are written back at once, not saved.
std::vector<SettingRow> BackupAndReportRows(CWendleOrdersDlg& w) {
    return {
        Text("DBBPath", w.m_sDBBPath, "."),
        Number("DBMainDays", w.m_nDBMainDays, 7),
        Flag("DBMainChanged", w.m_bDBMainChanged, true),
        Number("DBMainMode", w.m_nDBMainMode, 0),
        Flag("DBMainZip", w.m_bDBMainZip, false),
        Text("SettingsFile", w.m_sSettingsFile, g_sProgramFolder + "VQ_FNKDSetings.zvs"),
        Flag("PickingIncludeTime", w.m_bPickingIncludeTime, false),
        Flag("PickingCompact", w.m_bPickingCompact, false),
        Flag("PickingIncludeOrders", w.m_bPickingIncludeOrders, false),
        Flag("SalesIncludeTime", w.m_bSalesIncludeTime, false),
        Flag("ProfitIncludePandP", w.m_bProfitIncludePandP, false),
        Flag("SalesIncludeOrders", w.m_bSalesIncludeOrders, false),
        Flag("ProfitIncludeOrders", w.m_bProfitIncludeOrders, false),
        Flag("SalesIncludeProducts", w.m_bSalesIncludeProducts, true),
        PageFlag("OtherCustomersSameAddress", w.m_bOtherCustomersSameAddress),
        PageFlag("OtherUniqueCustomer", w.m_bOtherUniqueCustomer),
        PageFlag("OtherAutoPurgeOrders", w.m_bOtherAutoPurgeOrders),
        PageNumber("OtherProductHoldsStock", w.m_nOtherProductHoldsStock),
        PageFlag("OtherAutoPurgeProducts", w.m_bOtherAutoPurgeProducts),
        PageFlag("OtherPricesIncludeVAT", w.m_bOtherPricesIncludeVAT),
        PageNumber("DisplayOptionsShowTopOrders", w.m_nShowTopOrders),
        PageFlag("DisplayOptionsShowTopOrdersOn", w.m_bShowTopOrdersOn),
        PageNumber("ItemSelectionColour", g_nItemSelectionColour),
        PageFlag("DisplaySortingCaseInsensitive", g_bSortCaseInsensitive),
    };
}

std::vector<SettingRow> ArchiveRows(CWendleOrdersDlg& w) {
    return {
        Text("AutoArchiveTo", w.m_sAutoArchiveTo, ""),
        Number("AutoArchiveDate", w.m_nAutoArchiveDate, 40),
        Flag("AutoArchiveOn", w.m_bAutoArchiveOn, true),
        Flag("AutoArchiveOverWrite", w.m_bAutoArchiveOverWrite, true),
        Flag("AutoArchiveNoAsk", w.m_bAutoArchiveNoAsk, false),
        Number("AutoArchiveDaysCheck", w.m_nAutoArchiveDaysCheck, 7),
    };
}

// The archive value: the first form, with the site name run on from the product key, gives the
// default of the second, under "\" and the site name.
void ReadArchiveRow(CRegistryKey& registry, const CString& site, SettingRow row) {
    ReadRow(registry, site, row);
    if (auto* number = std::get_if<long*>(&row.target))
        row.numberDefault = **number;
    else if (auto* flag = std::get_if<bool*>(&row.target))
        row.numberDefault = **flag ? 1 : 0;
    else
        row.textDefault = *std::get<CString*>(row.target);
    ReadRow(registry, "\\" + site, row);
}

} // namespace

void CWendleOrdersDlg::LoadSettings(CWendleOrdersDlg* window, long ordersToProcess) {
    if (window)
        g_pOrdersWindow = window;
    m_nOrdersToProcess = ordersToProcess;
    RunReported(kTitle, [&] {
        CRegistryKey registry;
        for (const SettingRow& row : SiteRows(*this))
            ReadRow(registry, "", row);
        // Each marker switches its bit on once, for a saved mask older than the bit.
        if (registry.ReadLong(RegKeyOrderProcessing, "", "FeatureUpgrade1", 0) == 0)
            m_nFeaturesAvailable |= 0x2;
        if (registry.ReadLong(RegKeyOrderProcessing, "", "FeatureUpgrade2", 0) == 0)
            m_nFeaturesAvailable |= 0x20;
        for (const SettingRow& row : BeforeCommentRows(*this))
            ReadRow(registry, "", row);
        for (int i = 0; i < kShippingCommentCount; ++i)
            m_sShippingComments[i] = registry.ReadString(RegKeyOrderProcessing, "", ShippingCommentName(i),
                                                         i < 5 ? kDefaultShippingComments[i] : "");
        for (const SettingRow& row : AfterCommentRows(*this))
            ReadRow(registry, "", row);
        if (m_nShopToFilterOn < 0)
            m_nShopToFilterOn = 0;

        // Both exist after the first load, for the programs that only read them.
        g_nMsgDelayWait = registry.ReadLong(RegKeyOrderProcessing, "", "MsgDelayWait", 10);
        registry.WriteLong(RegKeyOrderProcessing, "", "MsgDelayWait", g_nMsgDelayWait);
        m_bGetSelectedItemsTotal = registry.ReadBool(RegKeyWendleOrders, "", "GetSelectedItemsTotal", true);
        registry.WriteBool(RegKeyWendleOrders, "", "GetSelectedItemsTotal", m_bGetSelectedItemsTotal);

        for (const SettingRow& row : BackupAndReportRows(*this))
            ReadRow(registry, "", row);
        // The site the main program used last, not the task's.
        const CString site = GetCurrentSiteName();
        for (const SettingRow& row : ArchiveRows(*this))
            ReadArchiveRow(registry, site, row);
        ReadRow(registry, "", Number("ViewSortColumn", m_nViewSortColumn, -99));
        m_OrderList.m_nCurrentView = registry.ReadLong(RegKeyOrderProcessing, "", "CurrentView", 0);
        if (m_OrderList.m_nCurrentView < 0)
            m_OrderList.m_nCurrentView = 0;
    });
}

void CWendleOrdersDlg::ReloadOptionPages() {
    RunReported(kTitle, [&] {
        m_PackingListOptions.LoadSettings();
        m_InvoiceOptions.LoadSettings();
        m_PurchaseOrderOptions.LoadSettings();
        m_CompanyDetails.LoadFromDatabase();
        if (auto* documents = RequireOrderService(GetOrderDocumentService(), "User text macros"))
            documents->LoadMacros(*this);
    });
}

void CWendleOrdersDlg::SaveSettings(bool release) {
    RunReported(kTitle, [&] {
        if (!m_bDontSaveSettings) {
            CRegistryKey registry;
            std::vector<SettingRow> rows = SiteRows(*this);
            for (auto* part : {&BeforeCommentRows, &AfterCommentRows, &BackupAndReportRows}) {
                std::vector<SettingRow> more = (*part)(*this);
                rows.insert(rows.end(), more.begin(), more.end());
            }
            rows.push_back(Number("ViewSortColumn", m_nViewSortColumn, -99));
            for (const SettingRow& row : rows)
                if (row.saved)
                    WriteRow(registry, "", row);
            for (int i = 0; i < kShippingCommentCount; ++i)
                registry.WriteString(RegKeyOrderProcessing, "", ShippingCommentName(i),
                                     m_sShippingComments[i]);
            const CString siteKey = "\\" + GetCurrentSiteName();
            for (const SettingRow& row : ArchiveRows(*this))
                WriteRow(registry, siteKey, row);
            for (const char* marker : {"FeatureUpgrade1", "FeatureUpgrade2", "FeatureUpgrade3"})
                registry.WriteLong(RegKeyOrderProcessing, "", marker, 1);
            registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LSize", m_sListFontSize);
            registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LWeight", m_sListFontWeight);
            registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LFont", m_sListFontName);

            SaveViewFiles();
        }
        if (release) {
            auto& fields = m_OrderList.m_arrViewFields;
            for (auto it = fields.rbegin(); it != fields.rend(); ++it)
                delete *it;
            fields.clear();
        }
    });
}

bool CWendleOrdersDlg::DecideExitBackup() {
    if (m_nDBMainMode == 0)
        return true;
    if (m_nDBMainMode != 1)
        return false;
    CRegistryKey registry;
    const CTime now = CTime::GetCurrentTime();
    const CString stored = registry.ReadString(RegKeyOrderProcessing, "", "LastExitCheckDate", "");
    CTime last;
    const bool backUp = !ParseTimeStamp(stored, last) ||
                        now.GetTime() - last.GetTime() >= static_cast<long long>(m_nDBMainDays) * 86400;
    registry.WriteString(RegKeyOrderProcessing, "", "LastExitCheckDate", FormatTimeStamp(now));
    return backUp;
}

void CWendleOrdersDlg::OnBackupDatabase() {
    // The backup dialog belongs to the window; without one there is nothing to back up with.
    g_nBackupDatabaseResult = 0;
}

bool CWendleOrdersDlg::OnClose() {
    bool closes = true;
    RunReported(kTitle, [&] {
        if (DecideExitBackup()) {
            OnBackupDatabase();
            if (g_nBackupDatabaseResult == 2) {
                closes = false;
                return;
            }
        }
        m_bClosing = true;
        SaveSettings(false);
    });
    return closes;
}
