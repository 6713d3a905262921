/*
 * Edits a name through DoDataExchange and a colour by hand: OnInitDialog gives the colour to the
 * button and OnOK fetches it back, so Cancel leaves m_colour as it was.
 */
#include "Common/Ui/ColourNameDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CColourNameDlg::CColourNameDlg(COLORREF colour, const CString& name, const CString& caption, CWnd* parent)
    : CDialog(CommonDialogTemplate(IDD_COLOUR_NAME), parent), m_colour(colour), m_strName(name),
      m_strCaption(caption) {}

void CColourNameDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_COLOUR_NAME, m_strName);
}

BOOL CColourNameDlg::OnInitDialog() {
    m_colourButton.SubclassDlgItem(IDC_COLOUR_BUTTON, this);
    m_colourButton.SetColour(m_colour);
    CDialog::OnInitDialog();
    // An empty caption keeps the template's title.
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    return TRUE;
}

void CColourNameDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    m_colour = m_colourButton.GetColour();
    EndDialog(IDOK);
}
