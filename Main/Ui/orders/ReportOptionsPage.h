#pragma once
// CReportOptionsPage: the options page of one order document (invoices, packing lists, purchase
// orders) over CReportPageSettings, which the unattended run reads without this window.
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/HyperLink.h"
#include "Main/Ui/orders/PrinterList.h"
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/PropertyPage.h"

#include <vector>

// The orders window's prices-include-VAT option while its options sheet is open.
extern bool g_bOptionsPricesIncludeVAT;
// The sheet position of the options page last brought to the front.
extern long g_nLastOptionsPage;

class CReportOptionsPage : public CPropertyPage {
public:
    // `site`: the orders object's, whose values the page shows when templates are kept per site;
    // `dataFolder`: its data folder, where the templates are (GetDataFolder).
    CReportOptionsPage(const CString& site, const CString& dataFolder, const CString& name,
                       const CString& caption, const CString& defaultTemplate);

    CReportPageSettings m_settings;
    // The printer, or the PDFs kept in a folder, which holds for every document.
    PrinterChoice m_printing;
    long m_nSheetPosition = 0;

    // The page beside the programs that the label stationery link opens: the sheets our label
    // templates print on.
    static CString GetLabelStationeryPage();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    void UpdateControls();
    void OnTemplateSet(long paperType);
    void OnOtherSetSelected();
    void OnBrowseTemplate();
    void OnEditTemplate();
    void OnEditHighlightCode();
    void OnUseDifferentReport();

private:
    CComboBox m_printers;
    CComboBox m_sets;
    CComboBox m_suppliers;
    CColourLabel m_note;
    CHyperLink m_link;
    std::vector<CReportPageSettings::TemplateSet> m_templateSets;
    // The template box reports its own changes while the data exchange fills it.
    bool m_bReady = false;
    bool m_bExchanging = false;
    CString m_strDataFolder;
    PrinterChoice m_printingLoaded;
};
