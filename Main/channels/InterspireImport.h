#pragma once
// Interspire cart order exports: comma-separated, one record an order with an invoice and a
// delivery customer, its products packed as text into "Product Details" ("|" between products,
// ", Product" between labelled values). The totals come from the products and the order's total.
#include "Main/channels/ChannelFileImport.h"

class CInterspireImport : public CChannelFileImport {
public:
    explicit CInterspireImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 11;
    static constexpr long kChannel = 10;
    // The 49 column names joined by commas.
    static CString ExportHeader();
    // A product's eight values, in the order of their labels; empty for a label it lacks.
    static constexpr int kProductValues = 8;
    static std::vector<CString> UnpackProduct(const CString& product);
    // The header line's "(inc tax)" names made the plain ones.
    static WorkLineEdit PlainHeaderNames();

protected:
    bool PrepareWorkFile(const CString& copy, const CString& second) override;
    void CleanFields() override;
    bool IsPaid() override;
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;
    bool AfterFinalWrite(long orderSeq) override;

private:
    bool IsShipped() const;

    bool m_bSplit = false;
    struct Totals {
        bool pricesIncludeTax = false;
        double rate = 0;
        long long goodsNet = 0;
        long long goodsVat = 0;
        long long postage = 0;
        long long postageVat = 0;
        long items = 0;
        long lines = 0;
    };
    Totals m_Totals;
};
