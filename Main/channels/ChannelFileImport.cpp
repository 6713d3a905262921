/*
 * Turns a channel's order file into stored customers, orders and order lines. Import wraps the run
 * in the common failure report and afterwards has the lines of the imported orders recalculated.
 * ImportFile makes the work copies, has the columns remapped, picks the layout by column count and
 * hands the reader to ImportRecords. That loop fills m_Row with a record's columns followed by the
 * item area, and WriteOrderRecord has the importer's overrides fill the base's slots from it, one
 * order at a time. Order keys gathered beforehand in m_ShortRecords and m_Refused decide which
 * records are left out.
 */
#include "Main/channels/ChannelFileImport.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/VatSplitSettings.h"
#include "Main/channels/WorkLineReader.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/FileColumns.h"
#include "Main/import/FileImportSteps.h"
#include "Main/import/NativeImportOptions.h"

#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

CChannelFileImport::CChannelFileImport(const ChannelImportParameters& parameters,
                                       const OrderImporterValues& values)
    : COrderImport(values.updateStockWhenPaid, values.importCurrency, values.taxModel, values.settingsNumber,
                   values.overwriteExisting, values.confirmEachOrder, values.vatPercentage,
                   parameters.channel, values.verbose, values.nextInvoiceNumber, nullptr, false,
                   values.importProductDetails, values.updateStockFromProducts, values.productSection,
                   values.site, values.adjustShipVat, nullptr),
      m_strFilePath(values.fileName), m_Parameters(parameters) {
    // Item columns count from 1, so element 0 stays unused: columns 3 and 5 give a vector of six
    // with true at 3 and 5. ReadRowField indexes it with its own count from 1.
    for (int column : m_Parameters.itemColumns) {
        if (column >= static_cast<int>(m_ItemColumn.size()))
            m_ItemColumn.resize(column + 1, false);
        m_ItemColumn[column] = true;
    }
}

bool CChannelFileImport::Import(long& count) {
    bool imported = false;
    const int indent = g_Log.GetIndent();
    m_bRecordsRead = false;
    const bool ran = RunReported(m_Parameters.title, [&] {
        SetErrorStep(-3);
        imported = ImportFile(count);
        // The result of ImportFile is not asked here: orders written before a bad record stay
        // stored, so their lines are settled even when the import as a whole returns false.
        if (!m_bRecordsRead || !m_Parameters.reconcile)
            return;
        const CString orders = GetImportedOrders();
        if (m_Parameters.validationLoggedAlways || !orders.IsEmpty())
            g_Log.AddLine("Validating orderlines against main orders");
        if (!orders.IsEmpty())
            RecalculateImportedLines(orders);
    });
    // A failure caught during the recalculation comes after imported was set, so ran has to be
    // joined in or the import would still report success.
    imported = imported && ran;
    // A failure leaves the log where it found it, whatever step it cut short.
    g_Log.Indent(indent - g_Log.GetIndent());
    return imported;
}

void CChannelFileImport::LogAndReport(const CString& text) {
    g_Log.AddLine(text);
    // A silent run's report would only repeat the line in the run log.
    if (!g_Log.IsSilent())
        ReportFailureText(text, m_Parameters.title.caption);
}

