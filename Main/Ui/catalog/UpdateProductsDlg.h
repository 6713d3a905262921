#pragma once
// CUpdateProductsDlg: the stock settings of many products at once. The ticked settings are applied
// to the listed products (all when the list is empty) by Update, or by OK when they were not yet,
// and a box says how many products changed; OK also keeps the values shown as the defaults of the
// next opening and of new products.
#include "Main/catalog/ProductStockDefaults.h"
#include "Platform/Ui/Dialog.h"

class CUpdateProductsDlg : public CDialog {
public:
    // productList: product numbers joined by commas; empty for every product.
    explicit CUpdateProductsDlg(const CString& productList, CWnd* parent = nullptr);

    CString m_sProductList;
    ProductStockDefaults m_values;
    // Which groups an update changes; cleared at each opening, never stored.
    bool m_bApply[stockGroupCount] = {};
    // An update ran: the opener reads its list again.
    bool m_bChanged = false;

    void OnUpdate();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();
    // Applies the ticked settings, says how many products changed and clears the ticks. False when
    // the update failed (reported already).
    bool ApplyTicked();
};
