#pragma once
// CReportOptions: the report options page of the orders window over CReportOptionValues. The
// reports themselves read the registry when they run.
#include "Main/Ui/orders/PrinterList.h"
#include "Main/orders/ReportOptionValues.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/PropertyPage.h"

class CReportOptions : public CPropertyPage {
public:
    CReportOptions();

    CReportOptionValues m_values;

    // Takes the controls' values and enables the two time boxes with their include-orders boxes, and
    // the folder box with the PDF choice.
    void UpdateControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    BOOL OnSetActive() override;

private:
    void OnPrinterChanged(int report);

    CComboBox m_printers[CReportOptionValues::kReportCount];
    // The PDFs kept in a folder instead of printed, which holds for every report and document: the
    // four boxes move together.
    PrinterChoice m_printing;
    PrinterChoice m_printingLoaded;
    CComboBox m_grouping;
};
