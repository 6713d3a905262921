#pragma once
// X-Cart order exports: comma-separated without a header row, one row a product sold, the rows of
// one order one after the other. The first row's field count tells which of three layouts the
// file has; the importer writes that layout's header, joins the continuation lines the export
// breaks fields into, and maps every layout onto the 54 columns of the newest. An order number
// prefix may be chosen by the file's name, and two product columns may go into custom values.
#include "Main/channels/ChannelFileImport.h"
#include "Main/channels/XCartOptions.h"

class CXCartImport : public CChannelFileImport {
public:
    explicit CXCartImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 13;
    static constexpr long kChannel = 12;
    // The header of a layout by its column count (47, 53 or 54), names joined by commas.
    static CString LayoutHeader(int columns);
    // The layout a first line of that many fields has: 47, 53 or 54.
    static int LayoutOf(long fields);
    // The export's lines, which have no header row, as the column rewrite reads them: the layout's
    // header first, then the rows with the continuation lines the export breaks fields into
    // joined to their line: a line end followed by two blanks, with the "&quot;" of the export
    // around the text or without, becomes a quote, as does the next one.
    static WorkLineEdit RebuildLines(const CString& header);

protected:
    bool PrepareWorkFile(const CString& copy, const CString& second) override;
    void ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) override;
    bool IsPaid() override;
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;
    bool AfterFinalWrite(long orderSeq) override;
    CString FallbackInvoiceNumber() override;

private:
    bool IsShipped() const;
    CString SalesNumber() const;

    XCartSettings m_Settings;
    CString m_strPrefix;
    struct Totals {
        double rate = 0;
        bool pricesIncludeTax = false;
        long long goods = 0;
        long long linesVat = 0;
        long long postage = 0;
        long long postageVat = 0;
        long long vat = 0;
        long items = 0;
        long lines = 0;
    };
    Totals m_Totals;
};
