/*
 * Turns an order file into one fixed column layout and then stores it order by order, keeping a
 * tally of what could not be stored. The constructor reads the options that steer this from the
 * registry. Import wraps ImportFile, which either copies listed orders or has
 * RewriteIntoNativeLayout prepare a work file and loops over ReadOrder and ImportOrder. The
 * rewrite fills m_Refused and m_bFileBroken, and the loop and the final verdict read them, so it
 * must come first. The channel value doubles as the date layout, so a step that changes it has to
 * put it back before dates are read.
 */
#include "Main/import/NativeImport.h"

#include "Common/Files/FileGen.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/FileColumns.h"
#include "Main/import/FileImportSteps.h"
#include "Main/import/NativeImportColumns.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// The native layout's names in column order; "ExtraField<n>" follow for Pinnacle Cart.
CStringArray NativeColumnNames() {
    // The order and number of names are the layout itself: 32 order columns, 14 for each of the
    // two parties, 12 for the item, 4 + 1 + 50 + 5 after it, then 3 + 2 + 16 + 3, which makes 156,
    // the value of kNativeColumns. Adding or dropping a name without changing that constant makes
    // ImportFile reject every rewritten file as an unrecognised format.
    CStringArray names;
    for (const char* name : {"Order ID",        "Transaction ID", "Invoice number", "Sales source",
                             "Listed on",       "Order number",   "Sub-total",      "SubTotal tax",
                             "Total P&P",       "Total P&P tax",  "Insurance",      "Insurance Tax",
                             "Total Tax",       "Grand total",    "Fees",           "Payment method",
                             "Shipping method", "Order date",     "Invoice date",   "Checkout date",
                             "Payment date",    "Dispatch date",  "Currency",       "Paypal ID",
                             "PO num",          "VAT Number",     "Total weight",   "Delivery Instructions",
                             "Total items",     "Feedback left",  "Notes",          "Feedback received"})
        names.Add(name);
    // Both parties get the same 14 columns in the same order, so counting from 0 the invoice block
    // fills positions 32 to 45 and the delivery block 46 to 59.
    for (const char* who : {"Invoice", "Delivery"}) {
        const CString w(who);
        for (const char* part : {" Customer", " Telephone", " Fax", " Email"})
            names.Add(w + part);
        for (int line = 1; line <= 4; ++line)
            names.Add(AppendNumber(w + " Address line ", line));
        names.Add(w + " County");
        names.Add(w + " Postcode");
        names.Add(w + " Country");
        names.Add(w + (w == "Invoice" ? " VAT number" : " VAT Number"));
        names.Add(w + " Buyer ID");
        names.Add(w + " Company");
    }
    // These twelve stand at positions 60 to 71 and match kItemEntries, the number of entries
    // FieldArray holds for each item.
    for (const char* name :
         {"Item ID", "Item title", "SKU", "Item quantity", "Item price", "Item tax", "Item P&P",
          "Item P&P tax", "Item total", "VAT rate", "Item weight", "Shipped Qty"})
        names.Add(name);
    for (int i = 1; i <= 4; ++i)
        names.Add(AppendNumber("Email Sent #", i));
    names.Add("Discount");
    for (int i = 1; i <= 50; ++i)
        names.Add(AppendNumber("Custom:Entered val. ", i));
    for (const char* name : {"Payment Status", "Invoice Firstname", "Invoice Lastname", "Delivery Firstname",
                             "Delivery Lastname"})
        names.Add(name);
    // The further item titles are not contiguous: 2 to 4 stand at positions 132 to 134, then two
    // other columns, then 5 to 20 at positions 137 to 152. Code that walks the titles by position
    // has to step over the gap.
    for (int i = 2; i <= 4; ++i)
        names.Add(AppendNumber("Item title", i));
    names.Add("Delivery Instructions2");
    names.Add("Colour");
    for (int i = 5; i <= 20; ++i)
        names.Add(AppendNumber("Item title", i));
    for (const char* name : {"Courier", "Tracking ID", "Tracking Info."})
        names.Add(name);
    return names;
}

