/*
 * Turns a selection of orders into printed, opened or e-mailed documents, or into a report.
 * ProcessDocuments builds the SQL conditions, walks the rows of a CSubstData recordset and, for
 * printing or opening, hands each order to PrintOrderDocument, which drops repeats and queues a
 * print stamp, and then to WriteOrderDocument, which fills the template and adds it to the batch
 * file. The window's DocumentRunState carries the run from call to call: the half-filled label
 * sheet, the documents counted in the current job and the stamps waiting for it. A full job goes
 * through OutputBatch at once and the remainder after the loop, once CompleteLabelSheet has
 * written any unfinished sheet. Orders are stamped printed only when their job's printing has
 * succeeded.
 */
#include "Main/documents/OrderDocumentEngine.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/RunOrderList.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Database/SubstData.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderIdParts.h"
#include "Common/Orders/OrderTotals.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/documents/BatchPrintFile.h"
#include "Main/documents/BlankImage.h"
#include "Main/documents/MacroOptionValues.h"
#include "Main/documents/OrderMacroExpander.h"
#include "Main/documents/OrderReports.h"
#include "Main/documents/RefundOptionsDlg.h"
#include "Main/documents/ValueFormats.h"
#include "Main/orders/KeptPdfNames.h"
#include "Main/orders/OrderIdList.h"
#include "Main/orders/OrderProgress.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Afx/StopRequest.h"
#include "Platform/Afx/Time.h"
#include "Platform/Db/Database.h"
#include "Platform/Print/RendererSession.h"
#include "Platform/Win/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

const ErrorTitle kOrderDocumentEngineTitle("Fennick Order Processing Error");

// The fixed macros a label position numbers, in the order they are activated.
const char* const kNumberedMacros[] = {
    "INV_ADD",
    "DEL_ADD",
    "ORD_NUM",
    "ORD_DATE",
    "INV_CUST_NAME",
    "INV_COMPANY",
    "DEL_CUST_NAME",
    "DEL_COMPANY",
    "INV_CUST_NAME",
    "INV_COMPANY",
    "INV_TEL_NUM",
    "INV_FAX_NUM",
    "INV_EMAIL",
    "INV_ADD_LINE1",
    "INV_ADD_LINE2",
    "INV_ADD_LINE3",
    "INV_ADD_LINE4",
    "INV_COUNTY",
    "INV_POSTCODE",
    "INV_COUNTRY",
    "INV_BUYER_ID",
    "INV_CODE",
    "DEL_CUST_NAME",
    "DEL_COMPANY",
    "DEL_TEL_NUM",
    "DEL_FAX_NUM",
    "DEL_EMAIL",
    "DEL_ADD_LINE1",
    "DEL_ADD_LINE2",
    "DEL_ADD_LINE3",
    "DEL_ADD_LINE4",
    "DEL_COUNTY",
    "DEL_POSTCODE",
    "DEL_COUNTRY",
    "DEL_BUYER_ID",
    "DEL_CODE",
    "SALES_SOURCE",
    "ORD_NUM",
    "ORD_TRANS_ID",
    "ORDER_ID",
    "INVOICE_NUM",
    "CHECKOUT_DATE",
    "ORD_DATE",
    "INV_DATE",
    "PAY_DATE",
    "DISPATCH_DATE",
    "LISTED_ON",
    "PAYMENT_METHOD",
    "POSTAL_SERVICE",
    "PAYPAL_ID",
    "VAT_NUMBER",
    "INVOICE_VAT_NUMBER",
    "DELIVERY_VAT_NUMBER",
    "CURRENCY",
    "PO_NUMBER",
    "TOTAL_WEIGHT",
    "DELIVERY_INSTRUCTIONS",
    "COURIER",
    "TRACKING_ID",
    "TRACKING_INFO",
    "FEEDBACK_LEFT",
    "FEEDBACK_RECEIVED",
    "NOTES",
    "ORD_SUB_TOTAL",
    "ORD_SUB_TOTAL_TAX",
    "ORD_PNP",
    "ORD_PNP_TAX",
    "ORD_INSURANCE",
    "ORD_INSURANCE_TAX",
    "ORD_TOTAL_TAX",
    "ORD_GRAND_TOTAL",
};
const char* const kItemMacros[] = {"ITEM_ID",     "ITEM_TITLE",      "ITEM_SKU", "ITEM_QTY",
                                   "ITEM_PRICE",  "ITEM_VAT_RATE",   "ITEM_TAX", "ITEM_TOTAL",
                                   "ITEM_WEIGHT", "ITEM_SHIPPED_QTY"};
// The highest line number tried for the item macros. With ten names, activating or blanking one
// label position takes 220 replacements for its items alone.
constexpr long kItemMacroLines = 22;
// Positions blanked when a sheet is completed, and so the most a sheet can have.
constexpr long kMaxLabelPositions = 65;
// Takes the place of both address macros on an unused label position, so that the blank label
// keeps the height of eight lines.
const char kEightBreaks[] = "<BR><BR><BR><BR><BR><BR><BR><BR>";
const char kMissingTemplate[] = "The print template file can't be found. Please check your printing options.";
const char kLabelMarginHint[] =
    "If you are printing onto Avery labels you should change your Top Margin to 13mm and Bottom Margin to "
    "11.9 mm, Left and Right Marings to 19.05, in Microsoft Internet Explorer Page Setup";

// Not owned here, and null until SetOrderEmailSender is called, so whoever fetches it has to test
// it first.
std::atomic<COrderEmailSender*> s_emailSender{nullptr};

