#pragma once
// COtherOptions: the customers, stock and purging page of the orders window's options sheet, over
// the working copy of those settings that the orders window object holds.
#include "Common/Ui/ColourLabel.h"
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Ui/PropertyPage.h"

class COtherOptions : public CPropertyPage {
public:
    explicit COtherOptions(COtherOptionValues& values);

    COtherOptionValues& m_values;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

private:
    CColourLabel m_label;
};