bool CChannelFileImport::ImportFile(long& count) {
    g_Log.AddLine("");
    CString line;
    line.Format("Processing %s...", m_strFilePath);
    g_Log.AddLine(line);
    CLogIndentScope processing;

    ImportWorkFiles work;
    work.copy = work.MakeCopy();
    if (work.copy.IsEmpty()) {
        g_Log.AddLine("Can't make temporary file");
        return false;
    }
    std::error_code error;
    // The overload with an error code reports a failed copy through error and not by an exception,
    // so the message can name both paths and the code.
    std::filesystem::copy_file(ToSystemPath(m_strFilePath).GetString(), work.copy.GetString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        line.Format("Can't copy %s to %s (%ld), is the file to process location correct?", m_strFilePath,
                    work.copy, static_cast<long>(error.value()));
        LogAndReport(line);
        return false;
    }
    work.second = work.copy + "2";
    // Cleared before PrepareWorkFile, because an override may already call AddPreparedRemovedLines
    // or RefuseOrders there. Clearing any later would lose what it recorded.
    m_nPreparedRemoved = 0;
    m_PreparedRefused.clear();
    m_RefusedMet.clear();
    if (!PrepareWorkFile(work.copy, work.second))
        return false;
    ReadSettings();

    // The separator and expected header are read from m_Parameters only now, since PrepareWorkFile
    // may have changed them to suit the file it found.
    ColumnRemapReport report;
    work.remapped =
        RemapFileColumns(work.second, m_Parameters.expectedHeader, m_Parameters.keyColumn, '"',
                         m_Parameters.keepQuotesInRewrite, m_Parameters.separator, true, false, &report);
    if (work.remapped.IsEmpty())
        return false;
    // The keys are stored without quotes because ReadRecord strips them from keyValue too. With
    // quotes kept on one side the lookup in ImportRecords would never match.
    m_ShortRecords.clear();
    for (const ColumnRemapReport::Fault& fault : report.faults)
        m_ShortRecords.insert(StripQuotes(fault.mainField));
    m_Refused = FindOrdersToRefuse(work.remapped, m_Parameters.separator, m_Parameters.keyColumn,
                                   m_Parameters.grouping);
    // Inserting into a map leaves existing keys alone: an order refused on both grounds keeps the
    // reason found in the remapped file.
    m_Refused.insert(m_PreparedRefused.begin(), m_PreparedRefused.end());

    g_Log.AddLine("Find file format");
    CDelimitedFileReader reader('"', true, m_Parameters.separator, true);
    if (!reader.Open(work.remapped, 0, false)) {
        line.Format("Can't open %s (%ld)", work.remapped, static_cast<long>(errno));
        g_Log.AddLine(line);
        return false;
    }
    TakeImportedOrders();

    const long columns = reader.GetHeaderCount();
    // Layout numbers count from 1, and 0 means that none matched. The loop runs to the end, so of
    // two layouts with the same column count the later one is taken.
    m_nLayoutNumber = 0;
    for (size_t i = 0; i < m_Parameters.layouts.size(); ++i)
        if (m_Parameters.layouts[i].columns == columns)
            m_nLayoutNumber = static_cast<int>(i) + 1;
    if (m_nLayoutNumber == 0) {
        line.Format("Unrecognised format (%ld columns)", columns);
        g_Log.AddLine(line);
        const CString looksLike = CheckFileType(columns);
        if (!looksLike.IsEmpty())
            g_Log.AddLine(looksLike);
        return false;
    }
    m_nColumns = static_cast<int>(columns);
    // Stays 0, the first column, when no header name equals the key column.
    m_nKeyIndex = 0;
    for (int i = 0; i < reader.GetHeaderNames().GetSize(); ++i)
        if (reader.GetHeaderNames()[i] == m_Parameters.keyColumn) {
            m_nKeyIndex = i;
            break;
        }
    {
        const CString& name = m_Parameters.layouts[m_nLayoutNumber - 1].name;
        CLogIndentScope deeper;
        line.Format("%ld fields per item found (%s format)", columns,
                    name.IsEmpty() ? OrderTypeName() : name);
        g_Log.AddLine(line);
    }
    g_Log.AddLine("Checking each line conforms to format found");

    // From here on Import goes on to the recalculation, even if records are refused. The returns
    // above leave the flag false and skip it.
    m_bRecordsRead = true;
    long removed = 0;
    bool whole = true;
    {
        CLogIndentScope checking;
        // FinishRecords runs even when the loop stopped early, and before m_nPreparedRemoved is
        // read below, so lines it adds through AddPreparedRemovedLines still reach the summary.
        whole = ImportRecords(reader, count, removed);
        FinishRecords();
    }
    if (m_nPreparedRemoved > 0) {
        removed += m_nPreparedRemoved;
        whole = false;
    }
    line.Format("%ld items successfully processed. %ld line%s removed", count, removed,
                removed == 1 ? "" : "s");
    g_Log.AddLine(line);
    LogOrdersAlreadyStored();
    // A line the rewrite left out for want of an order key is in no order: the file is kept for a
    // person to see. When no line had one, the file is another channel's.
    if (report.withoutMainField > 0 && m_nRecords == 0) {
        line.Format("None of the %ld lines of the file is an order of %s: no %s value",
                    report.withoutMainField, OrderTypeName(), m_Parameters.keyColumn);
        g_Log.AddLine(line);
    } else if (m_nRecords == 0 && !report.broken) {
        g_Log.AddLine("The file holds no orders");
    }
    // Lines lost in the rewrite never reached ImportRecords, so its result cannot show them and
    // the import is marked as not whole here.
    if (report.broken || report.withoutMainField > 0)
        whole = false;
    reader.Close();
    return whole;
}