// "[%NAME%]" numbered for label position k: "[%NAME#k#%]". A macro without the closing "%]" has no
// numbered form.
CString NumberedForm(const CString& macro, long position) {
    // The field of a user macro is whatever text the table holds, so the ending has to be tested
    // before it is cut off.
    if (macro.GetLength() < 2 || macro.Right(2) != "%]")
        return CString();
    // "[%ORD_NUM%]" at position 3 loses its last two characters, leaving "[%ORD_NUM", and becomes
    // "[%ORD_NUM#3#%]".
    return macro.Left(macro.GetLength() - 2) + FormatInt("#%ld#", position) + "%]";
}

CString FixedMacro(const char* name) {
    return CString("[%") + name + "%]";
}

CString ItemMacro(const char* name, long line) {
    return CString("[%") + name + FormatInt("%ld", line) + "%]";
}

struct UserMacroName {
    CString field;
    long type = 0;
};

// If the query fails the list is empty, and the numbered user macros of a label sheet are then
// neither activated nor blanked.
std::vector<UserMacroName> LoadUserMacroNames(CDBAccess& database) {
    std::vector<UserMacroName> names;
    std::vector<CStringArray> rows;
    if (database.QueryRowsBound("SELECT sField, nType FROM TText ORDER BY sField, ID", {}, rows))
        for (const CStringArray& row : rows)
            if (row.GetSize() >= 2)
                names.push_back({row[0], atol(row[1])});
    return names;
}

// A macro that has no numbered form is passed over, so an empty key never reaches
// ReplaceTemplateKey.
void ReplaceNumbered(ValueText& text, const CString& macro, long position, const ValueText& value) {
    const CString numbered = NumberedForm(macro, position);
    if (!numbered.IsEmpty())
        ReplaceTemplateKey(text, numbered, value);
}

// Position k's numbered macros become the plain ones the expander fills.
void ActivateLabelPosition(ValueText& text, long position, const std::vector<UserMacroName>& userMacros) {
    // The replacement value is the plain macro itself. Only this position's macros lose their
    // number, so the expansion that follows fills this label and leaves the later positions
    // numbered until their own order comes.
    for (const char* name : kNumberedMacros)
        ReplaceNumbered(text, FixedMacro(name), position, ValueText(FixedMacro(name)));
    for (const UserMacroName& macro : userMacros)
        ReplaceNumbered(text, macro.field, position, ValueText(macro.field));
    for (long line = 1; line <= kItemMacroLines; ++line)
        for (const char* name : kItemMacros)
            ReplaceNumbered(text, ItemMacro(name, line), position, ValueText(ItemMacro(name, line)));
}

// Removes the first occurrence of the marker; true when there was one.
bool TakeMarker(CString& text, const char* marker) {
    // The marker is an instruction to this code and not part of the document, so it is cut out
    // before the text is expanded.
    const int at = text.Find(marker);
    if (at < 0)
        return false;
    text.Delete(at, static_cast<int>(strlen(marker)));
    return true;
}

// "#NX#<n>#": the label positions of a sheet; 0 for a template that is not a label template.
long TakeLabelMarker(CString& text) {
    // In "#NX#14#" at the start of the text the closing sign is found at 6, the two characters
    // from 4 give 14, and seven characters are deleted.
    const int at = text.Find("#NX#");
    if (at < 0)
        return 0;
    const int close = text.Find('#', at + 4);
    long positions = 2;
    if (close >= 0) {
        positions = atol(text.Mid(at + 4, close - at - 4));
        text.Delete(at, close + 1 - at);
    } else {
        TakeMarker(text, "#NX#2#");
    }
    // A sheet holds at least one position and no more than completing a sheet blanks.
    if (positions < 1)
        positions = 1;
    // "#NX#80#" gives 65, while a count that is not a number reads as 0 and has already become 1.
    // A label template therefore yields 1 to 65, which leaves 0 free to mean that the template is
    // not for labels.
    if (positions > kMaxLabelPositions)
        positions = kMaxLabelPositions;
    return positions;
}

// A run without window work has no assistant to show the text in, so the message goes to the log
// instead.
void RunListOrAssistant(CWendleOrdersDlg& window, const CString& text) {
    if (window.HasWindowWork())
        window.GetWindowSide()->ShowAssistantMessage(text);
    else
        g_Log.AddLine(text);
}

// The most documents one print job takes, whatever the job limit. The renderer's time for a job
// grows faster than its documents (about N^1.8) and its memory by about 1.3 MB a document, so a
// job of thousands runs past the renderer's time limit; jobs of 100 cost about what jobs of 10 do a
// document, stay far inside that limit on two slow cores, and leave at most 100 orders to print
// again when one fails.
constexpr long kMostDocumentsPerJob = 100;

// A limit of 25 gives 25, while 0, a negative limit or 500 all give 100. The result is thus never
// 0, and a print run is always cut into jobs.
long DocumentsPerJob(long jobLimit) {
    return jobLimit > 0 && jobLimit < kMostDocumentsPerJob ? jobLimit : kMostDocumentsPerJob;
}

// Year first and zero-padded, so the stored dates sort by time even when compared as plain text.
CString StampTime() {
    return CTime::GetCurrentTime().Format("%Y/%m/%d %H:%M");
}

// The condition goes into the statement as it stands, so it must be complete SQL that picks out
// just the orders to stamp. A kind other than the three below changes nothing.
void StampPrinted(CDBAccess& database, int kind, const CString& orderCondition) {
    const char* status = nullptr;
    const char* date = nullptr;
    switch (kind) {
    case DocumentKindPackingList:
        status = "UPDATE [TOrder] SET nPackingListStatus = %d WHERE %s %s";
        date = "UPDATE [TOrder] SET sPackingListPrintDate = '%s' WHERE %s %s";
        break;
    case DocumentKindInvoice:
        status = "UPDATE [TOrder] SET nInvoiceStatus = %d  WHERE %s %s";
        date = "UPDATE [TOrder] SET sInvoicePrintDate = '%s'  WHERE %s %s";
        break;
    case DocumentKindPurchaseOrder:
        status = "UPDATE [TOrder] SET nPurchaseOrderStatus = %d  WHERE %s %s";
        date = "UPDATE [TOrder] SET sPurchaseOrderPrintDate = '%s'  WHERE %s %s";
        break;
    default:
        return;
    }
    CString sql;
    // The status 1 is what takes an order out of later runs that print only unprinted documents,
    // because ProcessDocuments then asks for status 0.
    sql.Format(status, 1, (LPCTSTR)orderCondition, "");
    database.Execute(sql);
    sql.Format(date, (LPCTSTR)StampTime(), (LPCTSTR)orderCondition, "");
    database.Execute(sql);
}

