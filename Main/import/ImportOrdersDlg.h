#pragma once
// The import controller: the table of configured import types, the import options of the type in
// hand and the settings shared by all types. The scheduler builds one for each import and drives
// it without a window; the window class puts its controls on this object.
#include "Common/Database/SiteSession.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Main/import/ImportRequest.h"
#include "Main/import/ImportTypeRecord.h"
#include "Platform/Afx/String.h"

#include <functional>
#include <memory>

class CImportQuestions;
class CImportWindowSide;
class COrderImport;
class CWendleOrdersDlg;
struct ImportFileRun;
struct PrintedOrderSteps;

inline constexpr int kMaxImportTypes = 100;

// The ids of the orders the last import without a window brought, separated by commas; the
// scheduler clears it before a run and hands it to the order processor.
extern CString g_strImportedOrderIds;

// Called by each file import once its orders are stored and the file is disposed of, before the
// summary and the order steps: where a run killed right after its import stops. For tests that
// end a run there; returns the hook it replaces.
using ImportStoredHook = std::function<void()>;
ImportStoredHook SetImportStoredHookForTesting(ImportStoredHook hook);

struct ImportTypeTable {
    CImportTypeRecord records[kMaxImportTypes];
    int count = 0;
};

// Headless: no window of its own; the import window (Main/Ui) holds the controls.
class CImportOrdersDlg {
public:
    CImportOrdersDlg(bool updateStockWhenPaid, CWendleOrdersDlg* ordersWindow, const CString& site,
                     bool productImportAllowed, bool centralisedIds, const CString& programFolder);
    virtual ~CImportOrdersDlg() = default;
    CImportOrdersDlg(const CImportOrdersDlg&) = delete;
    CImportOrdersDlg& operator=(const CImportOrdersDlg&) = delete;

    // The type's own values win over the shared ones, which win over the defaults. Unattended
    // without a window the matched type's number is used; otherwise GetSettingsNumber's.
    void LoadTypeOptions();
    // Under the current type's numbered names (plain with separate settings off); the currency
    // also under its plain name. Nothing is written without a selected type.
    void SaveTypeOptions();
    // -1 with separate settings off, -2 with no type selected, else the type's number.
    long GetSettingsNumber() const;

    // The table (active records only, without gaps), the shared settings and the type's options.
    // False when the store refused a write (reported).
    bool SaveImportTypes();
    // The largest number in the table plus 1; 1 when none is above 0.
    long NextSettingsNumber() const;
    // Appends an active record; -1 when the table is full.
    int AddImportType(int orderType, const CString& name, const CString& file, bool promptForFile);
    // The record stays in the table, inactive, and is not stored again.
    void DeleteImportType(int index);
    // The first active record with that key; -1 when none.
    int FindImportType(const CString& key) const;

    // The run's site comes from the caller, which made it; the run makes it current while it lasts.
    void SetUnattended(const CSiteSession& site, const CString& typeKey, bool processOrders);
    // Who is asked the assistant questions of an unattended import (the scheduler's window for its
    // Seller Central step); nobody unless set, and nobody during RunAutoImport, which keeps them quiet.
    void SetUnattendedQuestions(CImportQuestions* questions) { m_pUnattendedQuestions = questions; }
    // The scheduler's entry: one import of the unattended type, with no window and no question;
    // every report goes to the run log, a failure ending in "Run Failed.".
    void RunAutoImport();
    // One import of the chosen type: unattended the type whose key SetUnattended gave, otherwise
    // the type selected in the window (nothing without a window side).
    void AutoImportType();
    // Imports one file (or the storefront's orders) with the importer of the order type; true when
    // the importer ran and succeeded.
    bool ImportFile(const ImportRequest& request);
    // The site's order database zipped into the backup folder; true when the zip was made.
    bool BackupDatabase();

    // Remote retrieval. Each takes the type's settings record ("#...") and returns the local file to
    // import, or empty (nothing to import now). The FTP download keeps its failed files under the
    // key of the type at the list row (the unattended type's without one); the Amazon retrieval
    // takes the type's settings number, name and list row for the report it leaves waiting.
    CString DownloadRemoteFiles(const CString& record, int listRow);
    // Removes the file DownloadRemoteFiles fetched (m_LastRemoteFile), when the record asks for it
    // and the file on the server is still the one fetched.
    bool RemoveRemoteFiles(const CString& record);
    CString RetrieveEbayOrders(const CString& record);
    CString RetrieveAmazonSCOrders(const CString& record, long settingsNumber, const CString& name,
                                   int listRow);
    // Appends non-empty comma lists to the controller's own; returns the imported-order list.
    CString AppendImportedOrders(const CString& orderIds, const CString& stockProductIds);

