/*
 * Edits the seller's details straight in the values object passed in by reference, so that object
 * must outlive the page. OnInitDialog loads the values and only then lets the base fill the
 * controls, DoDataExchange serves both directions, and OnOK reads the controls back before it
 * saves. These three run inside RunReported under one error title.
 */
#include "Main/Ui/orders/CompanyDetails.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const char kCompanyDetailsError[] = "CompanyDetails Error";
}

CCompanyDetails::CCompanyDetails(CCompanyDetailsValues& values)
    : CPropertyPage(OrdersDialogTemplate(IDD_COMPANY_DETAILS)), m_values(values) {}

void CCompanyDetails::DoDataExchange(CDataExchange* pDX) {
    RunReported(ErrorTitle(kCompanyDetailsError), [&] {
        CPropertyPage::DoDataExchange(pDX);
        // One entry serves both filling and reading; a field left out here would neither show nor
        // pick up edits.
        const std::pair<int, CString*> fields[] = {
            {IDC_COMPANY_ADDRESS1, &m_values.strAddress1},
            {IDC_COMPANY_ADDRESS2, &m_values.strAddress2},
            {IDC_COMPANY_ADDRESS3, &m_values.strAddress3},
            {IDC_COMPANY_ADDRESS4, &m_values.strAddress4},
            {IDC_COMPANY_SELLER_ID, &m_values.strSellerID},
            {IDC_COMPANY_NAME, &m_values.strCompany},
            {IDC_COMPANY_COUNTRY, &m_values.strCountry},
            {IDC_COMPANY_COUNTY, &m_values.strCounty},
            {IDC_COMPANY_EMAIL, &m_values.strEmail},
            {IDC_COMPANY_CONTACT, &m_values.strContactName},
            {IDC_COMPANY_PHONE, &m_values.strPhone},
            {IDC_COMPANY_FAX, &m_values.strFax},
            {IDC_COMPANY_POSTCODE, &m_values.strPostcode},
            {IDC_COMPANY_REG, &m_values.strReg},
            {IDC_COMPANY_VAT, &m_values.strVat},
            {IDC_COMPANY_WEBSITE, &m_values.strWebsite},
        };
        for (const auto& [id, field] : fields)
            DDX_Text(pDX, id, *field);
    });
}

BOOL CCompanyDetails::OnInitDialog() {
    RunReported(ErrorTitle(kCompanyDetailsError), [&] {
        // Read before the controls are filled, or they would show the fields from before.
        m_values.LoadFromDatabase();
        CPropertyPage::OnInitDialog();
    });
    return TRUE;
}

BOOL CCompanyDetails::OnSetActive() {
    g_nOptionsSheetStartPage = m_values.nSheetPosition;
    return CPropertyPage::OnSetActive();
}

void CCompanyDetails::OnOK() {
    RunReported(ErrorTitle(kCompanyDetailsError), [&] {
        // Without a widget there are no controls to read, and the save takes the values as they
        // stand. A failed exchange returns before anything is written and before the base's OnOK.
        if (GetWidget() && !UpdateData(TRUE))
            return;
        m_values.SaveToDatabase();
        CPropertyPage::OnOK();
    });
}
