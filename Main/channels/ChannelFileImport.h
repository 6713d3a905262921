#pragma once
// The one frame of every channel file importer: a work copy of the file without blank lines, its
// columns rewritten by name into the importer's layout, the layout told by its column count, then
// record by record (or group of consecutive records with one order key) the customers, the order
// and its lines through the base's writers, one transaction per order. Each importer states its
// parameters and fills the slots; the frame does the rest.
#include "Common/Settings/ErrorReport.h"
#include "Main/channels/WorkLineReader.h"
#include "Main/import/OrderImport.h"
#include "Main/import/OrderImporters.h"
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

class CDelimitedFileReader;

struct ChannelLayout {
    long columns = 0;
    // Shown in "%ld fields per item found (%s format)"; empty: the order type's display name.
    CString name;
};

// The four value names of a channel's VAT-split settings, under "\\FNKD", before the settings
// number is appended.
struct VatSplitNames {
    CString split;
    CString countries;
    CString dontSplit;
    CString locations;
    // prefix + "SplitVAT", "VatCountryCodes", "DontSplitVat", "DontSplitVatLocations".
    static VatSplitNames OfPrefix(const CString& prefix);
};

struct ChannelImportParameters {
    int orderType = 0;
    // The base's channel: product code column and the default date layout.
    long channel = 0;
    ErrorTitle title = ErrorTitle("Order Import Base");
    char separator = ',';
    // The layout's column names joined by the separator, and the column a record must fill.
    CString expectedHeader;
    CString keyColumn;
    // The field (from 0) of a record that holds its order key.
    int keyField = 0;
    bool keepQuotesInRewrite = true;
    // The first is layout 1, the next layout 2, ...
    std::vector<ChannelLayout> layouts;
    // Consecutive records with one order key make one order.
    bool grouping = false;
    // The columns (from 1) whose values are also appended to the item area, record after record.
    std::vector<int> itemColumns;
    // "&nbsp;" in a field becomes one blank.
    bool replaceNbsp = false;
    // "Validating orderlines against main orders" also when no order was imported.
    bool validationLoggedAlways = false;
    // The written lines are settled against their orders afterwards. Off for importers whose
    // lines already add up to the order's totals.
    bool reconcile = true;
};

class CChannelFileImport : public COrderImport {
public:
    CChannelFileImport(const ChannelImportParameters& parameters, const OrderImporterValues& values);

    // False after any failure it reported: the work copy not made or copied, the rewritten file
    // unreadable, no layout recognised, a record the rewrite could not read or left out for want
    // of an order key, a record a field short, an order that could not be written, or a caught
    // failure. Orders written before stay, each whole.
    bool Import(long& count) final;