// Prints or opens one finished print job. A printed job's orders are stamped printed; a job that
// failed leaves its orders as they were and fails the run's step.
void OutputBatch(CWendleOrdersDlg& window, int mode, const CString& batchFile, const CString& printer,
                 int printMode, CDBAccess& database) {
    DocumentRunState& state = window.GetDocumentRun();
    // No stamps are taken when opening, because PrintOrderDocument queues them in print mode only.
    if (mode == kDocumentsOpen) {
        ShellOpenFile(batchFile);
        return;
    }
    if (mode != kDocumentsPrint)
        return;
    // The queue is emptied into a local list before printing starts. Whatever the outcome, the
    // next job begins without these stamps, and a failed job's orders cannot be stamped along with
    // a later one.
    std::vector<DocumentRunState::PendingStamp> stamps;
    stamps.swap(state.PendingStamps);
    if (PrintHtmlFile(batchFile, printer, printMode, window.GetRenderer(), state.sKeepName)) {
        for (const DocumentRunState::PendingStamp& stamp : stamps) {
            StampPrinted(database, stamp.kind, stamp.orderCondition);
            // Only invoices and packing lists have a list of printed order numbers to add to; a
            // purchase order is stamped but not listed.
            CString* printed = stamp.kind == DocumentKindInvoice       ? &state.Printed.invoices
                               : stamp.kind == DocumentKindPackingList ? &state.Printed.packingLists
                                                                       : nullptr;
            if (printed)
                AddToCommaList(*printed, FormatLongText(stamp.orderSeq));
        }
        return;
    }
    CString line;
    // The count is of queued documents, not of orders: an order with purchase orders for two
    // suppliers counts as two, and each label on a sheet counts as one.
    line.Format("The print job %s was not printed: its %ld documents are not marked printed. Run Failed.",
                (LPCTSTR)batchFile, static_cast<long>(stamps.size()));
    g_Log.AddLine(line);
    ++state.nFailedJobs;
    g_bExceptionHandled = true;
}

// The names must match those in the table of kinds in ProcessDocuments exactly, since any other
// name gets the purchase order page.
const CReportPageSettings& PageFor(const CWendleOrdersDlg& window, const CString& documentName) {
    const COrderDocumentOptions& documents = window.GetDocumentOptions();
    if (documentName == "Invoice")
        return documents.InvoiceOptions;
    if (documentName == "Packing List")
        return documents.PackingListOptions;
    return documents.PurchaseOrderOptions;
}

// A long print run reads its orders a part at a time, in order-number order; none for a run that
// fits one read or a list that is not plain numbers.
std::vector<CString> PrintRunParts(const CString& orderIds) {
    // A single part is turned into an empty list, so the caller needs only empty() to know that
    // the run is read in one go.
    std::vector<CString> parts = OrderIdParts(orderIds);
    if (parts.size() < 2)
        parts.clear();
    return parts;
}

// The view column's sort SQL for "ViewSortColumn" (± position + 1, negative descending).
CString ViewSort(const CWendleOrdersDlg& window) {
    const CBaseWendleOrders& list = window.GetOrderList();
    const long column = list.m_nViewSortColumn;
    // Both 0 and -99 stand for no sort column. Otherwise 3 sorts by the third column, index 2, and
    // -3 sorts by the same column descending.
    if (column == -99 || column == 0)
        return CString();
    const size_t position = static_cast<size_t>(std::labs(column) - 1);
    if (position >= list.m_ColumnOrder.size())
        return CString();
    // The column order maps a position on screen to an index in the view fields. Both indexes and
    // the field pointer are tested, and a mismatch gives no sort at all, which ProcessDocuments
    // takes as order-number order.
    const int field = list.m_ColumnOrder[position];
    if (field < 0 || static_cast<size_t>(field) >= list.m_arrViewFields.size() ||
        !list.m_arrViewFields[field])
        return CString();
    CString sort = list.m_arrViewFields[field]->m_strFieldSQL;
    if (sort.IsEmpty())
        return sort;
    if (column < 0)
        sort += " DESC";
    return sort;
}

} // namespace

void SetOrderEmailSender(COrderEmailSender* sender) {
    s_emailSender = sender;
}

COrderEmailSender* GetOrderEmailSender() {
    return s_emailSender;
}

// The rows loaded are dropped with the temporary object; what lasts is that an empty macro table
// has been given its defaults.
void COrderDocumentEngine::LoadMacros(CWendleOrdersDlg&) {
    CMacroOptionValues().LoadMacros();
}

