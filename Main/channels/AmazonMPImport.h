#pragma once
// Amazon Marketplace order reports: tab-separated, one line per ordered item, the lines of one
// order one after the other. Every order is taken as paid: the report lists only orders the
// channel has taken payment for.
#include "Main/channels/ChannelFileImport.h"

class CAmazonMPImport : public CChannelFileImport {
public:
    explicit CAmazonMPImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 2;
    static constexpr long kChannel = 1;
    static constexpr int kColumns = 26;
    // The sListedOn of every order.
    static constexpr const char* kListedOn = "amazon.co.uk";

protected:
    bool IsPaid() override { return true; }
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;
    CString FallbackInvoiceNumber() override;
    void ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) override;

private:
    bool BuyerIsRecipient() const;

    // The line being read gives an item (its order-item-id is not empty).
    bool m_bLineHasItem = true;

    // The order being written, in pence.
    struct Totals {
        long long goods = 0, goodsTax = 0, shipping = 0, shippingTax = 0;
        long items = 0;
    };
    Totals m_Totals;
};
