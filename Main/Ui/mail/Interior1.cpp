/*
 * Edits the seller's company details in sixteen text boxes, bound by position to the fields of one
 * value object. That object is loaded from the database once, at the first request, whether the
 * page itself opens or other code asks for the details. Leaving the page copies the typed text
 * into it, and Save writes it back.
 */
#include "Main/Ui/mail/Interior1.h"

#include "Main/Ui/mail/WizardDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertySheet.h"

namespace {

// The controls in the order of CCompanyDetailsValues' fields.
const int kControls[16] = {IDC_WIZ_CO_ADDRESS1, IDC_WIZ_CO_ADDRESS2, IDC_WIZ_CO_ADDRESS3, IDC_WIZ_CO_ADDRESS4,
                           IDC_WIZ_CO_SELLERID, IDC_WIZ_CO_COMPANY,  IDC_WIZ_CO_COUNTRY,  IDC_WIZ_CO_COUNTY,
                           IDC_WIZ_CO_EMAIL,    IDC_WIZ_CO_CONTACT,  IDC_WIZ_CO_PHONE,    IDC_WIZ_CO_FAX,
                           IDC_WIZ_CO_POSTCODE, IDC_WIZ_CO_REG,      IDC_WIZ_CO_VAT,      IDC_WIZ_CO_WEBSITE};

// Entry i must be the field that kControls[i] shows: index 4 pairs IDC_WIZ_CO_SELLERID with
// strSellerID. Reordering one list alone would store text in the wrong field.
std::array<const CString*, 16> Fields(const CCompanyDetailsValues& c) {
    return {&c.strAddress1, &c.strAddress2, &c.strAddress3, &c.strAddress4,    &c.strSellerID, &c.strCompany,
            &c.strCountry,  &c.strCounty,   &c.strEmail,    &c.strContactName, &c.strPhone,    &c.strFax,
            &c.strPostcode, &c.strReg,      &c.strVat,      &c.strWebsite};
}

} // namespace

CInterior1::CInterior1()
    : CPropertyPageEx(WizardDialogTemplate(IDD_WIZ_COMPANY), 0, "Company Details",
                      "Your company's details appear on invoices, packing lists and e-mails.") {}

void CInterior1::DoDataExchange(CDataExchange* pDX) {
    // The pointers are const, but m_company is a non-const member, so writing through the cast is
    // well defined.
    auto fields = Fields(m_company);
    for (int i = 0; i < 16; ++i)
        DDX_Text(pDX, kControls[i], *const_cast<CString*>(fields[static_cast<size_t>(i)]));
}

const CCompanyDetailsValues& CInterior1::Company() {
    if (!m_bLoaded) {
        m_company.LoadFromDatabase();
        m_bLoaded = true;
    }
    return m_company;
}

bool CInterior1::Save() {
    // Before a load m_company holds nothing from the database, so writing it could wipe the stored
    // details; skipping counts as success.
    return !m_bLoaded || SaveCompany(m_company);
}

BOOL CInterior1::OnInitDialog() {
    // Loaded before the base call, whose exchange fills the boxes from m_company.
    Company();
    CPropertyPageEx::OnInitDialog();
    for (int i = 0; i < 16; ++i) {
        CColourLabel& caption = m_captions[static_cast<size_t>(i)];
        // Caption i has the id IDC_WIZ_CO_CAPTION1 + i, so the sixteen caption ids must stay
        // consecutive.
        caption.SubclassDlgItem(IDC_WIZ_CO_CAPTION1 + i, this);
        caption.SetItalic(TRUE);
    }
    return TRUE;
}

BOOL CInterior1::OnSetActive() {
    if (m_pSheet)
        m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPageEx::OnSetActive();
}

BOOL CInterior1::OnKillActive() {
    if (GetWidget() && !UpdateData(TRUE))
        return FALSE;
    return CPropertyPageEx::OnKillActive();
}

bool CInterior1::SaveCompany(const CCompanyDetailsValues& company) {
    CCompanyDetailsValues row = company;
    return row.SaveToDatabase();
}
