// The import controller's run: the scheduler's unattended import of one type, the file import by
// order type with its summary and order processing, and the database backup before it.
#include "Main/import/ImportOrdersDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Database/SiteSession.h"
#include "Common/Files/FileGen.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Files/ZippedOrderFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/ScopedValue.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/catalog/ProductDefn.h"
#include "Main/catalog/ReorderLevels.h"
#include "Main/import/CorvexImport.h"
#include "Main/import/CorvexImportSettings.h"
#include "Main/import/FailedRemoteFiles.h"
#include "Main/import/ImportBackup.h"
#include "Main/import/ImportWindowSide.h"
#include "Main/import/KeptFile.h"
#include "Main/import/NativeImport.h"
#include "Main/import/OrderImporters.h"
#include "Main/import/WaitingOrderSteps.h"
#include "Main/orders/OrderIdList.h"
#include "Main/orders/OrderOptionValues.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Afx/CodePage.h"
#include "Platform/Afx/StopRequest.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/MessageBox.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

CString g_strImportedOrderIds;

namespace {

constexpr const char* kImportRunTitle = "Import Orders Dialog Error";
constexpr const char* kImportRunFnkd = "\\FNKD";
constexpr const char* kRunFailed = "Run Failed.";
constexpr int kHeaderLines = 4;

// The scheduler counts a run as failed by this ending.
void LogRunFailed(const CString& text) {
    g_Log.AddLine(text + (text.Right(1) == "." ? " " : ". ") + kRunFailed);
}

// The first lines of the file joined, at most four, the last one included, so that a file of its
// header alone (with or without the line end after it) is still told by its header. Decoded as the
// delimited reader decodes the file, so that a Windows-1252 heading is found by its UTF-8 text.
CString ReadHeaderText(const CString& file) {
    CFileGen reader;
    if (!reader.Open(file, 1))
        return CString();
    std::string bytes;
    for (int i = 0; i < kHeaderLines; ++i) {
        CString line;
        const bool atEnd = reader.ReadLine(line);
        bytes += line.GetString();
        if (atEnd)
            break;
    }
    reader.Close();
    return DecodeFileText(bytes);
}

int CountIds(const CString& ids) {
    CString commas = ids;
    return ids.IsEmpty() ? 0 : commas.Remove(',') + 1;
}

bool HeaderHasAny(const CString& header, std::initializer_list<const char*> texts) {
    for (const char* text : texts)
        if (header.Find(text) >= 0)
            return true;
    return false;
}

} // namespace

void CImportOrdersDlg::RunAutoImport() {
    CScopedValue<bool> quiet(g_bSuppressAssistantMessages, true);
    // What SetUnattended gave holds for this one run, however it ends.
    struct CEndUnattended {
        CImportOrdersDlg& dlg;
        ~CEndUnattended() {
            dlg.m_bUnattended = false;
            dlg.m_UnattendedSite = CSiteSession();
            dlg.m_sUnattendedTypeName.Empty();
        }
    } end{*this};
    AutoImportType();
}

