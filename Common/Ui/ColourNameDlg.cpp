#include "Common/Ui/ColourNameDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
constexpr int kTemplate = 130;
constexpr int kName = 1005;
constexpr int kColour = 1006;
} // namespace

CColourNameDlg::CColourNameDlg(COLORREF colour, const CString& name, const CString& caption, CWnd* parent)
    : CDialog(CommonDialogTemplate(kTemplate), parent), m_colour(colour), m_strName(name),
      m_strCaption(caption) {}

void CColourNameDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kName, m_strName);
}

BOOL CColourNameDlg::OnInitDialog() {
    m_colourButton.SubclassDlgItem(kColour, this);
    m_colourButton.SetColour(m_colour);
    CDialog::OnInitDialog();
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