void LogLine(const char* format, const CString& a) {
    // The format must hold exactly one string placeholder, since a is the one argument passed to
    // it.
    CString line;
    line.Format(format, a);
    g_Log.AddLine(line);
}

// Puts the run log's indent back where the run found it, however the run ends.
class CIndentRestore {
public:
    CIndentRestore() : m_start(g_Log.GetIndent()) {}
    // Indent takes a change, not a level, so the difference is passed: started at 1 and now at 3
    // gives Indent(-2). This is why the early returns in ImportFile need not undo their own
    // indents.
    ~CIndentRestore() { g_Log.Indent(m_start - g_Log.GetIndent()); }
    CIndentRestore(const CIndentRestore&) = delete;
    CIndentRestore& operator=(const CIndentRestore&) = delete;

private:
    int m_start;
};

} // namespace

CString CommaWrappedList(const CString& stored, const char* fallback) {
    // An empty setting takes the fallback. The outer commas give the first and last entries the
    // same shape as the rest, so a code can be searched for with its commas and not match part of
    // a longer one: "gb,fr" becomes ",GB,FR,". Spaces inside the list are kept, so "gb, fr" gives
    // ", FR,".
    CString list = stored.IsEmpty() ? CString(fallback) : stored;
    list.MakeUpper();
    return "," + list + ",";
}

CNativeImport::CNativeImport(bool updateStockPaidOnly, const CString& importCurrency, long taxModel,
                             long settingsNumber, const CString& siteName, bool createProducts,
                             bool updateStock, const CString& productSection, const CString& fileName,
                             bool confirmEachOrder, bool overwriteExisting, double vatPercentage,
                             bool verbose, CString* lastInvoiceNumber, long* newProductCount,
                             bool updateOrdersOnly, const CString& currencySymbol, bool cubeCartMode,
                             bool splitVatPostage, CDBAccess* database)
    : COrderImport(updateStockPaidOnly, importCurrency, taxModel, settingsNumber, overwriteExisting,
                   confirmEachOrder, vatPercentage, 4, verbose, lastInvoiceNumber, newProductCount,
                   updateOrdersOnly, createProducts, updateStock, productSection, siteName, splitVatPostage,
                   database),
      CurrencyFormatter(currencySymbol), FileName(fileName), CubeCartMode(cubeCartMode) {
    RunReported(kNativeImportTitle, [&] {
        // Each entry point sets its own step number, -1 here, -2 in the destructor and -3 in
        // Import, which tells them apart in an error report.
        SetErrorStep(-1);
        CRegistryKey registry;
        // Two naming schemes are in use. In CubeCart mode the four VAT and quantity options take
        // their full name through numbered, while the last three options below go through prefixed
        // in either mode.
        auto prefixed = [&](const char* name) {
            return NativeOptionValueName(name, CubeCartMode, m_nSettingsNumber);
        };
        auto numbered = [&](const char* name) { return AppendIndexIfAbove(name, m_nSettingsNumber, 0); };
        CString locations, countries;
        if (CubeCartMode) {
            // The CubeCart options keep these under their own names.
            m_bDontSplitVat = registry.ReadBool(RegKeyOrderProcessing, kFnkdSubkey,
                                                numbered("CubeCartDontSplitVat"), false);
            locations = registry.ReadString(RegKeyOrderProcessing, kFnkdSubkey,
                                            numbered("CubeCartDontSplitVatLocations"),
                                            kNativeDefaultDontSplitLocations);
            countries = registry.ReadString(RegKeyOrderProcessing, kFnkdSubkey,
                                            numbered("CubeCartVatCountryCodes"), kNativeDefaultVatCountries);
            m_bSplitVat =
                registry.ReadBool(RegKeyOrderProcessing, kFnkdSubkey, numbered("CubeCartSplitVAT"), false);
            CubeCartQtyAdjust =
                registry.ReadBool(RegKeyOrderProcessing, kFnkdSubkey, numbered("CubeCartQtyAdjust"), false);
        } else {
            m_bDontSplitVat =
                registry.ReadBool(RegKeyOrderProcessing, kFnkdSubkey, prefixed("NativeDontSplitVat"), false);
            locations = registry.ReadString(RegKeyOrderProcessing, kFnkdSubkey,
                                            prefixed("NativeDontSplitVatLocations"),
                                            kNativeDefaultDontSplitLocations);
            countries = registry.ReadString(RegKeyOrderProcessing, kFnkdSubkey,
                                            prefixed("NativeVatCountryCodes"), kNativeDefaultVatCountries);
            m_bSplitVat =
                registry.ReadBool(RegKeyOrderProcessing, kFnkdSubkey, prefixed("NativeSplitVAT"), false);
        }
        // The fallback is given a second time here because the default passed to ReadString does
        // not cover a value that is stored but empty.
        m_strDontSplitVatLocations = CommaWrappedList(locations, kNativeDefaultDontSplitLocations);
        m_strVatCountries = CommaWrappedList(countries, kNativeDefaultVatCountries);
        RetailPrices =
            registry.ReadBool(RegKeyOrderProcessing, kFnkdSubkey, prefixed("NativeRetailPrices"), false);
        VATExclusive =
            registry.ReadBool(RegKeyOrderProcessing, kFnkdSubkey, prefixed("NativeVATExclusive"), false);
        // This has to be read before a file is opened: it decides the delimiter, whether a shop
        // column list is applied and whether the extra columns are added.
        ImportFormat =
            registry.ReadLong(RegKeyOrderProcessing, kFnkdSubkey, prefixed("NativeImportFormat"), 0);
    });
}

