#pragma once
// CVATAdjustmentDlg: a change of the VAT rate over many products: prices changed by a percentage
// with the new rate set, or the rate alone, and the percentage that keeps VAT-inclusive prices
// where they were.
#include "Common/Ui/ColourLabel.h"
#include "Main/catalog/VATAdjustment.h"
#include "Platform/Ui/Dialog.h"

class CVATAdjustmentDlg : public CDialog {
public:
    // productList: product numbers joined by commas; empty for every product.
    explicit CVATAdjustmentDlg(const CString& productList, CWnd* parent = nullptr);

    CString m_sProductList;
    VATAdjustmentSettings m_settings;
    // A change ran: the opener reads its list again.
    bool m_bChanged = false;

    void OnCalculate();
    void OnAdjustPrices();
    void OnSetRate();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CColourLabel m_count;
    CColourLabel m_adjustTitle;
    CColourLabel m_calculateTitle;
    CColourLabel m_rateTitle;
};