bool CChannelFileImport::PrepareWorkFile(const CString& copy, const CString& second) {
    return CopyWithoutBlankLines(copy, second);
}

bool CChannelFileImport::CopyEditedWorkLines(const CString& copy, const CString& second,
                                             const WorkLineEdit& edit) {
    g_Log.AddLine("Removing blank lines");
    CString message;
    CWorkLineReader reader;
    if (!reader.Open(copy)) {
        message.Format("Can't open %s (%ld)", copy, static_cast<long>(errno));
        g_Log.AddLine(message);
        return false;
    }
    // Binary mode keeps the CR LF written below as it is. In text mode Windows would turn its LF
    // into another CR LF pair.
    std::ofstream out(second.GetString(), std::ios::binary | std::ios::trunc);
    if (!out) {
        message.Format("1. Can't open %s to write to (%ld)", second, static_cast<long>(errno));
        g_Log.AddLine(message);
        return false;
    }
    // The edit gets the reader as a function and not a finished line, so it may take several
    // source lines for one it gives back.
    const WorkLineSource next = [&reader](CString& line) { return reader.Next(line); };
    long dropped = 0;
    bool failed = false;
    CString line;
    while (edit ? edit(next, line) : next(line)) {
        // An edit can also drop a line by handing it back empty. It is then counted with the blank
        // lines in the log.
        if (line.IsEmpty()) {
            ++dropped;
            continue;
        }
        out << line.str() << "\r\n";
        if (!out) {
            message.Format("1. Can't write %s to %s (%ld)", line, second, static_cast<long>(errno));
            g_Log.AddLine(message);
            failed = true;
            // Clearing the stream state lets the following lines be tried and logged in their
            // turn. The failed flag remembers the error, which the stream no longer shows.
            out.clear();
        }
    }
    // Closing flushes the buffer, so a full disk may show only here. That is why the stream is
    // tested once more after it.
    out.close();
    if (failed || !out)
        return false;
    CLogIndentScope deeper;
    message.Format("%ld blank lines removed", dropped);
    g_Log.AddLine(message);
    return true;
}

// With 10 columns and item column 3, the first record's third field goes to m_Row[2] and is also
// appended at index 10. Later records of the group pass storeAtOwnPosition as false and only
// lengthen the item area.
void CChannelFileImport::ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) {
    SetErrorStep(-4);
    ++fieldNumber;
    if (storeAtOwnPosition && fieldNumber <= m_nColumns)
        m_Row[fieldNumber - 1] = field;
    if (fieldNumber < static_cast<int>(m_ItemColumn.size()) && m_ItemColumn[fieldNumber])
        m_Row.Add(field);
}

// The last record can set endOfFile and still be returned as true. The false comes from the next
// call, which stops at the test below.
bool CChannelFileImport::ReadRecord(CDelimitedFileReader& reader, bool& endOfFile, Record& record) {
    if (endOfFile)
        return false;
    reader.ReadRecord(endOfFile);
    record.fields = reader.GetRecordFields();
    record.count = reader.GetRecordFieldCount();
    record.line = reader.GetCurrentLine();
    // The line end of the last record makes no record of its own.
    if (endOfFile && record.count == 1 && record.fields[0].IsEmpty())
        return false;
    // Two keys are taken: key, from the fixed field keyField, joins records into a group, while
    // keyValue, from the key column, is matched against the short and refused orders. A record too
    // short for either gives an empty text.
    const int key = m_Parameters.keyField;
    record.key = record.fields.GetSize() > key ? StripQuotes(record.fields[key]) : CString();
    record.keyValue =
        m_nKeyIndex < record.fields.GetSize() ? StripQuotes(record.fields[m_nKeyIndex]) : CString();
    return true;
}

void CChannelFileImport::PlaceRecord(const Record& record, bool storeAtOwnPosition) {
    int fieldNumber = 0;
    // A separator at the end of the line closes one more, empty, field.
    for (int i = 0; i < record.count; ++i)
        ReadRowField(i < record.fields.GetSize() ? record.fields[i] : m_strEmpty, storeAtOwnPosition,
                     fieldNumber);
}