CNativeImport::~CNativeImport() {
    RunReported(kNativeImportTitle, [&] { SetErrorStep(-2); });
}

long CNativeImport::DateLayoutFromSetting(long dateFormat) {
    // The setting and the layout are separate codes. 0 and 1 change places, 2 stays 2 and 4
    // becomes 13, so a setting must not be handed to SetDateLayout unconverted.
    switch (dateFormat) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 2;
    case 4:
        return 13;
    default:
        // 3 and anything unknown: dates are taken as they stand.
        return 8;
    }
}

CString CNativeImport::NativeHeader(bool withExtraFields, char delimiter) {
    CStringArray names = NativeColumnNames();
    // The extra columns number 276 - 156 = 120, so the names run from ExtraField1 to
    // ExtraField120.
    if (withExtraFields)
        for (int i = 1; i <= kPinnacleColumns - kNativeColumns; ++i)
            names.Add(AppendNumber("ExtraField", i));
    CString header;
    for (int i = 0; i < names.GetSize(); ++i) {
        // The delimiter goes between names and not after the last one, since a trailing one would
        // read as a further, empty column.
        if (i > 0)
            header += delimiter;
        header += names[i];
    }
    return header;
}

bool CNativeImport::Import(long& count) {
    // Declared before anything is logged, so it is destroyed last and the indent is restored after
    // the clean-up of an open order too.
    CIndentRestore indent;
    bool result = false;
    // A failed run overrides whatever result held, so the caller gets false and keeps the file.
    if (!RunReported(kNativeImportTitle, [&] {
            SetErrorStep(-3);
            result = ImportFile(count);
        }))
        result = false;
    // An order a failure left open is not whole: it goes.
    if (IsOrderOpen())
        EndOrder(false);
    return result;
}

