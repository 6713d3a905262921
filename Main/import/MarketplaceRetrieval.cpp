/*
 * Fetches marketplace orders for the import dialog and returns the path of a file to import, or an
 * empty string when there is nothing to import now. The eBay path does its work within the call:
 * settings, fetch, file, path. The Amazon path spans two calls: one starts a retrieval and returns
 * empty, and a later one finds the waiting report and returns its path. Site and type key tie a
 * waiting report to the type it was requested for, so both must be the same in the two calls.
 * Outcomes are told through log lines.
 */
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/AmazonDownload.h"
#include "Main/import/AmazonSCSettingsRecord.h"
#include "Main/import/EbaySettingsRecord.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/KeptFile.h"
#include "Main/import/MarketplaceClients.h"
#include "Platform/Afx/CRuntime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kMarketplaceRetrievalTitle = "Import Orders Dialog Error";
constexpr int kOrderTypeAmazonSC = 3;

// Reads the registry on each call, so a changed host takes effect at the next retrieval.
CString Setting(const char* name, const char* byDefault) {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, name, byDefault);
}

// The host and marketplace id belong together and must come from the same row. The array is sized
// by AmazonMarketplaceSites, and its rows must keep that table's order, since the row found there
// is used as the index here.
struct Marketplace {
    const char* hostSetting;
    const char* defaultHost;
    const char* marketplaceId;
};

// By the row of AmazonMarketplaceSites; the European rows share one endpoint.
const Marketplace kMarketplaces[AmazonMarketplaceSites.size()] = {
    {"AmazonHostUnitedKingdom", "mws.amazonservices.co.uk", "A1F83G8C2ARO7P"},
    {"AmazonHostEurope", "mws-eu.amazonservices.com", "A1PA6795UKMFR9"},
    {"AmazonHostEurope", "mws-eu.amazonservices.com", "APJ6JRA9NG5V4"},
    {"AmazonHostEurope", "mws-eu.amazonservices.com", "A1RKKUPIHCS9HS"},
    {"AmazonHostEurope", "mws-eu.amazonservices.com", "A13V1IB3VIYZZH"},
    {"AmazonHostCanada", "mws.amazonservices.ca", "A2EUQ1WTGCTBG2"},
    {"AmazonHostUnitedStates", "mws.amazonservices.com", "ATVPDKIKX0DER"},
};

// A text that names no marketplace takes the first row.
int MarketplaceRow(const CString& site) {
    // A negative search result is raised to 0, so an unrecognised site text uses the United
    // Kingdom host and its marketplace id.
    return std::max(FindAmazonMarketplaceSite(site), 0);
}

// A report whose site was not recorded is not imported into whichever site asks next: it is kept
// under a dated name for someone to look at.
void KeepUnknownReport(const CString& path) {
    // An empty name means that the move failed; the log line then gives the original path, so that
    // the report can still be found.
    const CString kept = KeepFileUnderDatedName(path, "-%Y%m%d-%H%M%S");
    CString line;
    if (!kept.IsEmpty())
        line.Format("AmazonSC: An orders report of an unknown site was kept as %s", kept.GetString());
    else
        line.Format("AmazonSC: An orders report of an unknown site could not be moved from %s",
                    path.GetString());
    g_Log.AddLine(line);
}

} // namespace