// Reads one record ahead: next is fetched before current is dealt with, so the end of a group is
// seen without losing the record that starts the following one.
bool CChannelFileImport::ImportRecords(CDelimitedFileReader& reader, long& count, long& removed) {
    bool whole = true;
    m_nRecords = 0;
    bool endOfFile = false;
    Record current;
    Record next;
    for (bool more = ReadRecord(reader, endOfFile, current); more;) {
        if (StopBeforeOrder(current.keyValue))
            return false;
        if (IsSkippedRecord(current.fields)) {
            // Reading straight into current is right here, because at the top of the loop next
            // holds no record still to be handled.
            more = ReadRecord(reader, endOfFile, current);
            continue;
        }
        ++m_nRecords;
        // The row is emptied and then sized to the layout's columns before anything is placed,
        // since ReadRowField appends item values behind whatever is there.
        m_Row.RemoveAll();
        m_Row.SetSize(m_nColumns);
        PlaceRecord(current, true);
        more = ReadRecord(reader, endOfFile, next);
        // A record the rewrite had to pad lost a field: its order is not taken at all.
        if (current.count != m_nColumns || m_ShortRecords.count(current.keyValue) > 0) {
            CString line;
            line.Format("Line has been removed - [%s]", current.line);
            g_Log.AddLine(line);
            // This counts records, not orders. When the key is in m_ShortRecords, the other
            // records of that order fail the same test and are removed one by one.
            ++removed;
            whole = false;
        } else {
            // Three records of one key, with 10 columns and 2 item columns, leave 16 values in
            // m_Row: the first record's 10 columns, then three pairs of item values.
            while (m_Parameters.grouping && more && next.key == current.key) {
                ++m_nRecords;
                PlaceRecord(next, false);
                more = ReadRecord(reader, endOfFile, next);
            }
            // Looked up only after the group was gathered, so the consecutive rows of a refused
            // order are used up together and none of them starts an order of its own.
            auto refused = m_Refused.find(current.keyValue);
            if (refused != m_Refused.end()) {
                m_RefusedMet.insert(refused->first);
                // Said once for an order, however many groups its rows make.
                if (!refused->second.IsEmpty()) {
                    g_Log.AddLine(OrderRefusalLine(refused->first, refused->second));
                    refused->second.Empty();
                    ++removed;
                }
                whole = false;
            } else {
                CleanFields();
                if (m_bConfirmEachOrder && !IsPaid()) {
                    if (m_bVerbose)
                        g_Log.AddLine("Order ignored, no payment received");
                } else if (WriteOrderRecord(count) == OrderResult::Failed) {
                    // Only Failed comes here. An order that was stored already is not counted as
                    // removed and leaves the import whole, as does an unpaid one passed over
                    // above.
                    ++removed;
                    whole = false;
                }
            }
        }
        std::swap(current, next);
    }
    return whole;
}

// ImportFile merges these into m_Refused once, just after the remapped file was searched, so a
// call from FinishRecords would come too late. The first reason given for a key is kept.
void CChannelFileImport::RefuseOrders(const std::map<CString, CString>& refused) {
    m_PreparedRefused.insert(refused.begin(), refused.end());
}

// Runs once the whole group is placed, so the item area is cleaned along with the columns. The
// keys were stripped separately in ReadRecord because the fields still had their quotes then.
void CChannelFileImport::CleanFields() {
    for (int i = 0; i < m_Row.GetSize(); ++i) {
        CString& field = m_Row[i];
        if (field.IsEmpty())
            continue;
        field = StripQuotes(field);
        if (m_Parameters.replaceNbsp)
            field.Replace("&nbsp;", " ");
    }
}

