#pragma once
// CCompanyDetails: the options page of the seller's details over the values the orders window
// object holds; the page reads the current site's TCompany row when it opens and writes it on OK.
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Ui/PropertyPage.h"

class CCompanyDetails : public CPropertyPage {
public:
    explicit CCompanyDetails(CCompanyDetailsValues& values);

    CCompanyDetailsValues& m_values;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;
};
