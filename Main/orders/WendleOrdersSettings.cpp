/*
 * Loads and saves the order window's registry settings and runs the backup and closing steps that
 * depend on them. Tables of rows pair a value name with a pointer into the live settings;
 * LoadSettings reads through those pointers, and SaveSettings builds the same tables again to
 * write the values back. The archive values are saved under a subkey for the site, the other rows
 * directly under the order-processing key. On closing, DecideExitBackup says whether to back up,
 * OnBackupDatabase leaves its outcome in g_nBackupDatabaseResult, and a cancelled or failed backup
 * ends OnClose before SaveSettings runs. m_pWindowSide is used just where HasWindowWork() holds.
 */
#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/ScopedValue.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/OrderDatabaseBackup.h"
#include "Common/Sites/Sites.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Platform/Win/MessageBox.h"

#include <cstdio>
#include <variant>
#include <vector>

namespace {

const ErrorTitle kWendleOrdersSettingsTitle("Fennick Order Processing Error");

// LoadSettings picks from this list by index and tests against a literal 5, so an added entry is
// not used until that number grows with the list, and a removed one would let the index run past
// the end.
const char* const kDefaultShippingComments[] = {
    "Great communication. A pleasure to do business with.",
    "Good buyer, prompt payment, valued customer, highly recommended.",
    "Thank you for an easy, pleasant transaction. Excellent buyer. A++++++.",
    "Quick response and fast payment. Perfect! THANKS!!",
    "Hope to deal with you again. Thank you.",
};

// The date filter's caption in the order-list window.
constexpr int kDateCaptionId = 1201;
// In hexadecimal this is 0x6F7FBE, which already has the bits 0x2 and 0x20 that LoadSettings adds
// for the feature markers; a registry without a stored mask therefore ends up with the same value.
constexpr long kDefaultFeatures = 7307198;
constexpr long kDefaultFeatures2 = 11;

// One setting of the order window: its value name, where it is held and its default. The same
// table drives loading and saving, so the two cannot drift apart.
struct SettingRow {
    const char* name;
    // The pointer type held here selects the registry type in ReadRow and WriteRow. The row does
    // not own what it points at, so the settings must outlive the row.
    std::variant<long*, bool*, CString*> target;
    // Serves both number and flag rows; a flag keeps its default here as 1 or 0.
    long numberDefault = 0;
    CString textDefault;
    // False marks a row that is loaded but that SaveSettings leaves out. WriteRow itself does not
    // look at it.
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
    // A name the page table does not list gives 0, which makes a number row default to 0 and a
    // flag row to false.
    const OptionValueRow* row = FindOptionValueRow(name);
    return row ? row->numberDefault : 0;
}
SettingRow PageNumber(const char* name, long& target) {
    return Number(name, target, PageDefault(name));
}
SettingRow PageFlag(const char* name, bool& target) {
    // Just the value 1 counts as on: a table default of 2 would give false.
    return Flag(name, target, PageDefault(name) == 1);
}

// Stores the registry value, or the row's default, straight into the setting. get_if yields a
// pointer to the stored pointer, hence the double dereference. The last branch assumes a CString*,
// so a fourth target type needs its own branch here and in WriteRow, or std::get throws.
void ReadRow(CRegistryKey& registry, const CString& subkey, const SettingRow& row) {
    if (auto* number = std::get_if<long*>(&row.target))
        **number = registry.ReadLong(RegKeyOrderProcessing, subkey, row.name, row.numberDefault);
    else if (auto* flag = std::get_if<bool*>(&row.target))
        **flag = registry.ReadBool(RegKeyOrderProcessing, subkey, row.name, row.numberDefault == 1);
    else
        *std::get<CString*>(row.target) =
            registry.ReadString(RegKeyOrderProcessing, subkey, row.name, row.textDefault);
}

// Writes the current value of the setting, not the default, so the rows must be built on the
// settings object that is to be saved.
void WriteRow(CRegistryKey& registry, const CString& subkey, const SettingRow& row) {
    if (auto* number = std::get_if<long*>(&row.target))
        registry.WriteLong(RegKeyOrderProcessing, subkey, row.name, **number);
    else if (auto* flag = std::get_if<bool*>(&row.target))
        registry.WriteBool(RegKeyOrderProcessing, subkey, row.name, **flag);
    else
        registry.WriteString(RegKeyOrderProcessing, subkey, row.name, *std::get<CString*>(row.target));
}

// The numbering starts at 0, so the first comment is stored as "ShippingComments0". Loading and
// saving both take the name from here.
CString ShippingCommentName(int index) {
    CString name;
    name.Format("ShippingComments%d", index);
    return name;
}

} // namespace