void CImportOrdersDlg::AutoImportType() {
    if (!m_bUnattended) {
        AutoImportWithWindow();
        return;
    }
    m_bWaitingOrdersTaken = false;
    RunReported(kImportRunTitle, [&] {
        SetErrorStep(-5);
        const bool dataSource = m_UnattendedSite.EnsureSiteDSN();
        // The run's default connections, down to its order steps, open this site's database; the
        // site before it is current again when the run ends.
        CSiteSession::ScopedCurrent current(m_UnattendedSite);
        // Without its own database every later step would only fail again: the run stops and says why.
        if (!dataSource || !CDBAccess(m_UnattendedSite, true).IsOpen()) {
            CString text;
            text.Format("The order database of [%s] could not be opened.",
                        m_UnattendedSite.GetSite().GetString());
            LogRunFailed(text);
            return;
        }
        UpgradeOrderDatabase();
        ClearConnectionNameCache();

        ImportRequest request;
        m_nSelectedType = FindImportType(m_sUnattendedTypeName);
        if (m_nSelectedType >= 0)
            request = ImportRequest::OfType(m_Types.records[m_nSelectedType], m_nSelectedType,
                                            m_UnattendedSite.GetSite());
        const ImportSource& source = request.source;

        // A fetch and the storefront's database have nothing to wait for.
        if (source.NamesLocalFile() && source.text.IsEmpty()) {
            CString text;
            text.Format("The %s type has not been configured to automatically import orders",
                        m_sUnattendedTypeName.GetString());
            LogRunFailed(text);
            return;
        }
        if (source.NamesLocalFile() && !WaitForFile(source.text, 1, 1000)) {
            CString text;
            text.Format("The import file '%s' can't be found", source.LoggedName().GetString());
            LogRunFailed(text);
            return;
        }

        LoadTypeOptions();
        if (m_bBackupOn)
            BackupDatabase();
        // The first run of a process has no orders window that would have set it.
        SetImportDefaultCourier(
            CRegistryKey().ReadString(RegKeyOrderProcessing, "", "ShippingDefaultCourier", CString()));

        g_nNewProductsAdded = 0;
        SetErrorStep(-18);
        FetchAndImport(request);
        // Nothing to import this time: the orders an earlier run left still get their steps.
        if (m_bProcessOrders && !m_bWaitingOrdersTaken) {
            m_bWaitingOrdersTaken = true;
            m_sImportedOrderIds.Empty();
            CDBAccess database(true);
            const CString waiting = ReadOrdersAwaitingSteps(database, m_sUnattendedTypeName);
            if (!waiting.IsEmpty()) {
                g_Log.AddLine("Order Processing");
                RunOrderSteps(waiting, m_sUnattendedTypeName);
            }
        }
    });
}

void CImportOrdersDlg::AutoImportWithWindow() {
    if (!m_pWindowSide || m_nSelectedType < 0 || m_nSelectedType >= m_Types.count)
        return;
    RunReported(kImportRunTitle, [&] {
        SetErrorStep(-5);
        m_pWindowSide->TakeDialogData();
        SaveTypeOptions();
        // The window's list shows the run and keeps its lines; boxes become lines of it, except
        // the ones this path asks itself.
        CLogFile::ScopedListBox toWindow(g_Log, m_pWindowSide->GetLogListBox());
        CLogFile::ScopedSilent silent(g_Log, true);
        g_Log.SetMark(true);
        struct TakeLines {
            CImportOrdersDlg& dlg;
            ~TakeLines() {
                const CStringArray lines = g_Log.TakeMarkedLines();
                dlg.m_sLastRunText.Empty();
                for (int i = 0; i < lines.GetSize(); ++i)
                    dlg.m_sLastRunText += lines[i] + "\r\n";
            }
        } take{*this};
        RunSelectedType();
    });
}

void CImportOrdersDlg::RunSelectedType() {
    const int selected = m_nSelectedType;
    ImportRequest request;
    bool prompt = false;
    auto takeRecord = [&] {
        const CImportTypeRecord& record = m_Types.records[selected];
        request = ImportRequest::OfType(record, selected, m_sSite);
        prompt = record.m_bPromptForFile;
        if (request.source.kind == ImportSourceKind::StorefrontDatabase)
            return CRegistryKey().ReadBool(
                RegKeyOrderProcessing, kImportRunFnkd,
                CorvexSettingName("CorvexOptionsSetup", -1, request.settingsNumber), false);
        return !request.source.text.IsEmpty();
    };
    if (!takeRecord()) {
        // The type's own window first; a type still not set up after it is not imported.
        if (!m_pWindowSide->EditImportType() || !takeRecord()) {
            CString text;
            text.Format("The %s type has not been configured to import orders",
                        ImportTypeKey(m_Types.records[selected]).GetString());
            g_Log.AddLine(text);
            return;
        }
    }
    if (prompt && request.source.NamesLocalFile()) {
        CString file = request.source.text;
        if (!m_pWindowSide->PromptForFile(file, request.orderType))
            return;
        m_Types.records[selected].m_sFile = file;
        m_pWindowSide->ShowDialogData();
        request.source = ImportSource::Path(file);
    }
    if (request.source.NamesLocalFile() && !WaitForFile(request.source.text, 1, 1000)) {
        CString text;
        text.Format("The import file '%s' can't be found", request.source.LoggedName().GetString());
        MessageBoxA(nullptr, text.GetString(), kImportRunTitle, MB_OK);
        return;
    }
    if (m_bBackupOn)
        BackupDatabase();

    g_nNewProductsAdded = 0;
    SetErrorStep(-18);
    FetchAndImport(request);
}

