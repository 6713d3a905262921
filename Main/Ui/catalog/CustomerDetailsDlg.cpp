/*
 * Edits one customer or supplier record in a window whose title is the kind given by the caller. A
 * table ties each control to its member of CustomerDetails, and one loop over it moves the data
 * both ways and checks the lengths. OnOK lets the window close only with a buyer ID, which for a
 * new entry must also be unused; when it refuses, the window stays open with what was typed.
 */
#include "Main/Ui/catalog/CustomerDetailsDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/catalog/AddressRules.h"
#include "Main/catalog/CustomerRules.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {

const ErrorTitle kCustomerDetailsTitle("Customer Details");
// Read by the constructor and written by OnOK: both must use the same key and value name, or the
// last country is not offered again.
constexpr char kCountryKey[] = "\\LastOrderCustomer";
constexpr char kDefaultCountry[] = "United Kingdom";

// One row of the table: the control, a pointer to the member it edits and the longest text
// allowed.
struct FieldControl {
    int id;
    CString CustomerDetails::*member;
    int maxChars;
};

// A new text field needs only a row here and its control in the template; DoDataExchange picks it
// up.
constexpr FieldControl kFields[] = {
    {IDC_CUSTDET_ADDRESS1, &CustomerDetails::address1, 255},
    {IDC_CUSTDET_ADDRESS2, &CustomerDetails::address2, 255},
    {IDC_CUSTDET_ADDRESS3, &CustomerDetails::address3, 255},
    {IDC_CUSTDET_ADDRESS4, &CustomerDetails::address4, 255},
    {IDC_CUSTDET_BUYERID, &CustomerDetails::buyerID, 50},
    {IDC_CUSTDET_COMPANY, &CustomerDetails::company, 255},
    {IDC_CUSTDET_COUNTRY, &CustomerDetails::country, 50},
    {IDC_CUSTDET_COUNTY, &CustomerDetails::county, 100},
    {IDC_CUSTDET_EMAIL, &CustomerDetails::email, 255},
    {IDC_CUSTDET_FAX, &CustomerDetails::fax, 50},
    {IDC_CUSTDET_NAME, &CustomerDetails::name, 255},
    {IDC_CUSTDET_TEL, &CustomerDetails::tel, 100},
    {IDC_CUSTDET_POSTCODE, &CustomerDetails::postCode, 50},
    {IDC_CUSTDET_VATNUMBER, &CustomerDetails::vatNumber, 50},
    {IDC_CUSTDET_CODE, &CustomerDetails::code, 50},
    {IDC_CUSTDET_NOTES, &CustomerDetails::notes, 10000},
};

} // namespace

CCustomerDetailsDlg::CCustomerDetailsDlg(const CString& kind, bool existingEntry, CWnd* parent)
    : CResizableDialog(CatalogDialogTemplate(IDD_CUSTOMER_DETAILS), parent, true), m_strKind(kind),
      m_bExistingEntry(existingEntry) {
    // Offers the country of the last entry, or the default when none has been stored yet.
    m_details.country =
        CRegistryKey().ReadString(RegKeyOrderProcessing, kCountryKey, "Country", kDefaultCountry);
    On(BN_CLICKED, IDC_CUSTDET_COPY, [this] { OnCopy(); });
}

void CCustomerDetailsDlg::DoDataExchange(CDataExchange* pDX) {
    for (const FieldControl& field : kFields) {
        DDX_Text(pDX, field.id, m_details.*field.member);
        // The check follows its own field's exchange directly, so that a text that is too long is
        // tied to the right control. A postcode of 51 characters fails, one of 50 passes.
        DDV_MaxChars(pDX, m_details.*field.member, field.maxChars);
    }
}

BOOL CCustomerDetailsDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kCustomerDetailsTitle, [&] {
        SetErrorStep(-1);
        SetWindowText(m_strKind);
        InitLayout({{IDC_CUSTDET_NAME, 0x80},
                    {IDC_CUSTDET_NOTES, 0x180},
                    {IDC_CUSTDET_COPY, 2},
                    {IDOK, 10},
                    {IDCANCEL, 10}});
        // The ID of an existing entry cannot be changed, which is why OnOK does not look it up
        // again for such an entry.
        if (CWnd* buyerId = GetDlgItem(IDC_CUSTDET_BUYERID))
            buyerId->EnableWindow(!m_bExistingEntry);
    });
    return TRUE;
}

void CCustomerDetailsDlg::OnCopy() {
    RunReported(kCustomerDetailsTitle, [&] {
        SetErrorStep(-2);
        // Copies what is in the window now, including edits not yet confirmed with OK.
        UpdateData(TRUE);
        CAddressRules rules;
        // Loaded on each copy, so a change to the address rules counts from the next click.
        rules.LoadRules();
        CopyTextToClipboard(CustomerClipboardText(m_details, rules.m_bIncludeAllDetails));
    });
}

void CCustomerDetailsDlg::OnOK() {
    RunReported(kCustomerDetailsTitle, [&] {
        SetErrorStep(-3);
        // False when a field fails its check, such as one over its length: nothing is stored and
        // the window stays open.
        if (!UpdateData(TRUE))
            return;
        // Kept even when the entry is refused below: it is the next entry's country.
        CRegistryKey().WriteString(RegKeyOrderProcessing, kCountryKey, "Country", m_details.country);
        if (m_details.buyerID.IsEmpty()) {
            CString message;
            // The cast is needed because Format takes variable arguments, where a CString is not
            // converted to a character pointer by itself.
            message.Format("You must enter an ID for the %s", static_cast<const char*>(m_strKind));
            MessageBoxA(GetSafeHwnd(), message, AfxGetAppName(), MB_OK);
            return;
        }
        // An existing entry would find its own ID in the database and be refused, so only new ones
        // are checked.
        if (!m_bExistingEntry) {
            CDBAccess database(false, CString(), false);
            // Only Free gets past the switch to EndDialog; the other results return from the
            // lambda and leave the window open for another ID.
            switch (CheckBuyerId(database, m_details.buyerID)) {
            case BuyerIdUse::Free:
                break;
            case BuyerIdUse::Live:
                MessageBoxA(GetSafeHwnd(), "That buyer already exists please use a different ID.",
                            AfxGetAppName(), MB_OK);
                return;
            // A deleted entry still holds its ID until it is purged, so it gets its own message:
            // the user would not find it among the live ones.
            case BuyerIdUse::Deleted:
                MessageBoxA(
                    GetSafeHwnd(),
                    "That buyer already exists as a deleted ID. Please use a different name or purge the "
                    "Customer & Suppliers.",
                    AfxGetAppName(), MB_OK);
                return;
            case BuyerIdUse::Failed:
                // The failure was reported; an ID that could not be checked is not taken.
                return;
            }
        }
        EndDialog(IDOK);
    });
}