// Fetches the orders of the last fields.nDays days and writes them to a file. The record is the
// stored text of the type's eBay settings.
CString CImportOrdersDlg::RetrieveEbayOrders(const CString& record) {
    CString result;
    // The returns inside leave just the lambda. The result is declared outside and set at the very
    // end, so an early exit gives the caller an empty path.
    RunReported(kMarketplaceRetrievalTitle, [&] {
        // Tested first so that a missing client is reported before settings are read or keys are
        // complained about.
        if (!IsEbayOrdersClientInstalled()) {
            g_Log.AddLine("Ebay: The eBay Trading API client is not available. Run Failed.");
            return;
        }
        g_Log.AddLine("Ebay: Retrieving Ebay connection details");
        const EbaySettingsRecord fields = ParseEbaySettingsRecord(record);
        // The sandbox flag selects the key set and the host together, because keys of one service
        // do not work with the other.
        const bool live = !fields.bSandbox;
        EbayKeySet keys = ReadEbayKeySet(live);
        // The fetch needs these three ids. The key set's ruName is not tested, since only the
        // account link uses it.
        if (keys.applicationId.IsEmpty() || keys.developerId.IsEmpty() || keys.certificateId.IsEmpty()) {
            g_Log.AddLine(live ? "Ebay: The developer keys of the live eBay service are not set. Run Failed."
                               : "Ebay: The developer keys of the eBay sandbox are not set. Run Failed.");
            return;
        }
        EbayApiSettings settings;
        settings.applicationId = keys.applicationId;
        settings.developerId = keys.developerId;
        settings.certificateId = keys.certificateId;
        settings.token = fields.sToken;
        settings.siteId = fields.nSiteId;
        CTime end = CTime::GetCurrentTime();
        // Both ends come from one reading of the clock, so the window has exactly the configured
        // length: 7 days make the start 604800 seconds before the end.
        CTime start = end - CTimeSpan(fields.nDays, 0, 0, 0);
        settings.startTime = start.GetTime();
        settings.endTime = end.GetTime();
        settings.compatibilityLevel = "849";
        settings.errorLanguage = "en_US";
        settings.live = live;
        settings.host = keys.host;

        CString line;
        line.Format("Ebay: Retieving orders between %s and %s", start.Format("%A, %d %B, %Y").GetString(),
                    end.Format("%A, %d %B, %Y").GetString());
        g_Log.AddLine(line);

        std::unique_ptr<CEbayOrdersClient> client = MakeEbayOrdersClient(settings, m_bVerboseLogging);
        // Still needed after the check at the top: the maker may have been uninstalled in between,
        // or may itself have returned null.
        if (!client) {
            g_Log.AddLine("Ebay: The eBay Trading API client is not available. Run Failed.");
            return;
        }
        // Any code other than 0 ends the run before a file is written, so no path reaches the
        // caller.
        if (int code = client->GetOrders(fields.bLogTraffic)) {
            line.Format("Ebay: There is a problem retrieving orders (%ld). Run Failed.",
                        static_cast<long>(code));
            g_Log.AddLine(line);
            return;
        }
        // The orders that came whole are imported; the run still fails, so that it is seen, and a
        // later retrieval fetches the others again.
        if (const long cutShort = client->OrdersCutShort()) {
            // One order reads "1 order was cut short", three read "3 orders were cut short". There
            // is no return after this line, so the file is still written and returned.
            line.Format("Ebay: %ld order%s cut short in eBay's reply and left out. Run Failed.", cutShort,
                        cutShort == 1 ? " was" : "s were");
            g_Log.AddLine(line);
        }
        // The name is fixed, so successive retrievals share one path in the program folder.
        CString path = GetProgramPath("EbayOrders.csv");
        if (int code = client->WriteOrdersCsv(path)) {
            line.Format("Ebay: Error retieving orders - error %ld. Run Failed.", static_cast<long>(code));
            g_Log.AddLine(line);
            return;
        }
        // The orders are in the file; without the seller line they are still imported.
        if (int code = client->WriteSellerIdLine(path)) {
            line.Format("Ebay: Error setting Seller ID (%ld)", static_cast<long>(code));
            g_Log.AddLine(line);
        }
        // Reached after a successful write, even when orders were cut short or the seller line
        // failed.
        result = path;
    });
    return result;
}