// What one import hands from step to step.
struct ImportFileRun {
    // The file read; a zipped native file is unpacked in its place.
    CString file;
    // The type key under which its orders wait for their steps; empty when they do not wait.
    CString stepsTypeKey;
    // The orders earlier runs left waiting, read before this import adds its own.
    CString waiting;
    // Advanced by the importer; empty when the options do not number.
    CString nextInvoice;
    CString nextProduct;
    long newProducts = 0;
    // The file looks like one of the order type's, and the type's name for saying it does not.
    bool passed = true;
    CString testName;
    bool imported = false;
    long count = 0;
    CString productLinks;
    // The run's failure is in the log already.
    bool failureLogged = false;
    // Where a fetched file that was not imported is kept; empty when it could not be moved.
    CString keptAs;
    // The orders were kept out by something else than what they hold: the same file is worth
    // importing again.
    bool retry = false;
    // The orders the importer refused or could not write; -1 where it does not tell.
    long notImported = -1;
    bool notImportedAtLeast = false;
};

void CImportOrdersDlg::FetchAndImport(const ImportRequest& request) {
    const bool wasUnattended = m_bUnattended;
    RunReported(kImportRunTitle, [&] {
        ImportRequest toImport = request;
        // A file is fetched as the scheduler's run would, without questions; its import is the
        // window's own, which shows it on the type's row.
        std::optional<CScopedValue<bool>> unattended;
        if (request.source.kind == ImportSourceKind::FetchRecord) {
            unattended.emplace(m_bUnattended, true);
            const CString& record = request.source.text;
            CString local;
            if (FetchesOverFtp(request.orderType)) {
                CScopedValue<bool> passOver(m_bPassOverFailedFiles, wasUnattended);
                local = DownloadRemoteFiles(record, request.listRow);
            } else if (request.orderType == kTypeAmazonSC)
                local = RetrieveAmazonSCOrders(record, request.settingsNumber, request.salesName,
                                               request.listRow);
            else
                local = RetrieveEbayOrders(record);
            if (local.IsEmpty())
                return;
            toImport = request.OfFetchedFile(local);
            unattended.reset();
        }
        ImportFileRun run;
        const bool imported = ImportFile(toImport, run);
        if (toImport.fetched && FetchesOverFtp(request.orderType)) {
            // Only a file whose orders are stored leaves the server. One whose orders were refused
            // for what they hold is fetched again only once it has changed; after any other
            // failure (the database read-only, locked or full) the next run imports it again.
            if (imported) {
                RemoveRemoteFiles(request.source.text);
            } else if (!run.retry) {
                std::vector<FailedRemoteFile> failed = ReadFailedRemoteFiles(request.typeKey);
                failed.push_back({m_LastRemoteFile, run.notImported, run.notImportedAtLeast});
                WriteFailedRemoteFiles(request.typeKey, failed);
            }
        }
    });
}