bool CNativeImport::ImportFile(long& count) {
    // Until the file is read, a failure is the machine's (no work file, no copy), not the file's.
    m_shortfall = Shortfall::Other;
    // -1 stands for a count not known. It stays on each early return below and is replaced once
    // the whole loop has run.
    m_nOrdersNotImported = -1;
    m_bOrdersNotImportedAtLeast = false;
    g_Log.AddLine("");
    LogLine("Processing %s...", FileName);
    g_Log.Indent(1);
    // The emptiness test comes first because an empty name has no character 0 to look at. Copy
    // mode leaves here, before any work file is made.
    if (!FileName.IsEmpty() && FileName[0] == '!')
        return CopyOrders(count);

    // Every work file lives here and goes with it, whatever happens below.
    CScratchFolder scratch("_dwd");
    CString rewritten;
    if (!RewriteIntoNativeLayout(scratch, rewritten))
        return false;
    g_Log.AddLine("Find file format");
    CDelimitedFileReader reader('"', true, FileDelimiter(), true);
    // The rewrite can succeed as a step and still hand back an empty name, so that is tested as
    // well. The shortfall stays Other on this path.
    if (rewritten.IsEmpty() || !reader.Open(rewritten, 0, false))
        return false;
    const long columns = reader.GetHeaderCount();
    CString line;
    // The rewrite builds its header from NativeHeader, so the file should have 156 or 276 columns.
    // Anything else would shift the positions by which fields are fetched.
    if (columns != kNativeColumns && columns != kPinnacleColumns) {
        line.Format("Unrecognised format (%ld columns)", columns);
        g_Log.AddLine(line);
        g_Log.AddLine(CheckFileType(columns));
        m_shortfall = Shortfall::Content;
        return false;
    }
    m_nColumns = static_cast<int>(columns);
    g_Log.Indent(1);
    // Every file is first rewritten into the layout's own columns: the count a person knows is
    // the one of the file as the shop wrote it.
    line.Format("%ld columns found in the file (read as the %s format)", m_nFileColumns,
                CubeCartMode ? GetOrderTypeName(10).GetString() : "Fennick Order Processing");
    g_Log.AddLine(line);
    g_Log.Indent(-1);
    g_Log.AddLine("Checking each line conforms to format found");
    g_Log.Indent(1);

    // The three counts differ in kind: removed counts rows ReadOrder passed over, failed counts
    // orders not stored, and missing is the part of failed that an update-only run found nothing
    // to update for.
    long removed = 0;
    long failed = 0;
    long missing = 0;
    bool refused = false;
    bool writeFailed = false;
    CString runOrders;
    // ReadOrder reads one field beyond an order to see where it ends and keeps it for the next
    // call. Both flags are cleared so that a second run on this object does not begin with a field
    // of the previous file.
    m_bReaderAtEnd = false;
    m_bHaveNextField = false;
    long read = 0;
    // A database that is read-only, locked or full refuses every order after the first the same
    // way: the import stops at the first and says so once.
    CStoreFailureWatch store;
    CString stoppedAt;
    while (ReadOrder(reader, removed)) {
        // The order is already in FieldArray here, but nothing of it has been written, so a stop
        // falls between orders and leaves none half stored.
        if (StopBeforeOrder(Field(kColOrderID)))
            break;
        ++read;
        // Tested before ImportOrder, so no part of a refused order reaches the database.
        if (RefuseOrder(failed))
            continue;
        // Taken afresh for each order, so a rise after the switch belongs to this order and gives
        // the right number to report.
        const long storeFailures = store.Count();
        switch (ImportOrder(count, runOrders)) {
        // Failed and Refused both count as not stored but are remembered apart: a failed write
        // makes the shortfall Other, while a refused value leaves it at Content.
        case OrderResult::Failed:
            writeFailed = true;
            ++failed;
            break;
        case OrderResult::Refused:
            refused = true;
            ++failed;
            break;
        case OrderResult::Missing:
            // Update-only: nothing to update is no failure of the file.
            ++failed;
            ++missing;
            break;
        default:
            break;
        }
        // Tested after the switch, so the order that met the failure is counted before the loop
        // ends.
        if (store.Count() > storeFailures) {
            stoppedAt = Field(kColOrderID);
            break;
        }
    }
    reader.Close();
    // The orders after a stop were not read: their refusals are for the next run to say.
    if (!WasStopped())
        RefuseUnreadOrders(failed);

    // Skipped when the run only updates orders or brought none in. It runs before the store
    // failures are judged, so a write refused during the recalculation still spoils the result.
    if (!m_bUpdateOrdersOnly && !GetImportedOrders().IsEmpty()) {
        g_Log.AddLine("Validating orderlines against main orders");
        RecalculateImportedLines(runOrders);
    }
    g_Log.Indent(-1);
    // Rows passed over and orders not stored are added together: 2 rows and 3 orders are logged as
    // "5 lines removed".
    const long dropped = removed + failed;
    line.Format("%ld items successfully processed. %ld line%s removed", count, dropped,
                dropped == 1 ? "" : "s");
    g_Log.AddLine(line);
    LogOrdersAlreadyStored();
    // Said when nothing else explains an empty run: no order read, no row passed over, no refusal
    // and no broken record.
    if (read == 0 && removed == 0 && m_Refused.empty() && !m_bFileBroken)
        g_Log.AddLine("The file holds no orders");
    if (store.Count() > 0) {
        // There is no order to name when the refusal came outside the check in the loop, for
        // instance during the recalculation, or when the order's ID is empty.
        if (stoppedAt.IsEmpty())
            line.Format("The order database refused a write: %s", store.FirstWords().GetString());
        else
            line.Format("The import stopped at order %s: the order database refused it (%s)",
                        stoppedAt.GetString(), store.FirstWords().GetString());
        g_Log.AddLine(line);
    }
    g_Log.Indent(-1);
    // A failed write or a store failure outweighs faults in the content. One refused order alone
    // gives Content, the same order plus one failed write gives Other. Rows passed over and orders
    // missing in an update do not stop the file from counting as whole.
    const bool contentOnly = !writeFailed && store.Count() == 0;
    const bool whole = contentOnly && !refused && m_Refused.empty() && !m_bFileBroken && !WasStopped();
    m_shortfall = whole ? Shortfall::None : contentOnly ? Shortfall::Content : Shortfall::Other;
    // Orders with nothing to update are taken out again: 5 failed of which 2 missing gives 3.
    // After a broken record the number is a lower bound, as the rest of the file was not read.
    m_nOrdersNotImported = failed - missing;
    m_bOrdersNotImportedAtLeast = m_bFileBroken;
    return whole;
}