// Customers are written first because the order row stores their numbers; then come the row, its
// lines and the final write with the totals. The result starts as Failed, so an early return or a
// caught failure ends in EndOrder(false) without further marking.
CChannelFileImport::OrderResult CChannelFileImport::WriteOrderRecord(long& count) {
    if (!BeginOrder())
        return OrderResult::Failed;
    long orderSeq = -1;
    OrderResult result = OrderResult::Failed;
    // A fault left by the previous order would otherwise refuse this one.
    ClearValueFault();
    // A value that cannot be stored as it stands refuses the order: nothing of it is kept.
    const auto refused = [&] {
        if (!HasValueFault())
            return false;
        ValueFault& fault = CurrentValueFault();
        if (fault.column.IsEmpty())
            fault.column = ColumnOfValue(fault.text);
        g_Log.AddLine(ValueFaultLine(m_arrOrder[kOrderSalesNum].IsEmpty() ? Field(m_nKeyIndex)
                                                                          : m_arrOrder[kOrderSalesNum]));
        return true;
    };
    RunReported(m_Parameters.title, [&] {
        SetErrorStep(-3);
        ClearCustomerSlots();
        FillCustomer(kCustomerInvoice);
        const long invoiceSeq = WriteCustomer(kCustomerInvoice);
        if (invoiceSeq == -1)
            return;
        // Without this, a slot that the importer leaves unset for the delivery customer would
        // carry over the invoice customer's value.
        ClearCustomerSlots();
        FillCustomer(kCustomerDelivery);
        const long deliverySeq = WriteCustomer(kCustomerDelivery);
        if (deliverySeq == -1)
            return;
        ClearOrderSlots();
        FillOrder();
        if (refused())
            return;
        CStringArray& slot = m_arrOrder;
        // Set after FillOrder, so the frame's values replace anything the importer put into these
        // slots.
        slot[kOrderInvoiceSeq] = FormatLongText(invoiceSeq);
        slot[kOrderDeliverySeq] = FormatLongText(deliverySeq);
        const bool numbered = m_pLastInvoiceNumber && !m_pLastInvoiceNumber->IsEmpty();
        slot[kOrderInvoiceNumber] = numbered ? *m_pLastInvoiceNumber : FallbackInvoiceNumber();
        slot[kOrderColourSeq] = "-1";
        slot[kOrderInvoiceStatus] = "0";
        slot[kOrderPackingListStatus] = "0";
        bool ignored = false;
        orderSeq = BeginOrderRow(ignored);
        if (orderSeq == -1)
            return;
        if (ignored) {
            result = OrderResult::Existing;
            return;
        }
        if (!WriteLines(orderSeq))
            return;
        // The check that follows catches faults in the totals and also those that QuantityOf or
        // AmountPence noted while WriteLines ran.
        FillTotals();
        if (refused())
            return;
        if (FinishOrderRow(orderSeq) == -1 || !AfterFinalWrite(orderSeq))
            return;
        result = OrderResult::Written;
    });
    if (result != OrderResult::Written) {
        // An order that was there already keeps its customers as they were too.
        EndOrder(false);
        return result;
    }
    // Counting comes after this test, so count holds only orders that were really kept.
    if (!KeepImportedOrder(orderSeq))
        return OrderResult::Failed;
    ++count;
    CString line;
    line.Format("Order added for: %s", m_arrCustomer[kCustName]);
    g_Log.AddLine(line);
    return result;
}

bool CChannelFileImport::WriteProductLine(double costPrice) {
    LookupLineProduct(costPrice);
    UpdateStockForLine();
    return WriteOrderLine() != -1;
}

void CChannelFileImport::ClearLineSlots() {
    for (int i = 0; i < kLineSlots; ++i)
        m_arrOrderLine[i].Empty();
}

void CChannelFileImport::ClearOrderSlots() {
    for (int i = 0; i < kOrderSlots; ++i)
        m_arrOrder[i].Empty();
}

void CChannelFileImport::ClearCustomerSlots() {
    for (int i = 0; i < kCustomerSlots; ++i)
        m_arrCustomer[i].Empty();
}

// Stops at m_nColumns even if the row is longer, so a column number too high gives the empty text
// and not an item value. The reference points into m_Row and holds only until the row changes.
const CString& CChannelFileImport::Field(int column) const {
    return column >= 0 && column < m_nColumns && column < m_Row.GetSize() ? m_Row[column] : m_strEmpty;
}

// With 10 columns and 2 item columns, index 2 is the second record's first item value, at position
// 12. A negative index is refused because it would land among the columns.
const CString& CChannelFileImport::ItemValue(int index) const {
    const int position = m_nColumns + index;
    return index >= 0 && position < m_Row.GetSize() ? m_Row[position] : m_strEmpty;
}