namespace {

// Whether the file looks like one of the order type's, so that an importer is built for it; an
// Amazon Seller Central report without order values only when the one asked agrees, or, with
// nobody to ask, when the answer given last time allows it.
bool TestImportFile(const ImportRequest& request, ImportFileRun& run, CImportQuestions* asker) {
    const int orderType = request.orderType;
    const long settingsNumber = request.settingsNumber;
    const bool fileImport = request.ReadsFile();
    CString& file = run.file;
    bool& passed = run.passed;
    CString& testName = run.testName;
    CString header = fileImport ? ReadHeaderText(file) : CString();
    bool known = true;
    CRegistryKey registry;
    switch (orderType) {
    case kTypeNative:
    case kTypeNativeFtp: {
        if (fileImport)
            file = ExtractZippedOrderFile(file, header);
        const long useNewHeading =
            registry.ReadLong(RegKeyOrderProcessing, kImportRunFnkd,
                              NativeOptionValueName("NativeImportUseNewHeading", false, settingsNumber), 0);
        const CString newHeading = registry.ReadString(
            RegKeyOrderProcessing, kImportRunFnkd,
            NativeOptionValueName("NativeImportNewHeading", false, settingsNumber), kNativeDefaultNewHeading);
        passed = header.Find("Order ID") >= 0 || (useNewHeading != 0 && newHeading.Find("Order ID") >= 0);
        testName = "Fennick";
        break;
    }
    case kTypeEbay:
        passed = HeaderHasAny(header, {"Sales record number", "Sales Record Number",
                                       "Verkaufsprotokollnummer", "Num\xC3\xA9ro de la fiche de vente"});
        testName = GetOrderTypeName(orderType);
        break;
    case kTypeAmazonMP:
    case kTypeAmazonSC:
    case kTypePlayTrade:
        passed = header.Find("order-id") >= 0;
        testName = GetOrderTypeName(orderType);
        break;
    case kTypeCubeCart:
    case kTypeInterspire:
        passed = header.Find("Order ID") >= 0;
        testName = GetOrderTypeName(orderType);
        break;
    // The channel files are told by their order key column: the importer takes the others by name.
    case kTypeEBid:
        passed = header.Find("ID#") >= 0;
        testName = GetOrderTypeName(orderType);
        break;
    case kTypeOsCommerce:
    case kTypeEdirectory:
        passed = header.Find("OrderNo") >= 0;
        testName = GetOrderTypeName(orderType);
        break;
    // A zip of three files, which the importer checks one by one.
    case kTypeRomanCart:
        passed = fileImport && StartsWithZipSignature(file);
        testName = GetOrderTypeName(orderType);
        break;
    case kTypeNoImporterFirst:
    case kTypeNoImporterSecond:
        known = false;
        break;
    default:
        if (orderType < 0 || orderType > kTypeLast) {
            CString text;
            text.Format("Unknown import file type selected (%ld)", static_cast<long>(orderType));
            g_Log.AddLine(text);
            known = false;
        }
        break;
    }

    bool importNow = known && passed;
    if (importNow && orderType == kTypeAmazonSC && header.Find("item-price") < 0) {
        // An unshipped-orders report has no order values.
        bool answer = registry.ReadBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", true);
        if (asker)
            asker->AskAssistantQuestion("This file does not contain any order values (e.g. Total Cost).\n"
                                        "You should download the Orders Report and not the Unshipped "
                                        "orders.\nDo you still want to import these orders?",
                                        answer);
        registry.WriteBool(RegKeyOrderProcessing, "", "FNKDAmazonSCShipped", answer);
        importNow = answer;
    }
    return importNow;
}

ImportStoredHook& StoredHook() {
    static ImportStoredHook hook;
    return hook;
}

// Whether the next run fetches the file again from its server and imports it.
bool FetchedAgain(const ImportRequest& request, const ImportFileRun& run) {
    return request.fetched && run.retry && FetchesOverFtp(request.orderType);
}

// A fetched file goes once its orders are stored, or when the server's copy is imported again by
// the next run; one that failed for what it holds is kept for a person to see.
void DisposeOfImportFile(const ImportRequest& request, ImportFileRun& run) {
    if (!request.fetched)
        return;
    if (run.imported || FetchedAgain(request, run)) {
        std::error_code error;
        std::filesystem::remove(ToSystemPath(run.file).GetString(), error);
        return;
    }
    run.keptAs = KeepFileUnderDatedName(run.file, "_Failed_%Y%m%d%H%M%S");
}

// One line for a file whose orders did not all go in, after the refusals that say which and why:
// how many did, and where a fetched file is kept.
CString NotImportedLine(const ImportRequest& request, const ImportFileRun& run) {
    CString text;
    if (run.count > 0)
        text.Format("Only %ld of the orders of %s were imported", run.count, request.typeKey.GetString());
    else
        text.Format("The orders of %s were not imported", request.typeKey.GetString());
    if (!request.fetched)
        return text + ".";
    if (FetchedAgain(request, run))
        return text + "; the next run imports the file again.";
    CString kept;
    if (run.keptAs.IsEmpty())
        kept.Format("; the fetched file %s could not be kept under another name.", run.file.GetString());
    else
        kept.Format("; the fetched file is kept as %s.", run.keptAs.GetString());
    return text + kept;
}

} // namespace

ImportStoredHook SetImportStoredHookForTesting(ImportStoredHook hook) {
    std::swap(hook, StoredHook());
    return hook;
}

bool CImportOrdersDlg::ImportFile(const ImportRequest& request) {
    ImportFileRun run;
    return ImportFile(request, run);
}