    // The layout found; 0 before the check.
    int GetLayoutNumber() const { return m_nLayoutNumber; }

protected:
    // The work copy into the file the column rewrite reads: its blank lines left out. An importer
    // that cleans lines or finds its layout here may change the separator and expected header.
    virtual bool PrepareWorkFile(const CString& copy, const CString& second);
    // After the blank-line step: the importer's own settings.
    virtual void ReadSettings() {}
    // Taken when the paid-only flag is off, or when this says the order is paid.
    virtual bool IsPaid() = 0;
    // The customer slots for type kCustomerInvoice, then for kCustomerDelivery.
    virtual void FillCustomer(long type) = 0;
    // The order slots for the first write; the frame then sets the customers, the invoice number,
    // nColourSeq and the two statuses.
    virtual void FillOrder() = 0;
    // The discount line and the product lines of the written order (WriteProductLine each).
    virtual bool WriteLines(long orderSeq) = 0;
    // The order slots that change for the final write.
    virtual void FillTotals() {}
    // After the final write, in the order's transaction: what works on the stored lines.
    virtual bool AfterFinalWrite(long /*orderSeq*/) { return true; }
    // The invoice number of an order when the import does not number invoices.
    virtual CString FallbackInvoiceNumber() { return Field(0); }
    // The next field of the record, placed: at its own position when asked, and in the item area
    // when its column is an item column. fieldNumber counts from 1; it is 1 at a record's start.
    virtual void ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber);
    // Every position of the record (columns and item area) before the slots are filled.
    virtual void CleanFields();
    // A record that is no order and ends the group before it: it is passed over without a word
    // and not counted as removed.
    virtual bool IsSkippedRecord(const CStringArray& /*fields*/) { return false; }
    // After the last record: what the importer kept aside and no record took (reported here, and
    // counted with AddPreparedRemovedLines).
    virtual void FinishRecords() {}

    // The record's columns, then its item area.
    CStringArray& RowFields() { return m_Row; }
    int ColumnCount() const { return m_nColumns; }
    ChannelImportParameters& MutableParameters() { return m_Parameters; }

    // A column (from 0) of the record, or of the group's first record; empty beyond the layout.
    const CString& Field(int column) const;
    // The item values in the order they were read; empty beyond the last.
    const CString& ItemValue(int index) const;
    int ItemValueCount() const { return static_cast<int>(m_Row.GetSize()) - m_nColumns; }
    int ItemColumnCount() const { return static_cast<int>(m_Parameters.itemColumns.size()); }

    // The current line slots as a product line: product lookup, stock, then the write. costPrice
    // -1.0: none.
    bool WriteProductLine(double costPrice = -1.0);
    void ClearLineSlots();
    void ClearOrderSlots();
    void ClearCustomerSlots();

    // Pence helpers.
    static CString PenceText(long long pence);
    static CString RateText(double rate);
    // The unit price of a line of this total; a quantity of 0 never divides: the price is the total.
    static CString UnitPriceText(long long linePence, long quantity);
    // The amount text in pence, truncated or to the nearest penny; a leading currency sign is dropped.
    long long TruncatedPence(const CString& text);
    long long NearestPence(const CString& text);
    // A quantity, and a price, postage or total in pence (truncated), of the named column: a
    // non-empty text that does not read as a number refuses the order rather than read as 0.
    long QuantityOf(const CString& text, const CString& column);
    long long AmountPence(const CString& text, const CString& column);
    // The layout's name of a column (from 0), and of the column of an item value (from 0 within
    // an item's values).
    CString ColumnName(int column) const;
    CString ItemColumnName(int part) const;
    // The net of a gross amount at the divisor D = trunc((rate + 100) * 100), in whole-number
    // division.
    static long long NetOf(long long gross, long long divisor) { return gross * 10000 / divisor; }
    static long long VatDivisor(double rate);

    // Records the preparation of the work file left out, each logged: they count as removed lines
    // in the summary, and the import is not whole.
    void AddPreparedRemovedLines(long count) { m_nPreparedRemoved += count; }
    // Orders that what the preparation read refuses (by order key, with the reason the refusal
    // gives): each is refused by name when the orders file reaches it, as the frame's own are.
    void RefuseOrders(const std::map<CString, CString>& refused);
    // The order of the key was refused when the file reached it.
    bool WasRefused(const CString& key) const { return m_RefusedMet.count(key) > 0; }

    // The blank-line step with the importer's own edits: logs "Removing blank lines", reads the
    // work copy line by line (CWorkLineReader), lets edit give each line to write (every line as it
    // is when edit is empty), writes every non-empty one to second ending CR LF and logs how many
    // were left out. False, logged, when a file could not be read or written.
    bool CopyEditedWorkLines(const CString& copy, const CString& second, const WorkLineEdit& edit);

    CString OrderTypeName() const;
    // The channel's VAT-split settings for the import type's settings number into the base's
    // four members, the lists upper-cased and wrapped in commas; defaults for values not stored.
    void ReadVatSplitSettings(const VatSplitNames& names);
    const ChannelImportParameters& Parameters() const { return m_Parameters; }

    CString m_strFilePath;

private:
    // The name of the layout's column that holds the text in the record (or the group's first);
    // empty when none does.
    CString ColumnOfValue(const CString& text) const;
    // The line in the run log, and through the common report to a person at the keyboard.
    void LogAndReport(const CString& text);
    bool ImportFile(long& count);
    // The read loop; false when any record was removed or any order could not be written.
    bool ImportRecords(CDelimitedFileReader& reader, long& count, long& removed);
    // One record of the rewritten file as the reader gave it.
    struct Record {
        CStringArray fields;
        // With the empty field a separator at the line's end closes.
        int count = 0;
        CString line;
        // The first field: the grouping key.
        CString key;
        // The key column's value, as the column rewrite names a record it had to pad.
        CString keyValue;
    };
    // The next record; false at the end of the file.
    bool ReadRecord(CDelimitedFileReader& reader, bool& endOfFile, Record& record);
    // Its fields placed: at their own positions when asked, item columns also in the item area.
    void PlaceRecord(const Record& record, bool storeAtOwnPosition);
    // Existing: in the order table already and left as it was. Failed: nothing of it stays.
    enum class OrderResult { Written, Existing, Failed };
    OrderResult WriteOrderRecord(long& count);

    ChannelImportParameters m_Parameters;
    int m_nLayoutNumber = 0;
    int m_nColumns = 0;
    // The key column's place in the rewritten file; not always the first (PlayTrade).
    int m_nKeyIndex = 0;
    CStringArray m_Row;
    // The order keys of the records the rewrite had to pad.
    std::set<CString> m_ShortRecords;
    // The orders the file cannot give whole, with why; the reason is emptied once it is logged.
    std::map<CString, CString> m_Refused;
    std::map<CString, CString> m_PreparedRefused;
    std::set<CString> m_RefusedMet;
    std::vector<bool> m_ItemColumn;
    // The layout was recognised and the records read: the reconciliation follows.
    bool m_bRecordsRead = false;
    long m_nRecords = 0;
    long m_nPreparedRemoved = 0;
    CString m_strEmpty;
};
