/*
 * Lists the user's text macros on a property page. FillList rebuilds the list from m_macros when
 * the window is made and again each time the page becomes active, so rows loaded in between appear
 * on the next visit.
 */
#include "Main/Ui/documents/MacroOptionsPage.h"

#include "Main/Ui/documents/DocumentsDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const char* KindName(long kind) {
    // Codes other than 1 and 2 show as "Text", so the Type column is never blank.
    switch (kind) {
    case 1:
        return "Local Filename";
    case 2:
        return "Internet Filename (weblink)";
    default:
        return "Text";
    }
}
} // namespace

CMacroOptionsPage::CMacroOptionsPage() : CPropertyPage(DocumentsDialogTemplate(IDD_MACRO_OPTIONS)) {}

void CMacroOptionsPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
}

BOOL CMacroOptionsPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_list.SubclassDlgItem(IDC_MACRO_LIST, this);
    m_list.InsertColumn(0, "Macro", LVCFMT_LEFT, 120);
    m_list.InsertColumn(1, "Description", LVCFMT_LEFT, 160);
    m_list.InsertColumn(2, "Type", LVCFMT_LEFT, 90);
    m_list.InsertColumn(3, "Condition", LVCFMT_LEFT, 120);
    FillList();
    return TRUE;
}

BOOL CMacroOptionsPage::OnSetActive() {
    FillList();
    return CPropertyPage::OnSetActive();
}

// The rows are edited and written back by the main program only.
void CMacroOptionsPage::OnOK() {
    CPropertyPage::OnOK();
}

void CMacroOptionsPage::FillList() {
    // The list gets its window in OnInitDialog. Before that there is nothing to fill, and the rows
    // wait in m_macros.
    if (!m_list.GetSafeHwnd())
        return;
    m_list.DeleteAllItems();
    for (int i = 0; i < static_cast<int>(m_macros.m_Macros.size()); ++i) {
        const MacroEntry& macro = m_macros.m_Macros[i];
        m_list.InsertItem(i, macro.sField);
        m_list.SetItemText(i, 1, macro.sDesc);
        m_list.SetItemText(i, 2, KindName(macro.nType));
        // A macro without a check field gets an empty cell; field "Country" with value "UK" shows
        // as "Country UK".
        m_list.SetItemText(
            i, 3, macro.sCheckField.IsEmpty() ? CString() : macro.sCheckField + " " + macro.sCheckValue);
    }
    // Keys and descriptions are the user's own, of any length: each column shows its longest whole.
    for (int column = 0; column < m_list.GetColumnCount(); ++column)
        m_list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
}
