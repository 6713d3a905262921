#pragma once
// Amazon Seller Central flat-file order reports: tab-separated, one line per ordered item, the
// lines of one order one after the other, in the ordinary layout or the fulfilment layout (a
// fulfilment channel and shipped quantities). A line without a purchase date supplements the
// item before it (its promotions); each item may bring a gift-wrap line and a gift message.
#include "Main/channels/AmazonSCImportOptions.h"
#include "Main/channels/ChannelFileImport.h"

#include <array>
#include <vector>

class CAmazonSCImport : public CChannelFileImport {
public:
    explicit CAmazonSCImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 3;
    static constexpr long kChannel = 2;
    static constexpr int kColumns = 104;
    static constexpr int kItemFields = 17;
    // The sListedOn of an ordinary order that names no Amazon site.
    static constexpr const char* kListedOn = "amazon.co.uk";

    bool IsFulfilmentLayout() const { return m_bFulfilment; }

protected:
    bool PrepareWorkFile(const CString& copy, const CString& second) override;
    void ReadSettings() override;
    bool IsPaid() override;
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;
    CString FallbackInvoiceNumber() override;
    void ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) override;
    void CleanFields() override;
    bool IsSkippedRecord(const CStringArray& fields) override;

private:
    // The line read last into the order's items: a new item, a supplement of the item before, or
    // nothing.
    void PlaceLine();
    CString SalesNumber() const;
    void StoreGiftMessage(long orderSeq, const CString& message);

    AmazonSCImportSettings m_Settings;
    bool m_bFulfilment = false;

    // The line being read: its fields as the reader gave them.
    std::vector<CString> m_Line;
    bool m_bLinePending = false;
    // The order's items, each its fields in the order of the item columns.
    std::vector<std::array<CString, kItemFields>> m_Items;

    // The order being written.
    bool m_bSplit = false;
    long m_nGiftColumn = 1;
    struct Totals {
        long long goods = 0, goodsTax = 0, shipping = 0, shippingTax = 0;
        long items = 0;
    };
    Totals m_Totals;
};