bool CImportOrdersDlg::ImportFile(const ImportRequest& request, ImportFileRun& run) {
    run.file = request.source.text;
    const bool withWindow = m_bWindowInitialised;
    // Only a run without a window keeps orders waiting for their steps.
    run.stepsTypeKey = m_bUnattended && m_bProcessOrders ? request.typeKey : CString();
    RunReported(kImportRunTitle, [&] {
        SetErrorStep(-2005);
        PrepareImport(request, run);
        CImportQuestions* asker = m_bUnattended ? m_pUnattendedQuestions : m_pWindowSide;
        if (TestImportFile(request, run, asker)) {
            std::unique_ptr<COrderImport> importer = MakeImporter(request, run);
            if (importer)
                RunImporter(request, *importer, run);
        }
        KeepNextNumbers(run);
        if (!run.passed) {
            CString text;
            text.Format("The file does not appear to be a %s file", run.testName.GetString());
            if (m_bUnattended)
                g_Log.AddLine(text);
            else
                g_Log.Report(text, kImportRunTitle, MB_OK);
        }
        DisposeOfImportFile(request, run);
        // Nothing here waits for time to pass: the importer's rows are committed and visible to
        // the next connection, and its files are closed before the fetched one goes or is kept.
        if (ImportStoredHook& hook = StoredHook())
            hook();
        ReportImport(request, run, withWindow);
    });
    if (!run.imported && !run.failureLogged) {
        if (m_bUnattended)
            LogRunFailed(NotImportedLine(request, run));
        else if (request.fetched)
            g_Log.AddLine(NotImportedLine(request, run));
    }
    return run.imported;
}

void CImportOrdersDlg::PrepareImport(const ImportRequest& request, ImportFileRun& run) {
    if (m_bUnattended) {
        m_sUnattendedTypeName = request.typeKey;
        m_nSelectedType = FindImportType(request.typeKey);
    }
    LoadTypeOptions();
    // Read before the import records its own orders, so that these are the earlier runs' only.
    if (!run.stepsTypeKey.IsEmpty()) {
        CDBAccess database(true);
        run.waiting = ReadOrdersAwaitingSteps(database, run.stepsTypeKey);
        m_bWaitingOrdersTaken = true;
    }
    m_sNextInvoiceNumber =
        AllocateNextId(nullptr, m_sNextInvoiceNumber, true, m_bCentralisedIds, m_sProgramFolder, false);
    m_sNextProductCode =
        AllocateNextId(nullptr, m_sNextProductCode, false, m_bCentralisedIds, m_sProgramFolder, false);
    run.nextInvoice = m_bUseInvoiceNumber ? m_sNextInvoiceNumber : CString();
    run.nextProduct = m_bAutoProductCode ? m_sNextProductCode : CString();
}

std::unique_ptr<COrderImport> CImportOrdersDlg::MakeImporter(const ImportRequest& request,
                                                             ImportFileRun& run) {
    const int orderType = request.orderType;
    const double vat = m_bAdjustForVat ? m_dVatPercentage : 0.0;
    const bool adjustShipVat = m_bAdjustForVat && m_bAdjustShipVat;
    const bool importProducts = m_bImportProductDetails && m_bProductImportAllowed;
    if (orderType == kTypeNative || orderType == kTypeNativeFtp || orderType == kTypeCubeCart) {
        const bool cubeCart = orderType == kTypeCubeCart;
        auto native = std::make_unique<CNativeImport>(
            m_bUpdateStockWhenPaid, m_sDefaultImportCurrency, m_nTaxModelSelection, request.settingsNumber,
            m_sSite, importProducts, m_bUpdateStockFromProducts, m_sProductSection, run.file,
            m_bConfirmEachOrder, m_bOverwriteExisting, vat, m_bVerboseLogging, &run.nextInvoice,
            &run.newProducts, cubeCart ? false : m_bUpdateOrders, m_sDefaultImportCurrency, cubeCart,
            adjustShipVat, nullptr);
        const long dateFormat = CRegistryKey().ReadLong(
            RegKeyOrderProcessing, kImportRunFnkd,
            NativeOptionValueName("NativeImportDateFormat", false, request.settingsNumber), 0);
        native->SetDateLayout(cubeCart ? 9 : CNativeImport::DateLayoutFromSetting(dateFormat));
        return native;
    }
    OrderImporterValues values;
    values.updateStockWhenPaid = m_bUpdateStockWhenPaid;
    values.importCurrency = m_sDefaultImportCurrency;
    values.taxModel = m_nTaxModelSelection;
    values.settingsNumber = request.settingsNumber;
    values.site = m_sSite;
    values.importProductDetails = importProducts;
    values.updateStockFromProducts = m_bUpdateStockFromProducts;
    values.productSection = m_sProductSection;
    values.fileName = run.file;
    values.confirmEachOrder = m_bConfirmEachOrder;
    values.overwriteExisting = orderType == kTypeStorefront && m_bUnattended ? false : m_bOverwriteExisting;
    values.vatPercentage = vat;
    values.verbose = m_bVerboseLogging;
    values.nextInvoiceNumber = &run.nextInvoice;
    values.nextProductCode = &run.nextProduct;
    values.adjustShipVat = adjustShipVat;
    values.unattended = m_bUnattended;
    values.typeVatPercentage = m_dVatPercentage;
    // The storefront's importer is ours; the channels' are installed by the program.
    std::unique_ptr<COrderImport> importer =
        orderType == kTypeStorefront ? MakeCorvexImport(values) : MakeOrderImporter(orderType, values);
    if (!importer) {
        CString text;
        text.Format("%s is not available.", GetOrderTypeName(orderType).GetString());
        LogRunFailed(text);
        run.failureLogged = true;
    }
    return importer;
}