bool CNativeImport::RefuseOrder(long& failed) {
    // The key must match the Order ID exactly as ReadOrder delivers it, which is why the rewrite
    // strips the quotes before filling the map.
    auto refused = m_Refused.find(Field(kColOrderID));
    if (refused == m_Refused.end())
        return false;
    // Said once for an order, however many groups its rows make.
    if (!refused->second.met) {
        refused->second.met = true;
        g_Log.AddLine(OrderRefusalLine(refused->first, refused->second.reason));
        ++failed;
    }
    // Also returned for later groups of the same order, which are skipped without being logged or
    // counted again.
    return true;
}

void CNativeImport::RefuseUnreadOrders(long& failed) {
    // Whatever is not marked met by now was never seen by the loop. Setting the mark here too
    // keeps each refusal to one line and one count.
    for (auto& [orderID, refusal] : m_Refused) {
        if (refusal.met)
            continue;
        refusal.met = true;
        g_Log.AddLine(OrderRefusalLine(orderID, refusal.reason));
        ++failed;
    }
}

bool CNativeImport::RewriteIntoNativeLayout(CScratchFolder& scratch, CString& rewritten) {
    CString work;
    if (scratch.IsValid()) {
        // mkstemp needs the six X at the end and writes the real name over them, hence the
        // writable buffer and its release. It also creates the file, so the handle can be closed
        // at once and the copy must be allowed to overwrite.
        CString pattern = scratch / "_dwdXXXXXX";
        const int handle = mkstemp(pattern.GetBuffer());
        pattern.ReleaseBuffer();
        if (handle >= 0) {
            ::close(handle);
            work = pattern;
        }
    }
    if (work.IsEmpty()) {
        g_Log.AddLine("Can't make temporary file");
        return false;
    }
    // With an error code passed in, copy_file reports a failure through it instead of throwing, so
    // the user gets a message naming both paths.
    std::error_code error;
    std::filesystem::copy_file(ToSystemPath(FileName).GetString(), work.GetString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        CString text;
        text.Format("Can't copy %s to %s (%ld), is the file to process location correct?", FileName, work,
                    static_cast<long>(error.value()));
        g_Log.AddLine(text);
        g_Log.Report(text, kNativeImportTitle, MB_OK);
        return false;
    }

    // The date layout shares the channel's member; the rewrites must not read it as a header mode.
    const long dateLayout = SetChannel(4);
    ColumnRemapReport report;
    // 0 means not counted yet. The first rewrite to run sets it, so a PayPal file keeps the count
    // of its own columns and not that of the intermediate file.
    m_nFileColumns = 0;
    if (ImportFormat == kFormatPayPal) {
        // Columns are found by name wherever they stand; without those that make an order, the
        // file is refused by name rather than read as rows of nothing.
        const CString missing = MissingPayPalColumns(work);
        if (!missing.IsEmpty()) {
            SetChannel(dateLayout);
            CString text;
            text.Format("The file %s is not a PayPal file this import can read: it lacks the column%s %s. "
                        "Download it again with these columns included.",
                        FileName.GetString(), missing.Find(',') >= 0 ? "s" : "", missing.GetString());
            g_Log.AddLine(text);
            m_shortfall = Shortfall::Content;
            return false;
        }
    }
    // These two formats need a pass of their own, keyed on their own order column. The others go
    // straight to the native rewrite below.
    if (ImportFormat == kFormatPayPal || ImportFormat == kFormatEkmPowershop) {
        work = RemapFileColumns(work, ShopColumnList(ImportFormat),
                                ImportFormat == kFormatPayPal ? "Transaction ID" : "OrderNumber", '"', true,
                                ',', true, false, &report);
        m_nFileColumns = report.columns;
    }
    SetChannel(dateLayout);
    if (work.IsEmpty())
        return false;

    // A second name is needed because the copy reads one file while it writes the other.
    const CString second = work + "2";
    if (!CopyWithoutBlankLines(work, second))
        return false;

    // The rewritten file keeps the delimiter of its source, a semicolon for the storefront format,
    // and ImportFile opens it with the same one.
    const char delimiter = FileDelimiter();
    SetChannel(4);
    rewritten = RemapFileColumns(second, NativeHeader(ImportFormat == kFormatPinnacleCart, delimiter),
                                 "Order ID", '"', true, delimiter, true, false, &report);
    SetChannel(dateLayout);
    if (m_nFileColumns == 0)
        m_nFileColumns = report.columns;
    // The rows hand their Order ID over as ReadOrder takes it: without its quotes.
    m_Refused.clear();
    m_bFileBroken = report.broken;
    // emplace leaves an existing entry alone, so an order with several faults keeps its first
    // reason, and a fault met in the rewrite comes before one found by FindOrdersToRefuse.
    for (const ColumnRemapReport::Fault& fault : report.faults)
        m_Refused.emplace(StripQuotes(fault.mainField), Refusal{fault.reason});
    if (!rewritten.IsEmpty())
        for (auto& [orderID, reason] :
             FindOrdersToRefuse(rewritten, delimiter, "Order ID", true, "Order number"))
            m_Refused.emplace(orderID, Refusal{reason});
    // True even when rewritten is empty, so the caller has to test the name as well.
    return true;
}

bool CNativeImport::CopyWithoutBlankLines(const CString& from, const CString& to) {
    TakeImportedOrders();
    // The leading :: picks the free function of the same name; without it the call would resolve
    // to this method. CubeCart files keep their heading, as the options below are for the native
    // import.
    if (CubeCartMode)
        return ::CopyWithoutBlankLines(from, to);
    CRegistryKey registry;
    const bool useNewHeading =
        registry.ReadLong(RegKeyOrderProcessing, kFnkdSubkey,
                          NativeOptionValueName("NativeImportUseNewHeading", false, m_nSettingsNumber),
                          0) != 0;
    const CString newHeading = registry.ReadString(
        RegKeyOrderProcessing, kFnkdSubkey,
        NativeOptionValueName("NativeImportNewHeading", false, m_nSettingsNumber), kNativeDefaultNewHeading);
    // A null pointer leaves the header row as it is. Any value of the option other than 0 replaces
    // it with the stored heading or its default.
    return ::CopyWithoutBlankLines(from, to, useNewHeading ? &newHeading : nullptr);
}
