#pragma once
// osCommerce and CRE order exports: comma-separated, one row a product sold, the rows of one order
// one after the other and repeating its columns; an invoice and a delivery customer each, and a
// discount line when the order has a discount.
#include "Main/channels/ChannelFileImport.h"
#include "Main/channels/OsCommerceSettings.h"

class COsCommerceImport : public CChannelFileImport {
public:
    explicit COsCommerceImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 8;
    static constexpr long kChannel = 7;
    // The 38 column names joined by commas; eDirectory's are the first 35.
    static CString ExportHeader(int columns);

protected:
    // Where the eDirectory export's reading departs from this one's.
    struct ExportRules {
        // The order status is compared with PaidStatus first.
        bool paidStatus = true;
        // Tax model 2 recomputes Subtotal and Tax from Total whatever they hold.
        bool recomputeForModel2 = true;
        // DeliveryTelephone and Attributes are read.
        bool telephoneAndAttributes = true;
        // Discount, prices and totals to the nearest penny; otherwise truncated.
        bool nearestPence = true;
        // The balance test applies to tax models 0 and 2 only.
        bool balanceByModel = true;
        // The final write gives dGrandTotal the worked-out total.
        bool rewriteGrandTotal = true;
        // The remainder goes by the settings' tax model; otherwise by the import type's.
        bool remainderBySettings = true;
    };
    COsCommerceImport(const ChannelImportParameters& parameters, const OrderImporterValues& values,
                      const ExportRules& rules);

    void ReadSettings() override;
    bool IsPaid() override;
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;

    OsCommerceSettings m_Settings;
    // TaxModel as it is applied: any value but 0, 1 and 2 is 1.
    long m_nModel = 0;
    long m_nDateLayout = 7;

private:
    long long Pence(const CString& text);
    bool WriteDiscountLine(long orderSeq);

    ExportRules m_Rules;
    // The order being written.
    struct Totals {
        CString subTotal;
        CString tax;
        double firstRate = 0;
        bool recomputed = false;
        bool unbalanced = false;
        long long discount = 0;
        long long goods = 0;
        long long vat = 0;
        long items = 0;
    };
    Totals m_Totals;
};
