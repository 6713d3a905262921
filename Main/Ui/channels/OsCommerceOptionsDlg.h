#pragma once
// COsCommerceOptionsDlg: the three values of one osCommerce/CRE import type: the order status of
// a paid order, the tax model of the file's amounts and the order of its dates.
#include "Main/channels/OsCommerceSettings.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/Dialog.h"

#include <vector>

class COsCommerceOptionsDlg : public CDialog {
public:
    // The tax model texts, in the order of their stored values.
    static constexpr const char* kTaxModels[] = {"Totals are Tax inclusive", "Values are Tax exclusive",
                                                 "Totals are Tax inclusive, Items Tax exclusive"};

    // otherTypes: the settings numbers of the other osCommerce types of the controller's table,
    // whose values the first save carries over to their numbered names.
    COsCommerceOptionsDlg(long settingsNumber, std::vector<long> otherTypes, CWnd* parent = nullptr);

    OsCommerceSettings m_settings;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    long m_nSettingsNumber;
    std::vector<long> m_otherTypes;
    int m_nTaxModelRow = 0;
    int m_nDateRow = 0;
    CComboBox m_taxModels;
    CComboBox m_dateFormats;
};