void CImportOrdersDlg::RunImporter(const ImportRequest& request, COrderImport& importer, ImportFileRun& run) {
    const bool marketplace = request.orderType == kTypeEbay || request.orderType == kTypeAmazonSC;
    importer.SetOverwriteExisting(m_bUnattended && marketplace ? false : m_bOverwriteExisting);
    importer.SetOverwriteProductDetails(m_bUnattended ? false : m_bOverwriteProducts);
    importer.SetUseProductVat(m_bUseProductVat);
    importer.SetSalesName(request.salesName);
    importer.SetConnectionRecord(request.connectionRecord);
    importer.SetStepsTypeKey(run.stepsTypeKey);
    run.imported = importer.Import(run.count);
    const COrderImport::Shortfall shortfall = importer.GetShortfall();
    run.retry = !run.imported && (shortfall == COrderImport::Shortfall::Other ||
                                  shortfall == COrderImport::Shortfall::Stopped);
    // A stop the run asked for is no failure: the importer said where it stopped.
    if (shortfall == COrderImport::Shortfall::Stopped)
        run.failureLogged = true;
    run.notImported = importer.GetOrdersNotImported();
    run.notImportedAtLeast = importer.OrdersNotImportedAtLeast();
    AppendImportedOrders(importer.GetImportedOrders(), importer.GetStockUpdatedProducts());
    run.productLinks = importer.GetProductLinkList();
}

void CImportOrdersDlg::KeepNextNumbers(const ImportFileRun& run) {
    const CString& nextInvoice = run.nextInvoice;
    const CString& nextProduct = run.nextProduct;
    CRegistryKey registry;
    if (!nextInvoice.IsEmpty() || !nextProduct.IsEmpty())
        if (!m_bUnattended && m_pWindowSide) {
            if (!nextInvoice.IsEmpty())
                m_sNextInvoiceNumber = nextInvoice;
            if (!nextProduct.IsEmpty())
                m_sNextProductCode = nextProduct;
            m_pWindowSide->ShowDialogData();
        }
    if (!nextInvoice.IsEmpty()) {
        m_sNextInvoiceNumber = nextInvoice;
        if (m_bCentralisedIds)
            AllocateNextId(nullptr, m_sNextInvoiceNumber, true, true, m_sProgramFolder, true);
        else
            registry.WriteString(RegKeyOrderProcessing, "\\LastOrderLineDetails", "LastInvoiceNumberUsed",
                                 m_sNextInvoiceNumber);
    }
    if (!nextProduct.IsEmpty()) {
        m_sNextProductCode = nextProduct;
        if (m_bCentralisedIds)
            AllocateNextId(nullptr, m_sNextProductCode, false, true, m_sProgramFolder, true);
        else
            registry.WriteString(RegKeyOrderProcessing, kImportRunFnkd, "ProductSKUValue",
                                 m_sNextProductCode);
    }
}