// Fills the template for one order. On a label template the order takes one position, and the text
// stays in the run state until the sheet is full; otherwise the document is written at once. When
// a job is output, batchFile is changed to the name for the next one, so callers must keep using
// the variable they passed. False means that nothing was taken in: another mode, or no template
// text.
bool COrderDocumentEngine::WriteOrderDocument(CWendleOrdersDlg& window, int mode, const CString& documentName,
                                              const CString& templatePath, const CString& orderKey,
                                              CString& batchFile, CDBAccess& database,
                                              const CString& lineFilter, const CString& printer,
                                              int printMode) {
    if (mode != kDocumentsPrint && mode != kDocumentsOpen)
        return false;
    DocumentRunState& state = window.GetDocumentRun();
    CString path = templatePath;
    // Only a bare file name is looked up through GetProgramPath; a path with a slash of either
    // kind is used as given.
    if (path.Find('\\') < 0 && path.Find('/') < 0)
        path = GetProgramPath(path);

    // With 3 of 8 positions filled, the text held in the state is carried on with, since it
    // already contains three orders. With 8 of 8, or with an ordinary template, the file is read
    // afresh.
    const bool sheetInProgress = state.bLabelTemplate && state.nLabelPosition != state.nLabelsPerSheet;
    if (!sheetInProgress) {
        CString text = ReadFileText(path);
        // Cleared before the new template is examined, so that a plain document does not inherit
        // the label settings of the template used before it.
        state.bLabelTemplate = false;
        state.nLabelPosition = 0;
        state.nLabelsPerSheet = 0;
        state.bPrintEachSheet = false;
        if (!text.IsEmpty()) {
            if (TakeMarker(text, "#PT#")) {
                state.bPrintEachSheet = true;
                if (window.HasWindowWork())
                    window.GetWindowSide()->ShowAssistantMessage(kLabelMarginHint);
            }
            // A count above 0 is what makes this a label template. The marker is gone from the
            // text afterwards.
            state.nLabelsPerSheet = TakeLabelMarker(text);
            state.bLabelTemplate = state.nLabelsPerSheet > 0;
            state.bNoAddressPadding = TakeMarker(text, "#NAP#");
        }
        state.Text = ValueText(text);
    }
    // Reached for a template that is missing or empty. Returning here, before anything is counted
    // or output, lets PrintOrderDocument take back the stamp it has just queued.
    if (state.Text.GetLength() == 0) {
        RunListOrAssistant(window, kMissingTemplate);
        return false;
    }

    if (state.bLabelTemplate) {
        // Positions count from 1. On a sheet of three, the second order makes this 2,
        // "[%ORD_NUM#2#%]" becomes "[%ORD_NUM%]" and is filled below, and the macros numbered 3
        // wait for the next order.
        ++state.nLabelPosition;
        ActivateLabelPosition(state.Text, state.nLabelPosition, LoadUserMacroNames(database));
    }

    const long orderSeq = atol(orderKey);
    OrderSubstRecord record;
    const CBaseWendleOrders& list = window.GetOrderList();
    // The line filter decides which order lines the document can show. Invoices come with an empty
    // one, packing lists and purchase orders with the goods condition and whatever the run's
    // options add.
    LoadOrderSubstData(orderSeq, record, static_cast<int>(g_nIncludeCountryPrintName), lineFilter,
                       list.m_arrViewFields, window.GetDocumentOptions().bOtherPricesIncludeVAT,
                       g_bEUFormatForAddresses, static_cast<int>(list.m_nCurrentView),
                       &database.GetDatabase());

    const CReportPageSettings& page = PageFor(window, documentName);
    OrderMacroOptions options;
    options.html = true;
    options.printWidth = page.m_nPageWidth;
    options.printHeight = page.m_nHeaderHeight;
    options.messageHeight = page.m_nMessageHeight;
    options.inkSaver = page.m_bInkSaveMode;
    options.quantityHighlight = page.m_bHilightQty;
    options.highlightPattern = page.m_strHilightCode;
    // One number carries two settings: a sheet of 14 gives 14, or 22 when the template has the
    // "#NAP#" marker, and an ordinary template with that marker gives 8.
    options.labelCount = static_cast<int>(state.nLabelsPerSheet + (state.bNoAddressPadding ? 8 : 0));
    // 0 turns the reprint handling off; 1, 2 and 3 tell invoice, packing list and purchase order
    // apart. The first test wins, so the document's name matters only when its page has the option
    // on.
    options.reprintKind = !page.m_bUseReprint              ? 0
                          : documentName == "Invoice"      ? 1
                          : documentName == "Packing List" ? 2
                                                           : 3;
    options.countryMode = static_cast<int>(g_nIncludeCountryPrintName);
    options.addressBlockWidth = static_cast<int>(g_nAddressBlockWidth);
    options.euAddressForm = g_bEUFormatForAddresses;
    // The result goes back into the state, because on a label sheet it is the template for the
    // next order.
    state.Text = ExpandOrderMacros(state.Text, record, options);

    CString orderType;
    orderType.Format("Select nOrderType from TOrder where nOrderSeq = %ld", orderSeq);
    if (database.QueryLong(orderType) == 1) {
        // The dialog is only constructed, with no parent, and never shown here; it serves to
        // supply the refund wording of this order.
        CRefundOptionsDlg refund(orderSeq, nullptr);
        ApplyRefundWording(state.Text, refund.m_strRefundPrint);
    }

    // The sheet still has room, so nothing is written or counted yet. The order counts as written
    // all the same, and its stamp stays queued until the job holding this sheet is printed.
    if (state.bLabelTemplate && state.nLabelPosition != state.nLabelsPerSheet)
        return true;

    // Sheets are counted, not labels: 14 orders on a full sheet of 14 add one document to the job.
    ++state.nDocumentsInBatch;
    const long batchSize = window.GetDocumentChoice().nPrintBatchSize;
    // A preview is one file for the browser however long; printed jobs are cut to the renderer's size.
    const long perJob = mode == kDocumentsPrint ? DocumentsPerJob(batchSize) : batchSize;
    // With 25 to a job the 25th document ends it. For a preview 0 means no limit, so the file is
    // not cut unless the template asks for each sheet to be output by itself.
    const bool flush = state.bPrintEachSheet || (perJob != 0 && state.nDocumentsInBatch >= perJob);
    CString html = FinishOrderMacroText(state.Text, true);
    // Every document after a file's first starts on a new page, the one that ends a job too.
    if (BatchFileHasDocument(batchFile))
        html = kPageBreakBlock + html;
    WriteDocumentFile(batchFile, html);
    // An empty text tells the end of the run that no sheet is left to complete. If it stayed,
    // CompleteLabelSheet would write the same document again.
    state.Text = ValueText();

    if (flush) {
        // The next job starts counting from zero; its stamps were already taken out of the queue
        // by OutputBatch.
        state.nDocumentsInBatch = 0;
        OutputBatch(window, mode, batchFile, printer, printMode, database);
        // Every follow-on name is formed from the first file's name and the serial number, not
        // from the previous name, so the first one has to be kept.
        if (state.sFirstBatchFile.IsEmpty())
            state.sFirstBatchFile = batchFile;
        ++state.nBatchSerial;
        const CString next = NextFollowOnBatchFileName(state.sFirstBatchFile, state.nBatchSerial);
        if (!next.IsEmpty())
            batchFile = next;
    }
    return true;
}

