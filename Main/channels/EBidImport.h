#pragma once
// eBid sales files: tab-separated, one row a sale, every row one order of one line for one person
// who is both the invoice and the delivery customer.
#include "Main/channels/ChannelFileImport.h"

class CEBidImport : public CChannelFileImport {
public:
    explicit CEBidImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 7;
    static constexpr long kChannel = 6;
    static constexpr long kDateLayout = 6;

protected:
    bool IsPaid() override;
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;

private:
    // The sale's amounts in pence, worked out by FillOrder.
    struct Amounts {
        long quantity = 0;
        long long unit = 0;
        long long postage = 0;
        long long goods = 0;
        long long goodsNet = 0;
        long long goodsVat = 0;
        long long postageNet = 0;
        long long postageVat = 0;
        long long divisor = 0;
    };
    Amounts m_Amounts;
    bool IsShipped() const;
    bool IsInvoiced() const;
};