// Returns a path just when a report for this site and type is already waiting; otherwise it tries
// to start a retrieval and returns empty without waiting for it. The waiting report has to be
// looked at before anything is started.
CString CImportOrdersDlg::RetrieveAmazonSCOrders(const CString& record, long settingsNumber,
                                                 const CString& name, int listRow) {
    CString result;
    RunReported(kMarketplaceRetrievalTitle, [&] {
        const AmazonSCSettingsRecord fields = ParseAmazonSCSettingsRecord(record);
        // One row supplies both the host and the marketplace id below, which keeps the pair
        // consistent.
        int row = MarketplaceRow(fields.sMarketplaceSite);
        AmazonMWSSettings settings;
        settings.host = Setting(kMarketplaces[row].hostSetting, kMarketplaces[row].defaultHost);
        settings.sellerId = fields.sSellerId;
        settings.accessKeyId = fields.sAccessKeyId;
        settings.secretKey = fields.sSecretKey;
        settings.marketplaceIds.push_back(kMarketplaces[row].marketplaceId);
        settings.requestFlag = true;
        settings.daysBack = fields.nDaysBack;
        // Nobody waits to import the report by hand here: it is always imported as it comes.
        settings.importAtOnce = true;
        settings.settingsNumber = settingsNumber;
        settings.typeName = name;
        settings.listRow = listRow;

        // A temporary record that exists to build the key. ImportTypeKey reads the name and the
        // order type, so the other members can keep their defaults.
        CImportTypeRecord type;
        type.m_nOrderType = kOrderTypeAmazonSC;
        type.m_sName = name;
        CString typeKey = ImportTypeKey(type);
        CString line;

        WaitingAmazonReport waiting;
        if (FindWaitingAmazonReport(waiting)) {
            // The type key alone is not enough, because two sites may have types with the same
            // name and order type.
            if (waiting.site == m_sSite && waiting.typeKey == typeKey) {
                line.Format("AmazonSC: You can now import order information (from orders file %s)",
                            waiting.path.GetString());
                g_Log.AddLine(line);
                // Its import follows at once; the scheduler has no report left to wait for.
                ClearAmazonReportPending();
                result = waiting.path;
                return;
            }
            if (waiting.site.IsEmpty()) {
                // There is no return here: once the unknown report has been dealt with, control
                // goes on to the checks below and a new retrieval can start in the same call.
                KeepUnknownReport(waiting.path);
            } else {
                // A new retrieval would overwrite it; the scheduler imports it into its own site.
                line.Format(
                    "AmazonSC: The order information in %s was retrieved for %s in site %s and waits to be "
                    "imported there. Run Failed.",
                    waiting.path.GetString(), waiting.typeKey.GetString(), waiting.site.GetString());
                g_Log.AddLine(line);
                return;
            }
        }
        // Comes after the waiting report, so a finished report for this type is handed out even if
        // another retrieval is running.
        if (IsAmazonRetrievalBusy()) {
            g_Log.AddLine("AmazonSC: Orders are already being retrieved. Please wait for this to complete");
            return;
        }
        if (!IsAmazonReportsClientInstalled()) {
            g_Log.AddLine("AmazonSC: The Amazon MWS Reports client is not available. Run Failed.");
            return;
        }
        g_Log.AddLine("AmazonSC: Retrieving Amazon order information...");
        // The start reports the busy and no-client cases again, because either state can change
        // after the checks above. Site and type key are passed along so that the report can later
        // be matched to its type.
        switch (StartAmazonRetrieval(settings, m_bVerboseLogging, m_sSite, typeKey)) {
        // Nothing is returned yet: the result stays empty, and a later call picks the report up
        // through FindWaitingAmazonReport.
        case AmazonRetrievalStart::Started:
            break;
        case AmazonRetrievalStart::AlreadyRunning:
            g_Log.AddLine("AmazonSC: Orders are already being retrieved. Please wait for this to complete");
            break;
        case AmazonRetrievalStart::NoClient:
            g_Log.AddLine("AmazonSC: The Amazon MWS Reports client is not available. Run Failed.");
            break;
        }
    });
    return result;
}