    // Per-type options.
    bool m_bBackupOn = false;
    bool m_bConfirmEachOrder = false;
    bool m_bOverwriteExisting = false;
    CString m_sLabelText;
    CString m_sBackupDir;
    bool m_bAdjustForVat = false;
    double m_dVatPercentage = 0.0;
    // Shared settings.
    bool m_bVerboseLogging = false;
    bool m_bUseInvoiceNumber = false;
    bool m_bCentralisedIdsFlag = false;
    CString m_sNextInvoiceNumber;
    bool m_bUpdateOrders = false;
    CString m_sDefaultImportCurrency;
    bool m_bProcessSelect = false;
    bool m_bProcessShip = false;
    bool m_bProcessPaid = false;
    bool m_bProcessInvoice = false;
    bool m_bProcessPackingList = false;
    bool m_bProcessPickingList = false;
    bool m_bProcessFormatAddress = false;
    long m_nInvoiceIncrement = 0;
    bool m_bImportProductDetails = false;
    bool m_bOverwriteProducts = false;
    bool m_bUpdateStockFromProducts = false;
    CString m_sProductSection;
    bool m_bAutoProductCode = false;
    CString m_sNextProductCode;
    bool m_bAdjustShipVat = false;
    bool m_bUseProductVat = false;
    // What the importers get: -1 until a window has loaded the stored model.
    long m_nTaxModelSelection = -1;
    bool m_bSeparateSettings = false;
    bool m_bProcessUnship = false;
    long m_nStoredTaxModel = 0;
    // "OrderProcessingUnpaidColour": the key of one of the site's colours, -1 for none; the step
    // gives the orders that colour's value.
    long m_nProcessColour = 0;
    CString m_sImportedOrderIds;
    bool m_bClosed = false;
    CString m_sStockUpdatedProductIds;
    ImportTypeTable m_Types;
    CString m_sUnused;
    CString m_sSite;
    CString m_sLastRunText;
    bool m_bProductImportAllowed = false;
    bool m_bWindowInitialised = false;
    bool m_bAddingType = false;
    CWendleOrdersDlg* m_pOrdersWindow = nullptr;
    bool m_bUpdateStockWhenPaid = false;
    bool m_bUnattended = false;
    CSiteSession m_UnattendedSite;
    CString m_sUnattendedTypeName;
    int m_nSelectedType = -1;
    bool m_bCentralisedIds = false;
    CString m_sProgramFolder;
    bool m_bProcessOrders = false;
    long m_nImportedCount = 0;
    // The run has read the orders that earlier runs left waiting for their steps.
    bool m_bWaitingOrdersTaken = false;
    // The file the FTP download fetched last: its remote path, and its size and time on the server
    // when it was fetched.
    FtpFileStamp m_LastRemoteFile;
    // The FTP download passes over the remote files whose import failed and that have not changed
    // since: a scheduled run waits for a corrected file, a person's import tries it again.
    bool m_bPassOverFailedFiles = false;
    int m_nAddingOrderType = 0;
    // The window, while one is open on the controller.
    CImportWindowSide* m_pWindowSide = nullptr;
    CImportQuestions* m_pUnattendedQuestions = nullptr;

private:
    // The import button's run: the options of the window saved first, its lines in the window's
    // list and kept as the last-run text.
    void AutoImportWithWindow();
    void RunSelectedType();
    // Fetches the file of a fetch record first, imports, and removes the remote file after a good
    // import.
    void FetchAndImport(const ImportRequest& request);
    // ImportFile, the run's findings left in run for the caller.
    bool ImportFile(const ImportRequest& request, ImportFileRun& run);
    // The steps of ImportFile around the file's test and disposal: the type's options and numbers
    // before, the importer built and run, the numbers kept, and what the run reports after.
    void PrepareImport(const ImportRequest& request, ImportFileRun& run);
    // Null when the order type has no importer here (reported).
    std::unique_ptr<COrderImport> MakeImporter(const ImportRequest& request, ImportFileRun& run);
    void RunImporter(const ImportRequest& request, COrderImport& importer, ImportFileRun& run);
    void KeepNextNumbers(const ImportFileRun& run);
    void ReportImport(const ImportRequest& request, ImportFileRun& run, bool withWindow);
    // The steps on the orders an earlier run left waiting and on those the import brought, each
    // once; with a type key their waiting records go when every step ran, else they wait on.
    void RunOrderSteps(const CString& waiting, const CString& typeKey);
    // The steps the type asks for, on the orders given, through an orders object of its own; a
    // print step passes over the orders printedBefore names for it, and `printed` gets what the
    // steps printed. True when a step already said, with a line of its own, that the run failed.
    bool ProcessImportedOrders(const CString& orderIds, const PrintedOrderSteps& printedBefore,
                               PrintedOrderSteps& printed);
    void LoadImportTypes();
    void LoadDefaultImportTypes();
    void LoadSettings();
    void SaveSettings();
};