namespace {

// The settings of the product key before the feature markers, in the order they are read.
std::vector<SettingRow> SiteRows(COrderWindowSettings& s) {
    // The rows point into the caller's settings, so reading them changes s at once. SaveSettings
    // finds the two site-name rows again by the address of their target.
    return {
        Text("Last Site", s.Site.strLastSite, "Website1"),
        Text("Remote drive name", s.sRemoteDriveName, ""),
        Text("Remote Path", s.sRemotePath, ""),
        Text("Last Remote Site", s.Site.strLastRemoteSite, "Website1"),
        Flag("Use Local Sites", s.Site.bUseLocalSites, true),
        Number("FeaturesAvailable", s.Features.nFeaturesAvailable, kDefaultFeatures),
    };
}

// From "FeaturesAvailable2" to "DisplaySortingCaseInsensitive", in reading order; the shipping
// comments come between the courier and "AutoRefresh" and are read on their own.
std::vector<SettingRow> BeforeCommentRows(COrderWindowSettings& s) {
    // "FeaturesSelect" is the one row marked as not saved: a stored value is honoured on loading,
    // and SaveSettings never writes it.
    return {
        Number("FeaturesAvailable2", s.Features.nFeaturesAvailable2, kDefaultFeatures2),
        Flag("FeaturesSelect", s.Features.bFeaturesSelect, true, false),
        Flag("ShippingRemoteEnabled", s.Shipping.bShippingRemoteEnabled, false),
        Number("ShippingNextRemoteComment", s.Shipping.nShippingNextRemoteComment, 0),
        Flag("ShippingRemoteCommentEnabled", s.Shipping.bShippingRemoteCommentEnabled, false),
        Text("ShippingDefaultCourier", g_sDefaultCourier, ""),
    };
}

std::vector<SettingRow> AfterCommentRows(COrderWindowSettings& s, COrderListControls& c) {
    // Some rows target globals or the list controls instead of s, so loading them also changes
    // state outside the settings object. The rows using PageFlag and PageNumber take their
    // defaults from the options page table, the others state theirs here.
    return {
        PageFlag("AutoRefresh", s.List.bAutoRefresh),
        Flag("AutoRefresh2", s.List.bAutoRefresh2, false),
        PageNumber("DisplayDeletedOptions", s.List.nDisplayDeletedOptions),
        PageFlag("DisplayOrderRefunds", s.List.bDisplayOrderRefunds),
        PageFlag("DeleteOrdersStockUpdate", s.Other.bDeleteOrdersStockUpdate),
        PageFlag("OtherOptionsUpdateStockOnPaid", s.Other.bUpdateStockOnPaid),
        Flag("CentralisedIDs", s.Other.bCentralisedIDs, false),
        PageFlag("OtherOptionsStockInBatchesOnReport", s.Other.bStockInBatchesOnReport),
        PageFlag("UntickOnSearch", s.List.bUntickOnSearch),
        PageFlag("SetCheckWhenSelect", s.List.bSetCheckWhenSelect),
        PageFlag("DisplayOnlyIncludeSelectedLines", s.Documents.bDisplayOnlyIncludeSelectedLines),
        PageFlag("DisplayZeroShippedItems", s.Documents.bDisplayZeroShippedItems),
        Text("SalesGroupingName", s.Reports.sSalesGroupingName, " Don't group orders"),
        Text("SalesGroupingSQL", s.Reports.sSalesGroupingSQL, ""),
        Number("BackUpDatabaseOption", s.Backup.nBackUpDatabaseOption, 0),
        Flag("MoveAllOrdersSelection", s.Move.bMoveAllOrdersSelection, false),
        Flag("MoveOverwriteOrders", s.Move.bMoveOverwriteOrders, false),
        Text("MoveAllOrdersTo", s.Move.sMoveAllOrdersTo, ""),
        Number("IncludeCountryPrintName", g_nIncludeCountryPrintName, 2),
        Number("AddressBlockWidth", g_nAddressBlockWidth, 35),
        Flag("EUFormatForAddresses", g_bEUFormatForAddresses, false),
        Text("DatabaseToRestoreFrom", s.Backup.sDatabaseToRestoreFrom, ""),
        Number("DateCriteria", s.List.nDateCriteria, 4095),
        Number("MasterDateCriteria", s.List.nMasterDateCriteria, 121288),
        Number("DateFormatToUse", s.List.nDateFormatToUse, 0),
        Flag("ShowGrid", s.List.bShowGrid, true),
        Number("LastPageShown", s.List.nLastPageShown, 0),
        Flag("AutomationIntegration", s.List.bAutomationIntegration, true),
        Text("ExportedCustomersFile", s.CustomerExport.sExportedCustomersFile, ""),
        Number("ExportCustomerType", s.CustomerExport.nExportCustomerType, 0),
        Text("ExportCustomerPasswordType", s.CustomerExport.sExportCustomerPasswordType, ""),
        Number("ExportCustomerPaymentType", s.CustomerExport.nExportCustomerPaymentType, 0),
        Text("ExportCustomerGroup", s.CustomerExport.sExportCustomerGroup, ""),
        Number("ExportCustomerOrders", s.CustomerExport.nExportCustomerOrders, 0),
        Flag("ExportCustomerNoDupes", s.CustomerExport.bExportCustomerNoDupes, true),
        Flag("ExportCustomerAddMemo", s.CustomerExport.bExportCustomerAddMemo, false),
        Number("ExportCustomerColour", s.CustomerExport.nExportCustomerColour, 0),
        Number("UseAdvancedFiltering", c.bUseAdvancedFiltering, 0),
        Number("UseStoredFilters", c.bUseStoredFilters, 0),
        Number("StoredFilter", c.nStoredFilter, -1),
        Number("UseSelectedPaidDate", c.bUseSelectedPaidDate, 0),
        Number("UseSelectedShipDate", c.bUseSelectedShipDate, 0),
        Number("ShopToFilterOn", c.nShopToFilterOn, 0),
    };
}

// The five values of the backup window, written at once when it closes with OK.
std::vector<SettingRow> BackupWindowRows(COrderBackupSettings& b) {
    return {
        Text("DBBPath", b.sDBBPath, "."),
        Number("DBMainDays", b.nDBMainDays, 7),
        Flag("DBMainChanged", b.bDBMainChanged, true),
        Number("DBMainMode", b.nDBMainMode, 0),
        Flag("DBMainZip", b.bDBMainZip, false),
    };
}

// After "MsgDelayWait" and "GetSelectedItemsTotal", which are written back at once, not saved.
std::vector<SettingRow> BackupAndReportRows(COrderWindowSettings& s) {
    // The backup window's rows are reused here, so its five values have the same names and
    // defaults whether the window writes them or a full save does.
    std::vector<SettingRow> rows = BackupWindowRows(s.Backup);
    std::vector<SettingRow> more = {
        Text("SettingsFile", s.Backup.sSettingsFile, g_sProgramFolder + "VQ_FNKDSetings.zvs"),
        Flag("PickingIncludeTime", s.Reports.bPickingIncludeTime, false),
        Flag("PickingCompact", s.Reports.bPickingCompact, false),
        Flag("PickingIncludeOrders", s.Reports.bPickingIncludeOrders, false),
        Flag("SalesIncludeTime", s.Reports.bSalesIncludeTime, false),
        Flag("ProfitIncludePandP", s.Reports.bProfitIncludePandP, false),
        Flag("SalesIncludeOrders", s.Reports.bSalesIncludeOrders, false),
        Flag("ProfitIncludeOrders", s.Reports.bProfitIncludeOrders, false),
        Flag("SalesIncludeProducts", s.Reports.bSalesIncludeProducts, true),
        PageFlag("OtherCustomersSameAddress", s.Other.bOtherCustomersSameAddress),
        PageFlag("OtherUniqueCustomer", s.Other.bOtherUniqueCustomer),
        PageFlag("OtherAutoPurgeOrders", s.Other.bOtherAutoPurgeOrders),
        PageNumber("OtherProductHoldsStock", s.Other.nOtherProductHoldsStock),
        PageFlag("OtherAutoPurgeProducts", s.Other.bOtherAutoPurgeProducts),
        PageFlag("OtherPricesIncludeVAT", s.Documents.bOtherPricesIncludeVAT),
        PageNumber("DisplayOptionsShowTopOrders", s.List.nShowTopOrders),
        PageFlag("DisplayOptionsShowTopOrdersOn", s.List.bShowTopOrdersOn),
        PageNumber("ItemSelectionColour", g_nItemSelectionColour),
        PageFlag("DisplaySortingCaseInsensitive", g_bSortCaseInsensitive),
    };
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Kept apart from the other tables because these values belong to a site: LoadSettings passes them
// to ReadArchiveRow, while both saving methods write them under "\" and the site name.
std::vector<SettingRow> ArchiveRows(COrderBackupSettings& b) {
    return {
        Text("AutoArchiveTo", b.sAutoArchiveTo, ""),
        Number("AutoArchiveDate", b.nAutoArchiveDate, 40),
        Flag("AutoArchiveOn", b.bAutoArchiveOn, true),
        Flag("AutoArchiveOverWrite", b.bAutoArchiveOverWrite, true),
        Flag("AutoArchiveNoAsk", b.bAutoArchiveNoAsk, false),
        Number("AutoArchiveDaysCheck", b.nAutoArchiveDaysCheck, 7),
    };
}

// The archive value: the first form, with the site name run on from the product key, gives the
// default of the second, under "\" and the site name.
void ReadArchiveRow(CRegistryKey& registry, const CString& site, SettingRow row) {
    // The row is a copy, so its default can be replaced before the second read. With a built-in
    // default of 40 days, a first form holding 30 and no second form, the result is 30; a second
    // form holding 14 wins and gives 14.
    ReadRow(registry, site, row);
    if (auto* number = std::get_if<long*>(&row.target))
        row.numberDefault = **number;
    else if (auto* flag = std::get_if<bool*>(&row.target))
        row.numberDefault = **flag ? 1 : 0;
    else
        row.textDefault = *std::get<CString*>(row.target);
    // This read overwrites the same setting. Saving writes this form and leaves the first one as
    // it was, so a saved value takes precedence from then on.
    ReadRow(registry, "\\" + site, row);
}

} // namespace

// Fills the settings in a fixed order: the site values, the caller's site, the feature bits, the
// remaining tables and last the list's sort column and view. Later steps correct what earlier ones
// read, so the order matters.
void CWendleOrdersDlg::LoadSettings(long ordersToProcess, const CurrentSiteSettings* site) {
    m_nOrdersToProcess = ordersToProcess;
    RunReported(kWendleOrdersSettingsTitle, [&] {
        CRegistryKey registry;
        COrderWindowSettings& s = m_Settings;
        for (const SettingRow& row : SiteRows(s))
            ReadRow(registry, "", row);
        // A site passed in replaces the whole stored site choice, so this has to follow the loop
        // above, which would otherwise overwrite it. The remote path and drive name are not part
        // of it and keep their registry values. A null pointer keeps the stored choice.
        if (site)
            s.Site = *site;
        // Each marker switches its bit on once, for a saved mask older than the bit.
        if (registry.ReadLong(RegKeyOrderProcessing, "", "FeatureUpgrade1", 0) == 0)
            s.Features.nFeaturesAvailable |= 0x2;
        // The marker is only tested here; SaveSettings sets it to 1. Until then each load adds the
        // bit again, which changes nothing once it is set. A stored mask of 0x1 with both markers
        // at 0 becomes 0x23.
        if (registry.ReadLong(RegKeyOrderProcessing, "", "FeatureUpgrade2", 0) == 0)
            s.Features.nFeaturesAvailable |= 0x20;
        for (const SettingRow& row : BeforeCommentRows(s))
            ReadRow(registry, "", row);
        // The first five comments fall back to the built-in texts, the later ones to an empty
        // text. The test on i also keeps the index inside the list: i = 4 takes its last entry, i
        // = 5 none.
        for (int i = 0; i < kShippingCommentCount; ++i)
            s.Shipping.sShippingComments[i] = registry.ReadString(
                RegKeyOrderProcessing, "", ShippingCommentName(i), i < 5 ? kDefaultShippingComments[i] : "");
        for (const SettingRow& row : AfterCommentRows(s, m_Controls))
            ReadRow(registry, "", row);
        // A negative stored value is turned into 0, for example -3 into 0, before anything else
        // can use it.
        if (m_Controls.nShopToFilterOn < 0)
            m_Controls.nShopToFilterOn = 0;

        // Both exist after the first load, for the programs that only read them.
        g_nMsgDelayWait = registry.ReadLong(RegKeyOrderProcessing, "", "MsgDelayWait", 10);
        registry.WriteLong(RegKeyOrderProcessing, "", "MsgDelayWait", g_nMsgDelayWait);
        // This value lives under RegKeyWendleOrders, while ReadRow and WriteRow work under
        // RegKeyOrderProcessing, so it cannot simply become a table row.
        s.List.bGetSelectedItemsTotal =
            registry.ReadBool(RegKeyWendleOrders, "", "GetSelectedItemsTotal", true);
        registry.WriteBool(RegKeyWendleOrders, "", "GetSelectedItemsTotal", s.List.bGetSelectedItemsTotal);

        for (const SettingRow& row : BackupAndReportRows(s))
            ReadRow(registry, "", row);
        for (const SettingRow& row : ArchiveRows(s.Backup))
            ReadArchiveRow(registry, SiteName(), row);
        // SaveSettings builds this row by itself as well; a changed name has to be changed in both
        // places, or the saved column is not found again.
        ReadRow(registry, "", Number("ViewSortColumn", m_OrderList.m_nViewSortColumn, -99));
        // Read outside the tables, so the row loop in SaveSettings does not write it back. A
        // negative view becomes 0.
        m_OrderList.m_nCurrentView = registry.ReadLong(RegKeyOrderProcessing, "", "CurrentView", 0);
        if (m_OrderList.m_nCurrentView < 0)
            m_OrderList.m_nCurrentView = 0;
    });
}

// The caption is kept in m_sDateCaption even without a window; the control is updated just when
// there is one.
void CWendleOrdersDlg::UpdateDateCaption() {
    static const char* const kCaptions[] = {
        "Checkout Date:", "Payment Date:", "Dispatch Date:", "Import Date:"};
    const long format = m_Settings.List.nDateFormatToUse;
    // The formats 0 to 3 index the list, so 2 gives "Dispatch Date:". Other stored values, such as
    // -1 or 4, give the plain "Date" instead of reading outside the array. The bound 4 must follow
    // the length of kCaptions.
    m_sDateCaption = format >= 0 && format < 4 ? kCaptions[format] : "Date";
    if (HasWindowWork())
        m_pWindowSide->SetControlText(kDateCaptionId, m_sDateCaption);
}

void CWendleOrdersDlg::ReloadOptionPages() {
    RunReported(kWendleOrdersSettingsTitle, [&] {
        COrderDocumentOptions& documents = m_Settings.Documents;
        for (CReportPageSettings* page :
             {&documents.PackingListOptions, &documents.InvoiceOptions, &documents.PurchaseOrderOptions}) {
            // LoadSettings takes no argument, so the page must carry the current site name before
            // the call.
            page->m_strSiteName = SiteName();
            page->LoadSettings();
        }
        m_CompanyDetails.LoadFromDatabase();
        // The macros are skipped when no document service is returned. Inside this if, documents
        // is the service and hides the options reference of the same name.
        if (auto* documents = RequireOrderService(GetOrderDocumentService(), "User text macros"))
            documents->LoadMacros(*this);
    });
}

// Does two independent things: it writes the settings unless m_bDontSaveSettings is set, and with
// release it frees the view fields, even when nothing was written.
void CWendleOrdersDlg::SaveSettings(bool release) {
    RunReported(kWendleOrdersSettingsTitle, [&] {
        if (!m_bDontSaveSettings) {
            CRegistryKey registry;
            COrderWindowSettings& s = m_Settings;
            // A site the window never reached was no choice of the user's (the default name of a
            // new home, a site gone): the stored names stay, and it gets no settings of its own.
            const bool siteReached = !HasWindowWork() || m_pWindowSide->SiteReached();
            std::vector<SettingRow> rows = SiteRows(s);
            if (!siteReached)
                std::erase_if(rows, [&](const SettingRow& row) {
                    // Compares addresses, not text, so the two site-name rows are found whatever
                    // they contain. For number and flag rows get_if returns null and the row
                    // stays. The remote path and "Use Local Sites" are therefore still saved.
                    const CString* const* text = std::get_if<CString*>(&row.target);
                    return text && (*text == &s.Site.strLastSite || *text == &s.Site.strLastRemoteSite);
                });
            // Just the rows are copied, and their pointers still lead to s, m_Controls and the
            // globals, so the values written below are the live ones.
            for (const std::vector<SettingRow>& more :
                 {BeforeCommentRows(s), AfterCommentRows(s, m_Controls), BackupAndReportRows(s)})
                rows.insert(rows.end(), more.begin(), more.end());
            rows.push_back(Number("ViewSortColumn", m_OrderList.m_nViewSortColumn, -99));
            for (const SettingRow& row : rows)
                if (row.saved)
                    WriteRow(registry, "", row);
            for (int i = 0; i < kShippingCommentCount; ++i)
                registry.WriteString(RegKeyOrderProcessing, "", ShippingCommentName(i),
                                     s.Shipping.sShippingComments[i]);
            const CString siteKey = "\\" + SiteName();
            // The archive values go only under the site's own key, so a site that was never
            // reached does not gain a key from them.
            if (siteReached)
                for (const SettingRow& row : ArchiveRows(s.Backup))
                    WriteRow(registry, siteKey, row);
            // From now on LoadSettings takes the saved feature mask as it is. Without the markers,
            // a bit that had been switched off would come back on the next load.
            for (const char* marker : {"FeatureUpgrade1", "FeatureUpgrade2", "FeatureUpgrade3"})
                registry.WriteLong(RegKeyOrderProcessing, "", marker, 1);
            // The font values sit under the "\OrderViews" subkey, while the row loop above writes
            // with an empty subkey, so they are written one by one.
            registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LSize", s.List.sListFontSize);
            registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LWeight", s.List.sListFontWeight);
            registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LFont", s.List.sListFontName);

            // Comes before the release below, while the list's view fields still exist.
            SaveViewFiles();
        }
        if (release) {
            // The list owns its fields through raw pointers. They are deleted from last to first,
            // and clear() then drops the dangling pointers, so a second call with release finds an
            // empty list and deletes nothing twice.
            auto& fields = m_OrderList.m_arrViewFields;
            for (auto it = fields.rbegin(); it != fields.rend(); ++it)
                delete *it;
            fields.clear();
        }
    });
}

// Takes over the whole backup group in memory but writes just the archive rows, under the current
// site. Changes to the other backup values reach the registry with the next SaveSettings.
void CWendleOrdersDlg::SaveAutoMoveSettings(const COrderBackupSettings& settings) {
    m_Settings.Backup = settings;
    RunReported(kWendleOrdersSettingsTitle, [&] {
        CRegistryKey registry;
        const CString siteKey = "\\" + SiteName();
        for (const SettingRow& row : ArchiveRows(m_Settings.Backup))
            WriteRow(registry, siteKey, row);
        // The stamp is emptied together with the new rows, so no earlier stamp stays beside
        // changed settings.
        registry.WriteString(RegKeyOrderProcessing, siteKey, kAutoMoveCheckStamp, "");
    });
}

// Mode 0 asks for a backup on each close, mode 1 compares the stored stamp with the clock, and
// other modes ask for none. previousCheck is filled in mode 1 only.
bool CWendleOrdersDlg::DecideExitBackup(CString& previousCheck) {
    const COrderBackupSettings& backup = m_Settings.Backup;
    if (backup.nDBMainMode == 0)
        return true;
    if (backup.nDBMainMode != 1)
        return false;
    CRegistryKey registry;
    const CTime now = CTime::GetCurrentTime();
    // Keeps the old stamp before it is overwritten below, so that OnClose can put it back when the
    // backup fails.
    previousCheck = registry.ReadString(RegKeyOrderProcessing, "", "LastExitCheckDate", "");
    CTime last;
    // A stamp that cannot be parsed counts as due. Otherwise the elapsed seconds are compared: 7
    // days are 604800 seconds, and exactly that many is enough. The cast matters because long has
    // 32 bits on Windows and the product would overflow from 24856 days on.
    const bool backUp = !ParseTimeStamp(previousCheck, last) ||
                        now.GetTime() - last.GetTime() >= static_cast<long long>(backup.nDBMainDays) * 86400;
    registry.WriteString(RegKeyOrderProcessing, "", "LastExitCheckDate", FormatTimeStamp(now));
    return backUp;
}

// Reports through g_nBackupDatabaseResult instead of a return value, and OnClose reads it straight
// after the call. Each way out of the work below must therefore leave the right result behind.
void CWendleOrdersDlg::OnBackupDatabase() {
    // Without a window there is no one to ask, and nothing is backed up.
    g_nBackupDatabaseResult = 0;
    COrdersWindowSide* side = HasWindowWork() ? m_pWindowSide : nullptr;
    if (!side)
        return;
    RunReported(kWendleOrdersSettingsTitle, [&] {
        // The window edits a copy, so cancelling leaves the settings and the registry as they
        // were.
        COrderBackupSettings chosen = m_Settings.Backup;
        if (!side->ChooseBackupOptions(chosen)) {
            g_nBackupDatabaseResult = kBackupCancelled;
            return;
        }
        // The rows written next point into m_Settings.Backup, so the choice must be stored there
        // first. It is kept even if the backup then fails.
        m_Settings.Backup = chosen;
        CRegistryKey registry;
        for (const SettingRow& row : BackupWindowRows(m_Settings.Backup))
            WriteRow(registry, "", row);
        // Mode 2 stores the choice without making a copy. It counts as done, so a close goes on,
        // and DecideExitBackup returns false for this mode on later closes.
        if (chosen.nDBMainMode == 2) {
            g_nBackupDatabaseResult = kBackupDone;
            return;
        }
        // "Only when the database has changed": a close whose database is as its last backup left
        // it makes no new copy. The command from the menu always makes one.
        const CString siteKey = "\\" + SiteName();
        const CString fingerprint = OrderDatabaseFingerprint();
        // m_bBackupForClose is set by OnClose around its call. An empty fingerprint does not count
        // as unchanged, so a copy is made in that case. The stored fingerprint is kept per site.
        if (m_bBackupForClose && chosen.bDBMainChanged && !fingerprint.IsEmpty() &&
            fingerprint == registry.ReadString(RegKeyOrderProcessing, siteKey, kBackupFingerprint, "")) {
            const CString line =
                "The order database has not changed since its last backup: no backup was made";
            g_Log.AddLine(line);
            side->SetStatusText(line);
            g_nBackupDatabaseResult = kBackupDone;
            return;
        }
        // Until the backup is whole, whatever stops it leaves the close undone.
        g_nBackupDatabaseResult = kBackupFailed;
        const CString folder = ResolveBackupFolder(chosen.sDBBPath);
        CString made, problem;
        // Success fills the status line from made, while failure falls through to the message
        // built from problem.
        if (MakeOrderDatabaseBackup(FreeBackupName(folder, BackupFileStem(SiteName())), chosen.bDBMainZip,
                                    made, problem)) {
            CString line;
            line.Format("The order database was backed up to %s", made);
            g_Log.AddLine(line);
            side->SetStatusText(line);
            // Taken after the copy, whose connection may have folded the log into the file.
            registry.WriteString(RegKeyOrderProcessing, siteKey, kBackupFingerprint,
                                 OrderDatabaseFingerprint());
            g_nBackupDatabaseResult = kBackupDone;
            return;
        }
        CString text;
        // The result is still kBackupFailed here, which is what keeps the window open on a close.
        // The last part of the text is added just in that case; for the menu command it is empty.
        text.Format("The order database could not be backed up to %s.\n\n%s\n\nThe order database itself is "
                    "unchanged.%s",
                    folder, problem,
                    m_bBackupForClose ? " The window stays open: close it again to try once more, or choose "
                                        "another backup folder."
                                      : "");
        MessageBoxA(nullptr, text, "Fennick Order Processing", MB_OK | MB_ICONEXCLAMATION);
    });
}

// Stores the choice at once, without looking at m_bDontSaveSettings or at whether the site was
// reached. SiteRows also carries the remote drive name and the feature mask, so their current
// values are written too.
void CWendleOrdersDlg::SaveSiteChoice(const CurrentSiteSettings& site, const CString& remotePath) {
    RunReported(kWendleOrdersSettingsTitle, [&] {
        m_Settings.Site = site;
        m_Settings.sRemotePath = remotePath;
        CRegistryKey registry;
        for (const SettingRow& row : SiteRows(m_Settings))
            WriteRow(registry, "", row);
    });
}

// Changes the names in memory only; the registry gets them with a later save. A name is followed
// just where it refers to a site of this installation, because another installation may have a
// site with the same name.
void CWendleOrdersDlg::FollowSiteRename(const CString& oldName, const CString& newName) {
    COrderWindowSettings& s = m_Settings;
    // The remote path can point back at this installation, and then the remote site names are
    // local ones as well.
    const bool remoteSitesAreLocal = IsThisInstallation(s.sRemotePath);
    const bool windowSitesAreLocal = s.Site.bUseLocalSites || remoteSitesAreLocal;
    const auto follow = [&](CString& site, bool local) {
        if (local && site == oldName)
            site = newName;
    };
    // The last local site is always eligible. If "Shop A" becomes "Shop B" while the window uses a
    // remote path elsewhere, strLastSite changes, but strLastRemoteSite and the move and archive
    // targets keep "Shop A".
    follow(s.Site.strLastSite, true);
    follow(s.Site.strLastRemoteSite, remoteSitesAreLocal);
    follow(s.Move.sMoveAllOrdersTo, windowSitesAreLocal);
    follow(s.Backup.sAutoArchiveTo, windowSitesAreLocal);
    COrderDocumentOptions& documents = s.Documents;
    for (CReportPageSettings* page :
         {&documents.PackingListOptions, &documents.InvoiceOptions, &documents.PurchaseOrderOptions})
        follow(page->m_strSiteName, windowSitesAreLocal);
}

// Returns false when the backup was cancelled or failed. The return statements inside the lambda
// leave only the lambda, so closes has to be set before them.
bool CWendleOrdersDlg::OnClose() {
    bool closes = true;
    RunReported(kWendleOrdersSettingsTitle, [&] {
        CString previousCheck;
        // A window that never reached its site has no database to back up.
        const bool siteReached = !HasWindowWork() || m_pWindowSide->SiteReached();
        // The order of the tests matters: DecideExitBackup can rewrite the stored stamp, and it is
        // not called for a site that was never reached.
        if (siteReached && DecideExitBackup(previousCheck)) {
            // The mode as it decided: the backup window may change it.
            const bool checkStamped = m_Settings.Backup.nDBMainMode == 1;
            CScopedValue<bool> forClose(m_bBackupForClose, true);
            OnBackupDatabase();
            if (g_nBackupDatabaseResult == kBackupCancelled) {
                closes = false;
                return;
            }
            // previousCheck is empty unless mode 1 filled it, so without the checkStamped test a
            // failure in mode 0 would replace the stored stamp with an empty text.
            if (g_nBackupDatabaseResult == kBackupFailed) {
                // A backup that was due stays due: the next close tries again.
                if (checkStamped)
                    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "LastExitCheckDate", previousCheck);
                closes = false;
                return;
            }
        }
        COrdersWindowSide* side = HasWindowWork() ? m_pWindowSide : nullptr;
        // The progress window goes on every way out.
        struct CloseSaveScope {
            // Not owned; null when there is no window, and then both calls are skipped.
            COrdersWindowSide* side;
            explicit CloseSaveScope(COrdersWindowSide* s) : side(s) {
                if (side)
                    side->BeginCloseSave();
            }
            ~CloseSaveScope() {
                if (side)
                    side->EndCloseSave();
            }
        } progress(side);
        // Set only after the backup step has let the close go on, so a refused close does not mark
        // the window as closing.
        m_bClosing = true;
        // Runs before SaveSettings, so settings that it updates are still written in this close.
        if (side)
            side->SaveListState();
        // With false the view fields stay alive after the save; they are freed by a call with
        // true.
        SaveSettings(false);
    });
    return closes;
}
