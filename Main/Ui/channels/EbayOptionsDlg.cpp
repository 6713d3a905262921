/*
 * Edits the options of one eBay type in a modal window. The constructor loads m_settings,
 * DoDataExchange moves the values to and from the controls, and OnOK checks the custom value
 * number and saves. A click on a box that governs another field runs UpdateData(TRUE) and then
 * UpdateControls, which reads m_settings only and so depends on that order. The numbers given to
 * SetErrorStep tell opening, enabling and saving apart under the one error title.
 */
#include "Main/Ui/channels/EbayOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <utility>

namespace {
const ErrorTitle kEbayOptionsTitle("Ebay Options Error");
constexpr int kEbayOptionsOrderType = 1;
} // namespace

// Number 0 stands for the unnumbered values. For settings number 12 the window loads 0 before the
// upgrade and 12 after it, while OnOK saves with 12 in both cases. The initializer has to use the
// parameter, since m_settings is declared ahead of m_nSettingsNumber and is therefore built first.
CEbayOptionsDlg::CEbayOptionsDlg(bool vatApplies, long settingsNumber, std::vector<long> otherTypes,
                                 CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_EBAY_OPTIONS), parent),
      m_settings(EbayImportSettings::Load(EbayImportSettings::Upgraded() ? settingsNumber : 0)),
      m_bVatApplies(vatApplies), m_nSettingsNumber(settingsNumber), m_otherTypes(std::move(otherTypes)) {
    // Only the boxes that UpdateControls looks at need a handler; the user id and quotes boxes
    // govern no other field and are read at OK.
    for (int box : {IDC_EBAYOPT_SPLIT_VAT, IDC_EBAYOPT_DONT_SPLIT, IDC_EBAYOPT_CUSTOM_SKU,
                    IDC_EBAYOPT_STORE_CURRENCY}) {
        On(BN_CLICKED, box, [this] {
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CEbayOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_EBAYOPT_SPLIT_VAT, m_settings.splitVat);
    DDX_Text(pDX, IDC_EBAYOPT_VAT_COUNTRIES, m_settings.vatCountryCodes);
    DDX_Check(pDX, IDC_EBAYOPT_DONT_SPLIT, m_settings.dontSplitVat);
    DDX_Text(pDX, IDC_EBAYOPT_DONT_SPLIT_LOCATIONS, m_settings.dontSplitVatLocations);
    DDX_Check(pDX, IDC_EBAYOPT_CUSTOM_SKU, m_settings.customSkuHandling);
    DDX_Text(pDX, IDC_EBAYOPT_CUSTOM_FIELD, m_settings.customFieldValue);
    DDX_Check(pDX, IDC_EBAYOPT_ADD_USER_ID, m_settings.addUserId);
    DDX_Check(pDX, IDC_EBAYOPT_STORE_CURRENCY, m_settings.storeCurrency);
    DDX_Text(pDX, IDC_EBAYOPT_STORE_CURRENCY_ID, m_settings.storeCurrencyId);
    DDX_Check(pDX, IDC_EBAYOPT_CHECK_QUOTES, m_settings.checkQuotes);
}

BOOL CEbayOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kEbayOptionsTitle, [&] {
        SetErrorStep(-1);
        CString caption;
        caption.Format("%s Options", GetOrderTypeName(kEbayOptionsOrderType).GetString());
        SetWindowText(caption);
        UpdateData(FALSE);
        UpdateControls();
    });
    return TRUE;
}

void CEbayOptionsDlg::UpdateControls() {
    RunReported(kEbayOptionsTitle, [&] {
        SetErrorStep(-2);
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        enable(IDC_EBAYOPT_SPLIT_VAT, m_bVatApplies);
        enable(IDC_EBAYOPT_DONT_SPLIT, m_bVatApplies);
        enable(IDC_EBAYOPT_VAT_COUNTRIES, m_bVatApplies && m_settings.splitVat);
        enable(IDC_EBAYOPT_DONT_SPLIT_LOCATIONS, m_bVatApplies && m_settings.dontSplitVat);
        // This field works the other way round from the rest: it is enabled while its box is
        // clear, because a label used as the SKU needs no custom value to go to.
        enable(IDC_EBAYOPT_CUSTOM_FIELD, !m_settings.customSkuHandling);
        enable(IDC_EBAYOPT_STORE_CURRENCY_ID, m_settings.storeCurrency);
    });
}

void CEbayOptionsDlg::OnOK() {
    RunReported(kEbayOptionsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        // The limits themselves pass: 1 and 50 are accepted, 0 and 51 are refused. Returning ahead
        // of Save and EndDialog leaves the stored values untouched and the window open.
        if (m_settings.customFieldValue < 1 || m_settings.customFieldValue > 50) {
            MessageBoxA(GetSafeHwnd(), "Custom Label value must be between 1 and 50 (inclusive)",
                        AfxGetAppName(), MB_OK);
            return;
        }
        m_settings.Save(m_nSettingsNumber, m_otherTypes);
        EndDialog(IDOK);
    });
}