// Writes the last, partly filled sheet with its unused positions blanked. It adds to the batch
// file only; the caller must output the file afterwards.
void COrderDocumentEngine::CompleteLabelSheet(CWendleOrdersDlg& window, const CString& batchFile) {
    DocumentRunState& state = window.GetDocumentRun();
    if (state.Text.GetLength() == 0)
        return;
    // "#%]" is the end of every numbered macro, so text that still holds one is blanked even when
    // the label flag is off.
    if (state.bLabelTemplate || state.Text.text.Find("#%]") >= 0) {
        CDBAccess database;
        const std::vector<UserMacroName> userMacros = LoadUserMacroNames(database);
        const ValueText blankImage(GetBlankImagePath());
        // Runs through all 65 positions and not just those after the last one filled. Filled
        // positions have no numbered macros left to find, and macros numbered beyond the sheet's
        // own count are removed too.
        for (long position = 1; position <= kMaxLabelPositions; ++position) {
            for (const char* name : kNumberedMacros) {
                const bool address = CString(name) == "INV_ADD" || CString(name) == "DEL_ADD";
                ReplaceNumbered(state.Text, FixedMacro(name), position,
                                address ? ValueText(kEightBreaks) : ValueText());
            }
            // A user macro of type 1 is given the path of the blank image, the other types an
            // empty text.
            for (const UserMacroName& macro : userMacros)
                ReplaceNumbered(state.Text, macro.field, position,
                                macro.type == 1 ? blankImage : ValueText());
            for (long line = 1; line <= kItemMacroLines; ++line)
                for (const char* name : kItemMacros)
                    ReplaceNumbered(state.Text, ItemMacro(name, line), position, ValueText());
        }
    }
    CString html = FinishOrderMacroText(state.Text, true);
    if (BatchFileHasDocument(batchFile))
        html = kPageBreakBlock + html;
    WriteDocumentFile(batchFile, html);
    state.Text = ValueText();
}

// Writes one document of one kind for an order and queues its print stamp. True means written and
// due to be stamped, so opening a document gives false even when it worked; ProcessDocuments uses
// the result to tell whether order data changes.
bool COrderDocumentEngine::PrintOrderDocument(CWendleOrdersDlg& window, int mode, const CString& orderKey,
                                              const CString& orderCondition, const CString& documentName,
                                              const CString& templatePath, CString& batchFile,
                                              CDBAccess& database, int kind, const CString& lineFilter,
                                              const CString& printer, const CString& supplier,
                                              int printMode) {
    DocumentRunState& state = window.GetDocumentRun();
    // Order 1001 for supplier "North" gives "#1001North#". The signs at both ends and the supplier
    // make it possible for one order to have a purchase order for each supplier, while a further
    // row with the same supplier is refused. The document kind is no part of the key.
    const CString key = "#" + orderKey + supplier + "#";
    if (!state.WrittenKeys.insert(key.str()).second)
        return false;
    const bool stamped =
        mode == kDocumentsPrint &&
        (kind == DocumentKindPackingList || kind == DocumentKindInvoice || kind == DocumentKindPurchaseOrder);
    // Queued before the document is written: writing it may end its job.
    if (stamped)
        state.PendingStamps.push_back({kind, orderCondition, atol(orderKey)});
    const bool written = WriteOrderDocument(window, mode, documentName, templatePath, orderKey, batchFile,
                                            database, lineFilter, printer, printMode);
    // The last entry is still this document's own: WriteOrderDocument returns false only before it
    // outputs a job, and so before the queue could have been emptied.
    if (!written && stamped && !state.PendingStamps.empty())
        state.PendingStamps.pop_back();
    return written && stamped;
}

