#pragma once
// CDisplayOptions: the order-list display page of the orders window's options sheet, over the
// working copy of the display settings that the orders window object holds.
#include "Common/Ui/ColourButton.h"
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/FontPreviewCombo.h"
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Ui/PropertyPage.h"

class CDisplayOptions : public CPropertyPage {
public:
    explicit CDisplayOptions(CDisplayOptionValues& values);

    CDisplayOptionValues& m_values;

    // The show-only-the-first-orders box was clicked: a hint on sorting when it is now set, and
    // the order count is editable exactly while it is set.
    void OnShowTopOrders();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;

private:
    CColourButton m_selectionColour;
    CColourLabel m_labels[4];
    CFontPreviewCombo m_fontCombo;
    bool m_bInitialised = false;
};
