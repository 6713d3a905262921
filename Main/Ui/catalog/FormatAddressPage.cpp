/*
 * Shows the address rules as pairs of tick boxes, one pair for each field and role, and works
 * directly on its own m_rules copy. The constructor loads the rules and connects the boxes, the
 * data exchange moves the flags between boxes and rules, and the exception lists go through a
 * separate editor. Nothing is stored until OnOK runs; until then changes only mark the page as
 * modified.
 */
#include "Main/Ui/catalog/FormatAddressPage.h"

#include "Common/Ui/ListEditDlg.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
// Last index of kFlagIds. The two values must stay 0 and 1, because OnFlagClicked finds the other
// box of a pair as 1 - box.
constexpr int kCapitalise = 0;
constexpr int kUpperCase = 1;
} // namespace

// Indexed by CAddressRules::Field, then role (delivery, invoice), then capitalise, upper case.
const int CFormatAddressPage::kFlagIds[CAddressRules::kFieldCount][CAddressRules::kRoleCount][2] = {
    {{IDC_ADD1_DEL_CAP, IDC_ADD1_DEL_UPPER}, {IDC_ADD1_INV_CAP, IDC_ADD1_INV_UPPER}},
    {{IDC_ADD2_DEL_CAP, IDC_ADD2_DEL_UPPER}, {IDC_ADD2_INV_CAP, IDC_ADD2_INV_UPPER}},
    {{IDC_CITY_DEL_CAP, IDC_CITY_DEL_UPPER}, {IDC_CITY_INV_CAP, IDC_CITY_INV_UPPER}},
    {{IDC_COUNTY_DEL_CAP, IDC_COUNTY_DEL_UPPER}, {IDC_COUNTY_INV_CAP, IDC_COUNTY_INV_UPPER}},
    {{IDC_NAME_DEL_CAP, IDC_NAME_DEL_UPPER}, {IDC_NAME_INV_CAP, IDC_NAME_INV_UPPER}},
    {{IDC_SALUTATION_DEL_CAP, IDC_SALUTATION_DEL_UPPER}, {IDC_SALUTATION_INV_CAP, IDC_SALUTATION_INV_UPPER}},
    {{IDC_JOBTITLE_DEL_CAP, IDC_JOBTITLE_DEL_UPPER}, {IDC_JOBTITLE_INV_CAP, IDC_JOBTITLE_INV_UPPER}},
    {{IDC_COMPANY_DEL_CAP, IDC_COMPANY_DEL_UPPER}, {IDC_COMPANY_INV_CAP, IDC_COMPANY_INV_UPPER}},
    {{IDC_COUNTRY_DEL_CAP, IDC_COUNTRY_DEL_UPPER}, {IDC_COUNTRY_INV_CAP, IDC_COUNTRY_INV_UPPER}},
    {{IDC_POSTCODE_DEL_CAP, IDC_POSTCODE_DEL_UPPER}, {IDC_POSTCODE_INV_CAP, IDC_POSTCODE_INV_UPPER}},
};

CFormatAddressPage::CFormatAddressPage() : CPropertyPage(CatalogDialogTemplate(IDD_FORMAT_ADDRESS)) {
    m_rules.LoadRules();
    // One handler for each box; field, role and box are captured by value, so each keeps its own
    // position after the loops end.
    for (int field = 0; field < CAddressRules::kFieldCount; ++field)
        for (int role = 0; role < CAddressRules::kRoleCount; ++role)
            for (int box : {kCapitalise, kUpperCase})
                On(BN_CLICKED, kFlagIds[field][role][box],
                   [this, field, role, box] { OnFlagClicked(field, role, box); });
    On(BN_CLICKED, IDC_FORMAT_EDIT_LISTS, [this] { OnEditLists(); });
}

void CFormatAddressPage::DoDataExchange(CDataExchange* pDX) {
    // DDX_Check needs an int while the rules hold longs, so the flag goes through a local. It is
    // also normalised: a stored 5 shows as ticked and comes back as 1.
    auto exchange = [pDX](int id, long& flag) {
        int checked = flag != 0;
        DDX_Check(pDX, id, checked);
        flag = checked;
    };
    for (int field = 0; field < CAddressRules::kFieldCount; ++field)
        for (int role = 0; role < CAddressRules::kRoleCount; ++role) {
            exchange(kFlagIds[field][role][kCapitalise], m_rules.m_nCapitalise[field][role]);
            exchange(kFlagIds[field][role][kUpperCase], m_rules.m_nUpperCase[field][role]);
        }
    int includeAll = m_rules.m_bIncludeAllDetails;
    DDX_Check(pDX, IDC_FORMAT_INCLUDE_ALL, includeAll);
    m_rules.m_bIncludeAllDetails = includeAll != 0;
}

BOOL CFormatAddressPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_title.SubclassDlgItem(IDC_FORMAT_TITLE, this);
    m_title.SetBkColour(RGB(255, 255, 225));
    m_title.SetBold(TRUE);
    return TRUE;
}

// Only ticking touches the partner, so both boxes may end up clear. CheckDlgButton sends no click
// notification, so clearing the partner does not call this handler again.
void CFormatAddressPage::OnFlagClicked(int field, int role, int box) {
    if (IsDlgButtonChecked(kFlagIds[field][role][box]))
        CheckDlgButton(kFlagIds[field][role][1 - box], BST_UNCHECKED);
    SetModified();
}

void CFormatAddressPage::OnEditLists() {
    // The editor gets copies, so cancelling leaves the lists in m_rules as they were.
    CStringArray parts, wholes;
    parts.Copy(m_rules.m_arrPartExceptions);
    wholes.Copy(m_rules.m_arrWholeExceptions);
    CListEditDlg editor(parts, wholes, this);
    if (editor.DoModal() != IDOK)
        return;
    m_rules.m_arrPartExceptions.Copy(parts);
    m_rules.m_arrWholeExceptions.Copy(wholes);
    SetModified();
}

void CFormatAddressPage::OnOK() {
    // There is no UpdateData here: m_rules must already hold the state of the boxes when this
    // runs.
    m_rules.SaveRules();
    SetModified(FALSE);
}