// Runs one document command from start to end. A condition passed in is used as it is, together
// with the ids given; an empty one makes the window supply both. An emailTemplate of -1 means the
// template set in the document choice.
void COrderDocumentEngine::ProcessDocuments(CWendleOrdersDlg& window, int mode, const CString& conditionIn,
                                            const CString& orderIdsIn, long emailTemplate) {
    if (mode != kDocumentsPrint && mode != kDocumentsOpen && mode != kDocumentsEmail &&
        mode != kDocumentsPickingList && mode != kDocumentsSalesReport && mode != kDocumentsProfitReport)
        return;
    RunReported(kOrderDocumentEngineTitle, [&] {
        const COrderDocumentChoice& choice = window.GetDocumentChoice();
        const bool report = choice.bDocReport;
        if (window.HasWindowWork())
            window.GetWindowSide()->TakeDialogData();
        window.ShowFeaturesHint();
        // Every way out of the normal flow below has to pass EndOrderUpdate, including the early
        // return when the window supplies no orders.
        window.BeginOrderUpdate();
        const COrderDocumentOptions& documents = window.GetDocumentOptions();

        // Each piece added to this filter starts with " AND ", so it can be appended to any
        // condition, and leaving it empty filters nothing.
        CString lineFilter;
        if ((documents.bDisplayOnlyIncludeSelectedLines || report) &&
            window.GetOrderList().m_bViewShowsOrderLines && !window.IsSilent()) {
            CString lineIds;
            if (window.GetSelectedOrderIds(&lineIds, false, true) && !lineIds.IsEmpty())
                lineFilter.Format(" AND [TOrderLine].[nOrderLineSeq] in (%s)", (LPCTSTR)lineIds);
        }
        // E-mails and the sales and profit reports keep lines with nothing shipped, whatever this
        // option says.
        if ((mode == kDocumentsPrint || mode == kDocumentsOpen || mode == kDocumentsPickingList) &&
            !documents.bDisplayZeroShippedItems)
            lineFilter += " AND [TOrderLine].[nShipped] > 0";

        CString condition = conditionIn;
        CString orderIds = orderIdsIn;
        if (condition.IsEmpty() && !window.GetDocumentOrderIds(CString(), condition, orderIds, mode)) {
            window.EndOrderUpdate(false, CString(), nullptr, false, false, nullptr);
            return;
        }
        CString lineCondition;
        lineCondition.Format("[TOrderLine].[nOrderSeq] IN (%s)", (LPCTSTR)orderIds);

        CString statusCondition;
        if (mode == kDocumentsPrint || mode == kDocumentsOpen) {
            const char* statusColumn = nullptr;
            // The first kind chosen decides alone. If invoices are chosen with their option off,
            // no status is tested, even when another kind's option is on.
            if (choice.bDocInvoice)
                statusColumn = documents.InvoiceOptions.m_bPrintIfNotPrinted ? "nInvoiceStatus" : nullptr;
            else if (choice.bDocPackingList)
                statusColumn =
                    documents.PackingListOptions.m_bPrintIfNotPrinted ? "nPackingListStatus" : nullptr;
            else if (choice.bDocPurchaseOrder)
                statusColumn =
                    documents.PurchaseOrderOptions.m_bPrintIfNotPrinted ? "nPurchaseOrderStatus" : nullptr;
            if (statusColumn) {
                // Kept apart from the condition as well, because a run read in parts builds a new
                // filter for each part and has to add the status test again.
                statusCondition = CString(statusColumn) + " = 0";
                if (!condition.IsEmpty())
                    condition += " AND ";
                condition += statusCondition;
            }
        }

        // A discount is money: it is on the invoice but never packed, picked or bought.
        const CString goodsLines = " AND " + GoodsLineCondition("[TOrderLine].[sItemID]");

        CDBAccess database;
        const long templateNumber = emailTemplate == -1 ? choice.nEmailTemplate : emailTemplate;
        const CReportPageSettings& purchasePage = documents.PurchaseOrderOptions;
        bool perSupplier = choice.bDocPurchaseOrder && purchasePage.m_bUseSuppliers;
        // The suffix completes the column name: setting "1" gives sSupplier, "2" gives sSupplier2
        // and anything else sSupplier3.
        CString supplierSuffix = "3";
        if (purchasePage.m_strSupplierToUse == "1")
            supplierSuffix.Empty();
        else if (purchasePage.m_strSupplierToUse == "2")
            supplierSuffix = "2";
        if (mode == kDocumentsEmail) {
            // Mailing suppliers goes by the first supplier column, whatever the purchase order page.
            COrderEmailSender* sender = GetOrderEmailSender();
            if (sender && sender->SendsToSupplier(window, static_cast<int>(templateNumber))) {
                perSupplier = true;
                supplierSuffix.Empty();
            } else if (perSupplier)
                supplierSuffix.Empty();
        }

        // A report reads every line of the run in its own sort, once and forwards only, on a
        // connection of its own that the driver lets read row by row: read whole (by the recordset
        // or by the driver) the lines cost tens of kilobytes an order until the report was printed.
        // That connection runs nothing else, so no transaction can end its read early.
        const bool reportRun = report && mode >= kDocumentsPickingList;
        CDatabase reportRows;
        CDatabase* reportConnection = reportRun ? database.GetDatabase().OpenRowReader(reportRows) : nullptr;
        // A report asks about every order of the run for its rows, held open while it is printed,
        // and again for each of its entries: the run's list stands in a table of each connection,
        // not in each of those statements.
        if (reportRun && conditionIn.IsEmpty() && database.GetDatabase().IsSQLite()) {
            StoreRunOrderList(database.GetDatabase(), false, orderIds);
            // OpenRowReader can hand back the main connection itself, in which case the table has
            // just been filled.
            if (reportConnection != &database.GetDatabase())
                StoreRunOrderList(*reportConnection, false, orderIds);
            // This overwrites the condition completely, which is why only a run that was not given
            // a condition of its own comes here.
            condition = RunOrderListCondition("[TOrder].[nOrderSeq]", false);
            lineCondition = RunOrderListCondition("[TOrderLine].[nOrderSeq]", false);
        }
        CSubstData rs(reportRun ? reportConnection : &database.GetDatabase());
        rs.m_strFilter = condition;
        std::unique_ptr<COrderReport> orderReport;
        if (reportRun) {
            orderReport = std::make_unique<COrderReport>(window, database, mode);
            bool joinProducts = false;
            // GetSort also reports through joinProducts whether the report needs the product
            // tables, so it must be called before the join is decided below.
            rs.m_strSort = orderReport->GetSort(joinProducts);
            rs.m_strFilter += lineFilter;
            if (mode == kDocumentsPickingList)
                rs.m_strFilter += goodsLines;
            // A sort that names a product column fails as SQL unless the product tables are
            // joined, so the sort text is checked as well as the report's own wish.
            rs.m_bWithProducts = joinProducts || rs.m_strSort.Find("TProduct") >= 0;
        } else if (perSupplier) {
            // Each supplier comes from the goods it supplies.
            rs.m_strFilter += goodsLines;
            // The order number comes first, so that the rows of one order stay together with its
            // suppliers grouped inside it. The product join is needed for these columns.
            rs.m_strSort = "[TOrder].[nOrderSeq], [TProductMain].[sSupplier], [TProductMain].[sSupplier2], "
                           "[TProductMain].[sSupplier3]";
            rs.m_bWithProducts = TRUE;
        } else {
            rs.m_strSort = ViewSort(window);
            rs.m_bWithProducts = rs.m_strSort.Find("TProduct") >= 0;
        }
        // Printed documents come in order-number order when no view column sorts them, so a long
        // run of them can be read in parts.
        const std::vector<CString> parts = (mode == kDocumentsPrint || mode == kDocumentsOpen) &&
                                                   conditionIn.IsEmpty() && !orderReport && !perSupplier &&
                                                   rs.m_strSort.IsEmpty()
                                               ? PrintRunParts(orderIds)
                                               : std::vector<CString>();
        size_t part = 0;
        // Starts again from the ids of the current part, giving for example that part's order
        // condition followed by " AND nInvoiceStatus = 0". The line filter is left out here, since
        // it is applied when each document's lines are loaded.
        auto partFilter = [&] {
            CString filter = OrderCondition(parts[part]);
            if (!statusCondition.IsEmpty())
                filter += " AND " + statusCondition;
            return filter;
        };
        DocumentRunState& state = window.GetDocumentRun();
        // The orders done: an order is read once for each of its lines and written once.
        std::unordered_set<long> processed;
        // The end of the last part; a part with nothing left to print is passed over. No order of
        // an earlier part comes again, so what was kept to write each once starts afresh with each.
        auto atEnd = [&] {
            // A loop and not a single test, because several parts in a row may have nothing left
            // to print. Without parts the condition is false at once and this is a plain end test.
            while (rs.IsEOF() && part + 1 < parts.size()) {
                ++part;
                rs.m_strFilter = partFilter();
                rs.Requery();
                processed.clear();
                state.WrittenKeys.clear();
            }
            return static_cast<bool>(rs.IsEOF());
        };
        if (!parts.empty())
            rs.m_strFilter = partFilter();
        if (orderReport)
            rs.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
        else
            rs.Open();

        // Becomes true when a document due for stamping has been written, without waiting to see
        // whether its job prints.
        bool changed = false;
        CString batchFile;
        // Asked through atEnd because the first part may be empty while a later one still has
        // orders.
        const bool found = !atEnd();
        if (!found) {
            MessageBoxA(nullptr, "No orders have been found to print", "Fennick Order Processing", MB_OK);
        } else {
            if (mode != kDocumentsEmail) {
                batchFile = GetBatchFileName();
                state.sFirstBatchFile = batchFile;
            }
            // The renderer boots while the pages are built.
            if (mode == kDocumentsPrint)
                window.GetRenderer()->Prepare();
            // The run state belongs to the window and outlives a run. Without these resets a label
            // sheet or a stamp left from an earlier run would be carried into this one.
            state.WrittenKeys.clear();
            state.bLabelTemplate = false;
            state.nLabelPosition = 0;
            state.nLabelsPerSheet = 0;
            state.bPrintEachSheet = false;
            state.nDocumentsInBatch = 0;
            state.nBatchSerial = 0;
            state.PendingStamps.clear();
            state.sKeepName = KeptDocumentsName(choice, mode, CTime::GetCurrentTime());
            // A silent run takes its total from the window's number of orders to process, any
            // other run from the orders ticked in the list.
            const long total =
                window.IsSilent() ? window.GetOrdersToProcess() : window.GetOrderList().GetCheckedCount();

            // The run's own orders object says where its data folder is; it is not the process's.
            const CString dataFolder = GetDataFolder(&window, true);
            const CString packingListTemplate = documents.PackingListOptions.GetTemplatePath(dataFolder);
            const CString invoiceTemplate = documents.InvoiceOptions.GetTemplatePath(dataFolder);
            const CString purchaseOrderTemplate = documents.PurchaseOrderOptions.GetTemplatePath(dataFolder);
            // Remembers the page settings of the last kind handled, because the job still open
            // after the loop is output without a kind at hand.
            CString finalPrinter;
            int finalPrintMode = 0;
            // Where an order's further rows are passed over once it is written.
            const bool onceEach =
                !report && !choice.bDocPurchaseOrder && !(mode == kDocumentsEmail && perSupplier);
            // Counts orders, not rows: reports and purchase orders read a row for each line.
            COrderProgress progress(window, total);
            size_t progressPart = part;
            // A run may be asked to stop between two orders' documents: the documents of the job
            // not yet printed are dropped unstamped, so their orders print at the next try.
            const bool stoppable = mode == kDocumentsPrint && onceEach;
            bool stopped = false;
            for (; !atEnd(); rs.MoveNext()) {
                // The part number changes inside atEnd, so the loop notices it here and lets the
                // progress count start afresh with the orders of the new part.
                if (part != progressPart) {
                    progress.ForgetOrdersMet();
                    progressPart = part;
                }
                CString orderKey;
                orderKey.Format("%ld", rs.m_nOrderSeq);
                CString orderCondition;
                orderCondition.Format(" [TOrder].[nOrderSeq] = %ld", rs.m_nOrderSeq);
                // Tested before the stop request and the progress, so the further rows of an order
                // already done affect neither.
                if (onceEach && processed.count(rs.m_nOrderSeq) > 0)
                    continue;
                if (stoppable && afx::PollStopRequest()) {
                    stopped = true;
                    break;
                }
                progress.Order(rs.m_nOrderSeq);

                CString supplier;
                CString supplierCondition;
                if (perSupplier) {
                    // Must read the same column that the suffix names in the SQL condition, or the
                    // supplier in the key and the lines on the document would not belong together.
                    supplier = supplierSuffix.IsEmpty() ? rs.m_sSupplier
                               : supplierSuffix == "2"  ? rs.m_sSupplier2
                                                        : rs.m_sSupplier3;
                    // With suffix "2" and supplier "North" this adds " AND
                    // [TProductMain].[sSupplier2] = 'North'". Lines without a supplier form a
                    // group of their own, which has to match both an empty text and a null.
                    if (!supplier.IsEmpty())
                        supplierCondition.Format(" AND [TProductMain].[sSupplier%s] = '%s'",
                                                 (LPCTSTR)supplierSuffix, (LPCTSTR)EscapeSqlQuotes(supplier));
                    else
                        supplierCondition.Format(" AND ([TProductMain].[sSupplier%s] = '' OR "
                                                 "IsNull([TProductMain].[sSupplier%s]))",
                                                 (LPCTSTR)supplierSuffix, (LPCTSTR)supplierSuffix);
                }

                if (mode == kDocumentsEmail) {
                    COrderEmailSender* sender = GetOrderEmailSender();
                    // Without a sender no later order could be mailed either, so the loop ends
                    // after one message. A mail that fails ends it too.
                    if (!sender) {
                        ReportServiceNotAvailable("E-mailing orders");
                        break;
                    }
                    if (!sender->EmailOrder(window, rs.m_nOrderSeq, lineFilter + supplierCondition,
                                            static_cast<int>(templateNumber), 0, database))
                        break;
                } else if (orderReport) {
                    orderReport->AddRow(rs, batchFile, lineCondition, lineFilter);
                } else {
                    // The template path and page are held by reference, so the array must not
                    // outlive the strings and options declared before the loop.
                    struct Kind {
                        bool flag;
                        const char* name;
                        const CString& templatePath;
                        const CReportPageSettings& page;
                        int kind;
                        CString lineFilter;
                        CString supplier;
                    };
                    // Invoices get an empty line filter, so neither the selected lines nor the
                    // shipped quantity limit them. Only purchase orders pass a supplier, which
                    // then becomes part of the key that detects repeats.
                    const Kind kinds[] = {
                        {choice.bDocPackingList, "Packing List", packingListTemplate,
                         documents.PackingListOptions, DocumentKindPackingList, lineFilter + goodsLines,
                         CString()},
                        {choice.bDocInvoice, "Invoice", invoiceTemplate, documents.InvoiceOptions,
                         DocumentKindInvoice, CString(), CString()},
                        {choice.bDocPurchaseOrder, "Purchase Order", purchaseOrderTemplate,
                         documents.PurchaseOrderOptions, DocumentKindPurchaseOrder,
                         lineFilter + goodsLines + supplierCondition, perSupplier ? supplier : CString()},
                    };
                    for (const Kind& kind : kinds) {
                        if (!kind.flag)
                            continue;
                        if (PrintOrderDocument(window, mode, orderKey, orderCondition, kind.name,
                                               kind.templatePath, batchFile, database, kind.kind,
                                               kind.lineFilter, kind.page.m_strPrinter, kind.supplier,
                                               kind.page.m_nPrintMode))
                            changed = true;
                        finalPrinter = kind.page.m_strPrinter;
                        finalPrintMode = kind.page.m_nPrintMode;
                    }
                }
                if (onceEach)
                    processed.insert(rs.m_nOrderSeq);
            }
            progress.Finish();

            // Only the job still being built is thrown away, with its half-filled sheet and its
            // file. Jobs output earlier in the run keep their result, and their orders keep their
            // stamps.
            if (stopped) {
                g_Log.AddLine("Printing stopped: the documents not yet printed are left for the next run");
                state.Text = ValueText();
                std::remove(ToSystemPath(batchFile).GetString());
            } else if (state.Text.GetLength() != 0) {
                CompleteLabelSheet(window, batchFile);
            }
            // The last sheet has to be in the file by now, since the tests below look at whether
            // the file holds a document.
            if (stopped) {
                // Nothing of the unprinted job is output or stamped.
            } else if (orderReport) {
                // The ids are listed as picked only if the file has content, the report finished
                // successfully and it was a picking list, in that order; Finish is not called for
                // an empty file.
                if (BatchFileHasDocument(batchFile) &&
                    orderReport->Finish(batchFile, window.GetRenderer(), state.sKeepName) &&
                    mode == kDocumentsPickingList)
                    AddToCommaList(state.Printed.pickingList, orderIds);
            } else if (BatchFileHasDocument(batchFile))
                OutputBatch(window, mode, batchFile, finalPrinter, finalPrintMode, database);
            // After a stop the queue still holds the dropped documents. Clearing it makes sure
            // that no later job stamps them as printed.
            state.PendingStamps.clear();
        }
        rs.Close();

        CString idsCondition;
        idsCondition.Format(" [TOrder].[nOrderSeq] IN (%s)", (LPCTSTR)orderIds);
        // A run read in parts is stamped through the run's table too, not by a statement naming
        // every order.
        if (changed && !parts.empty() && database.GetDatabase().IsSQLite()) {
            StoreRunOrderList(database.GetDatabase(), false, orderIds);
            idsCondition = " " + RunOrderListCondition("[TOrder].[nOrderSeq]", false);
        }
        // Closes the update begun at the top, also when no orders were found; changed is then
        // false.
        window.EndOrderUpdate(changed, idsCondition, &database, false, false, nullptr);
        if (window.HasWindowWork())
            window.GetWindowSide()->SetStatusText(CString());
    });
}

void InstallOrderDocumentEngine() {
    // A static object lives until the program ends, so the pointer handed over stays valid for as
    // long as documents can be asked for. Further calls register the same engine again.
    static COrderDocumentEngine engine;
    SetOrderDocumentService(&engine);
}
