#pragma once
// CReportOptions: the report options page of the orders window over CReportOptionValues. The
// reports themselves read the registry when they run.
#include "Main/orders/ReportOptionValues.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/PropertyPage.h"

class CReportOptions : public CPropertyPage {
public:
    CReportOptions();

    CReportOptionValues m_values;

    // Takes the controls' values and enables the two time boxes with their include-orders boxes.
    void UpdateControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnSetActive() override;

private:
    CComboBox m_printers[CReportOptionValues::kReportCount];
    CComboBox m_grouping;
};
