#pragma once
// eBay sales-record files: the selling tools' comma-separated list of sold items (English wordings
// of several eBay sites, the German layout separated by semicolons, the French one) and the
// EbayOrders.csv the Trading API client writes. The lines of one sales record are one order, a
// purchase of several items often headed by a summary line without an item number.
#include "Main/channels/ChannelFileImport.h"
#include "Main/channels/EbayImportOptions.h"

class CEbayImport : public CChannelFileImport {
public:
    explicit CEbayImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 1;
    static constexpr long kChannel = 0;
    static constexpr int kColumns = 40;
    // The 40 column names joined by the separator.
    static CString SalesRecordHeader(char separator);

protected:
    bool PrepareWorkFile(const CString& copy, const CString& second) override;
    bool IsPaid() override;
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;
    CString FallbackInvoiceNumber() override;
    void ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) override;
    void CleanFields() override;

private:
    // A line of the work copy as the column rewrite reads it; empty when it is left out: an eBay
    // line of the head or tail (the seller line gives the seller id).
    CString EditedWorkLine(const CString& line, bool header, bool outsideRecords);
    // A header line in the wordings of the sales-record header; sets the layout and the flags.
    CString RewriteHeader(CString line);
    // The price prefixes as signs.
    static CString ReplacePricePrefixes(CString value);
    static CString WithoutCurrencyCode(CString value);
    // The record's currency code from its first amount with a sign.
    void DetectCurrency(const CString& value, const CString& unconverted);
    // Column 1, with the seller id or the buyer's User Id when asked.
    CString SalesNumber();
    long long Pence(const CString& text);
    // Empty, or a number once its currency sign is off.
    static bool IsAmountText(const CString& text);
    // Notes the first quantity or amount of the order that is no number as its value fault.
    void CheckNumbers();
    void SetCustomValue(long column, const CString& value);

    EbayImportSettings m_Settings;
    CString m_strSellerId;
    bool m_bDecimalComma = false;
    bool m_bDottedDates = false;
    bool m_bNoItemNumber = false;

    // The record being read.
    CString m_strCurrencyCode;
    bool m_bSummaryHeaded = false;
    // The line being read gives item fields (a continuation line without item number gives none).
    bool m_bLineHasItem = true;
    long m_nLabelColumn = 1;

    // The order being written, in pence.
    struct Amounts {
        bool split = false;
        bool paid = false;
        double rate = 0;
        long long goodsNet = 0, goodsVat = 0, postageNet = 0, postageVat = 0, insuranceNet = 0,
                  insuranceVat = 0, total = 0;
        long quantity = 0;
    };
    Amounts m_Amounts;
};