void CImportOrdersDlg::ReportImport(const ImportRequest& request, ImportFileRun& run, bool withWindow) {
    if (!run.productLinks.IsEmpty()) {
        CDBAccess db;
        const CString changed = CReorderLevels(db).CalculateReorderLevels(true, run.productLinks);
        if (!changed.IsEmpty())
            AddToCommaList(m_sStockUpdatedProductIds, changed);
    }

    if (!m_bUnattended && request.listRow >= 0 && request.listRow < m_Types.count) {
        m_Types.records[request.listRow].m_nOrdersImported = run.count;
        m_Types.records[request.listRow].m_tLastImport = CTime::GetCurrentTime();
    }

    CString summary;
    if (m_bImportProductDetails)
        summary.Format("%ld Orders, %ld New Products Imported", run.count, g_nNewProductsAdded);
    else
        summary.Format("%ld Orders Imported", run.count);
    if (withWindow) {
        m_sLastRunText = summary;
        if (m_pWindowSide)
            m_pWindowSide->ShowImportResult(m_bUnattended ? -1 : request.listRow, run.count, summary);
        if (m_sStockUpdatedProductIds.IsEmpty())
            return;
        // Asked only where the answer can be shown.
        if (!m_bUnattended && m_pWindowSide && m_pWindowSide->CanShowProducts()) {
            if (MessageBoxA(nullptr,
                            "Some of the products are now out stock.\n\nDo you want to see the out of "
                            "stock products?",
                            kImportRunTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                CString filter;
                filter.Format("%s.nID in (%s)", "TProductMain", m_sStockUpdatedProductIds.GetString());
                m_pWindowSide->ShowProducts(filter);
            }
        } else {
            g_Log.AddLine("Some products are now Out of Stock");
        }
        return;
    }
    g_Log.AddLine(summary);
    // Said with the count, before the imported orders' own work.
    if (m_bUnattended && !run.imported && !run.failureLogged) {
        LogRunFailed(NotImportedLine(request, run));
        run.failureLogged = true;
    }
    if (run.count > 0) {
        CString line;
        line.Format("%s%s]", "There are orders to Process for [", request.site.GetString());
        g_Log.AddLine(line);
    }
    m_nImportedCount = run.count;
    if (!m_sStockUpdatedProductIds.IsEmpty())
        g_Log.AddLine("Some products are now Out of Stock");

    g_Log.AddLine("Order Processing");
    if (m_sImportedOrderIds.IsEmpty() && run.waiting.IsEmpty())
        return;
    if (!m_sImportedOrderIds.IsEmpty()) {
        g_Log.AddLine("Orders found to Process");
        g_strImportedOrderIds = m_sImportedOrderIds;
    }
    if (m_bProcessOrders)
        RunOrderSteps(run.waiting, run.stepsTypeKey);
}

void CImportOrdersDlg::RunOrderSteps(const CString& waiting, const CString& typeKey) {
    const CString ids = MergeOrderIdLists(waiting, m_sImportedOrderIds);
    if (ids.IsEmpty())
        return;
    if (!waiting.IsEmpty()) {
        CString line;
        line.Format("Processing %d orders left from an earlier run", CountIds(waiting));
        g_Log.AddLine(line);
    }
    // Each step catches and reports what it throws, and the next one goes on: a failure caught
    // meanwhile means some order may have missed a step.
    const bool reportedBefore = g_bExceptionHandled.exchange(false);
    bool failureSaid = false;
    bool stopped = afx::StopRequested();
    PrintedOrderSteps printedBefore;
    if (!typeKey.IsEmpty() && !waiting.IsEmpty()) {
        CDBAccess database(true);
        printedBefore = ReadStepsPrinted(database, typeKey);
    }
    PrintedOrderSteps printed;
    const bool ran = !stopped && RunReported(kImportRunTitle, [&] {
        failureSaid = ProcessImportedOrders(ids, printedBefore, printed);
        stopped = afx::StopRequested();
    });
    if (stopped) {
        // Their waiting records stay: the next run gives them the steps, and prints only what this
        // run did not.
        CString line;
        line.Format("The run was stopped: the order steps of %d orders are left for the next run",
                    CountIds(ids));
        g_Log.AddLine(line);
        if (!typeKey.IsEmpty()) {
            CDBAccess database(true);
            if (!RecordStepsPrinted(database, typeKey, printed))
                g_Log.AddLine("What the stopped run printed could not be noted: the next run may print "
                              "some of it again");
        }
        g_bExceptionHandled = reportedBefore || g_bExceptionHandled;
        return;
    }
    const bool failed = !ran || g_bExceptionHandled;
    g_bExceptionHandled = reportedBefore || failed;
    // A step's failure is a line of its own, which need not end the run: this one does.
    if (failed && m_bUnattended && !failureSaid) {
        CString line;
        line.Format("The order steps failed for %d orders", CountIds(ids));
        LogRunFailed(line);
    }
    if (typeKey.IsEmpty())
        return;
    CDBAccess database(true);
    if (!failed) {
        RemoveOrdersAwaitingSteps(database, typeKey, ids);
        return;
    }
    const CString givenUp = CountFailedOrderSteps(database, typeKey, ids);
    if (!givenUp.IsEmpty()) {
        CString line;
        line.Format("The order steps failed %ld times for orders %s: they are not tried again",
                    kOrderStepsRunLimit, givenUp.GetString());
        g_Log.AddLine(line);
    }
}

bool CImportOrdersDlg::ProcessImportedOrders(const CString& orderIds, const PrintedOrderSteps& printedBefore,
                                             PrintedOrderSteps& printed) {
    CWendleOrdersDlg orders;
    // A scheduled run's steps work on its task's site (its templates, its per-site options), not
    // on the site the main program used last.
    CurrentSiteSettings site;
    const bool taskSite = !m_UnattendedSite.GetSite().IsEmpty();
    if (taskSite) {
        site.bUseLocalSites = m_UnattendedSite.GetDataFolder().IsEmpty();
        (site.bUseLocalSites ? site.strLastSite : site.strLastRemoteSite) = m_UnattendedSite.GetSite();
    }
    orders.LoadSettings(CountIds(orderIds), taskSite ? &site : nullptr);
    orders.ReloadOptionPages();
    orders.LoadViewsSilently();
    orders.SetOrderIdsToProcess(orderIds);
    // A stopped run takes no further step: its orders keep waiting, and the next run gives them
    // their steps.
    const auto go = [] { return !afx::StopRequested(); };
    if (m_bProcessFormatAddress && go()) {
        g_Log.AddLine("Formatting customer addresses");
        orders.AutoFormatAddresses();
    }
    if (m_bProcessPaid && go()) {
        g_Log.AddLine("Marking orders as paid");
        orders.AutoMarkPaid(true);
    }
    if (m_nProcessColour != -1 && go()) {
        g_Log.AddLine("Setting order colour");
        orders.AutoSetColourOfKey(m_nProcessColour);
    }
    if ((m_bProcessShip || m_bProcessUnship) && go()) {
        CString line;
        line.Format("Marking the order as %sshipped", m_bProcessShip ? "" : "un");
        g_Log.AddLine(line);
        orders.AutoMarkShipped(m_bProcessShip);
    }
    // A print step passes over the orders whose document a stopped run printed already.
    auto print = [&](const char* line, const char* documents, const CString& printedAlready,
                     void (CWendleOrdersDlg::*step)()) {
        g_Log.AddLine(line);
        const CString ids = OrderIdsNotIn(orderIds, printedAlready);
        if (ids != orderIds) {
            CString passed;
            passed.Format("The %s of %d orders were printed by a run that was stopped: not printed again",
                          documents, CountIds(orderIds) - CountIds(ids));
            g_Log.AddLine(passed);
        }
        if (ids.IsEmpty())
            return;
        orders.SetOrderIdsToProcess(ids);
        orders.SetOrdersToProcess(CountIds(ids));
        (orders.*step)();
    };
    if (m_bProcessPickingList && go())
        print("Printing Picking List", "picking list lines", printedBefore.pickingList,
              &CWendleOrdersDlg::AutoPrintPickingList);
    if (m_bProcessPackingList && go())
        print("Printing Packing List", "packing lists", printedBefore.packingLists,
              &CWendleOrdersDlg::AutoPrintPackingLists);
    if (m_bProcessInvoice && go())
        print("Printing Invoice", "invoices", printedBefore.invoices, &CWendleOrdersDlg::AutoPrintInvoices);
    printed = orders.GetDocumentRun().Printed;
    return orders.GetDocumentRun().nFailedJobs > 0;
}

bool CImportOrdersDlg::BackupDatabase() {
    bool ok = false;
    RunReported(kImportRunTitle, [&] {
        if (m_sBackupDir.IsEmpty())
            m_sBackupDir = ".";
        CreateFolderPath(m_sBackupDir, false);
        ok = BackupOrderDatabase(m_sBackupDir, m_sSite);
    });
    return ok;
}
