/*
 * Edits the three options of one osCommerce type, two of them through drop-down lists.
 * DoDataExchange translates between the stored codes in m_settings and the row members: codes
 * become rows on the way to the window, rows become codes on the way back. OnInitDialog fills the
 * lists before the exchange that selects the rows, and OnOK reads everything back and saves it.
 */
#include "Main/Ui/channels/OsCommerceOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Main/channels/OsCommerceOptions.h"
#include "Platform/Ui/DataExchange.h"

#include <iterator>

namespace {
const ErrorTitle kOsCommerceOptionsTitle("OsCommerce Options Error");
constexpr int kOsCommerceOptionsOrderType = 8;
// Rows of the date list: the importer reads 0 as day first and any other value as year first.
constexpr const char* kDateRows[] = {"Day first (31/12/2024)", "Year first (2024-12-31)"};
} // namespace

COsCommerceOptionsDlg::COsCommerceOptionsDlg(long settingsNumber, std::vector<long> otherTypes, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_OSCOMMERCE_OPTIONS), parent), m_nSettingsNumber(settingsNumber),
      m_otherTypes(std::move(otherTypes)) {
    // Loading happens in the body and not in the initializer list so that it runs under
    // RunReported with this window's error title.
    RunReported(kOsCommerceOptionsTitle, [&] {
        SetErrorStep(-1);
        m_settings = LoadOsCommerceOptions(settingsNumber);
    });
}

void COsCommerceOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    if (!pDX->m_bSaveAndValidate) {
        // A code without a row must not be used as an index. With three models, code 2 selects row
        // 2, while code 5 gives -1, no selection, and is still 5 after OK unless a row is picked.
        // A date code of 3 shows as row 1 and also stays 3 if that row is kept.
        const long model = m_settings.taxModel;
        m_nTaxModelRow =
            model >= 0 && model < static_cast<long>(std::size(kTaxModels)) ? static_cast<int>(model) : -1;
        m_nDateRow = m_settings.dateFormat == 0 ? 0 : 1;
    }
    DDX_Control(pDX, IDC_OSCOPT_TAX_MODEL, m_taxModels);
    DDX_Control(pDX, IDC_OSCOPT_DATE_FORMAT, m_dateFormats);
    DDX_Text(pDX, IDC_OSCOPT_PAID_STATUS, m_settings.paidStatus);
    DDX_CBIndex(pDX, IDC_OSCOPT_TAX_MODEL, m_nTaxModelRow);
    DDX_CBIndex(pDX, IDC_OSCOPT_DATE_FORMAT, m_nDateRow);
    if (pDX->m_bSaveAndValidate) {
        // A model the list has no row for stays as it was stored.
        if (m_nTaxModelRow >= 0)
            m_settings.taxModel = m_nTaxModelRow;
        // Any year-first code stays as it was stored.
        if (m_nDateRow == 0)
            m_settings.dateFormat = 0;
        else if (m_settings.dateFormat == 0)
            m_settings.dateFormat = 1;
    }
}

BOOL COsCommerceOptionsDlg::OnInitDialog() {
    // As in MFC, the base call runs a first exchange, in which DDX_Control attaches the two combo
    // box members; AddString needs them attached.
    CDialog::OnInitDialog();
    RunReported(kOsCommerceOptionsTitle, [&] {
        SetErrorStep(-2);
        CString caption;
        caption.Format("%s Options", GetOrderTypeName(kOsCommerceOptionsOrderType).GetString());
        SetWindowText(caption);
        for (const char* model : kTaxModels)
            m_taxModels.AddString(model);
        for (const char* row : kDateRows)
            m_dateFormats.AddString(row);
        // The first exchange met empty lists, so the rows can only be selected now that the texts
        // have been added.
        UpdateData(FALSE);
    });
    return TRUE;
}

void COsCommerceOptionsDlg::OnOK() {
    RunReported(kOsCommerceOptionsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        SaveOsCommerceOptions(m_settings, m_nSettingsNumber, m_otherTypes);
        EndDialog(IDOK);
    });
}