CString CChannelFileImport::ColumnName(int column) const {
    const CString& header = m_Parameters.expectedHeader;
    int start = 0;
    // For "A,B,C" and column 1, the first pass moves start to 2 and the second returns "B". The
    // test includes the header's length so that an empty name after a closing separator still
    // counts as a column.
    for (int i = 0; start <= header.GetLength(); ++i) {
        int end = header.Find(m_Parameters.separator, start);
        if (end < 0)
            end = header.GetLength();
        if (i == column)
            return header.Mid(start, end - start);
        start = end + 1;
    }
    return CString();
}

CString CChannelFileImport::ItemColumnName(int part) const {
    // The item area takes a record's item columns in the order they stand in it.
    std::vector<int> columns = m_Parameters.itemColumns;
    std::sort(columns.begin(), columns.end());
    // Item columns given as 7 and 3 are sorted to 3 and 7, so part 0 is column 3, asked for as
    // ColumnName(2) because that counts from 0.
    return part >= 0 && part < static_cast<int>(columns.size()) ? ColumnName(columns[part] - 1) : CString();
}

// The first column with the same text gives the name, even if another holds it too. Item values of
// the group's later records are not searched.
CString CChannelFileImport::ColumnOfValue(const CString& text) const {
    for (int column = 0; column < m_nColumns && column < m_Row.GetSize(); ++column)
        if (m_Row[column] == text)
            return ColumnName(column);
    return CString();
}

// The number is returned even when the text is faulty; the noted fault refuses the order at the
// next check in WriteOrderRecord.
long CChannelFileImport::QuantityOf(const CString& text, const CString& column) {
    CheckNumberField(text, column);
    return AfxAtol(text);
}

long long CChannelFileImport::AmountPence(const CString& text, const CString& column) {
    CheckNumberField(text, column);
    return TruncatedPence(text);
}

CString CChannelFileImport::PenceText(long long pence) {
    CString text;
    text.Format("%.2f", static_cast<double>(pence) * 0.01);
    return text;
}

CString CChannelFileImport::UnitPriceText(long long linePence, long quantity) {
    CString text;
    // 1000 pence over 3 pieces gives "3.33", so unit price times quantity can miss the line total
    // by a penny. A quantity below 1 counts as 1.
    text.Format("%.2f", static_cast<double>(linePence) * 0.01 / (quantity > 0 ? quantity : 1));
    return text;
}

CString CChannelFileImport::RateText(double rate) {
    CString text;
    text.Format("%0.2f%%", rate);
    return text;
}

// The cast cuts toward zero: "1.239" gives 123 pence, where NearestPence gives 124.
long long CChannelFileImport::TruncatedPence(const CString& text) {
    return static_cast<long long>(ParseAmount(StripCurrencySymbol(text)) * 100);
}

long long CChannelFileImport::NearestPence(const CString& text) {
    return RoundNearest(ParseAmount(StripCurrencySymbol(text)) * 100);
}

// A rate of 20 gives 12000, and NetOf then makes 1200 pence gross into 1200 * 10000 / 12000 = 1000
// net. A rate of 0 gives 10000, which leaves the gross unchanged.
long long CChannelFileImport::VatDivisor(double rate) {
    return static_cast<long long>((rate + 100) * 100);
}

CString CChannelFileImport::OrderTypeName() const {
    return GetOrderTypeName(m_Parameters.orderType);
}

VatSplitNames VatSplitNames::OfPrefix(const CString& prefix) {
    // The values fill the struct by position, so their order must stay that of its members.
    return {prefix + "SplitVAT", prefix + "VatCountryCodes", prefix + "DontSplitVat",
            prefix + "DontSplitVatLocations"};
}

// The commas around the lists let a code be looked for as a whole entry, such as ",FR,".
void CChannelFileImport::ReadVatSplitSettings(const VatSplitNames& names) {
    const VatSplitSettings stored = VatSplitSettings::Load(names, m_nSettingsNumber);
    m_bSplitVat = stored.split;
    m_strVatCountries = CommaWrappedList(stored.countries, kNativeDefaultVatCountries);
    m_bDontSplitVat = stored.dontSplit;
    m_strDontSplitVatLocations = CommaWrappedList(stored.locations, kNativeDefaultDontSplitLocations);
}
