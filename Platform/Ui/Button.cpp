/*
 * Reads and sets the check through the parent window by control id, so a button without a parent
 * reads as unchecked and ignores SetCheck.
 */
#include "Platform/Ui/Button.h"

#include "Platform/Ui/WindowHandles.h"

#include <QAbstractButton>

int CButton::GetCheck() const {
    CWnd* parent = GetParent();
    return parent ? static_cast<int>(parent->IsDlgButtonChecked(GetDlgCtrlID())) : BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    if (CWnd* parent = GetParent())
        parent->CheckDlgButton(GetDlgCtrlID(), static_cast<UINT>(check));
}

void CButton::Click() {
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget()))
        button->click();
}
