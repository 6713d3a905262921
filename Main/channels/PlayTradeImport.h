#pragma once
// PlayTrade order reports: tab-separated, the header row starting at "payments-status" (a report
// title may stand before it), quotes meaning nothing; every row one order of one line for one
// recipient who is both the invoice and the delivery customer.
#include "Main/channels/ChannelFileImport.h"

class CPlayTradeImport : public CChannelFileImport {
public:
    explicit CPlayTradeImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 4;
    static constexpr long kChannel = 3;
    // Stored as the order's payment method and listing place.
    static constexpr const char* kTradingName = "PlayTrade";
    // The 27 column names joined by tabs.
    static CString ReportHeader();
    // The report's lines as the column rewrite needs them: no double quotes, the header row from
    // "payments-status" on.
    static WorkLineEdit CleanReportLines();

protected:
    bool PrepareWorkFile(const CString& copy, const CString& second) override;
    void ReadSettings() override;
    void CleanFields() override;
    bool IsPaid() override;
    void FillCustomer(long type) override;
    void FillOrder() override;
    bool WriteLines(long orderSeq) override;
    void FillTotals() override;
    // The order key is the second column, after the payment status.
    CString FallbackInvoiceNumber() override;

    bool m_bConvertToGbp = false;

private:
    bool IsDispatched() const;

    // The row's amounts in pence, worked out by FillCustomer and FillOrder.
    bool m_bSplit = false;
    bool m_bVatTakenOut = false;
    long long m_nNet = 0;
    long long m_nVat = 0;
};
