/*
 * Turns a dialog template into a window and runs it, modal or modeless. DoModal and Create share
 * CreateWindowFromTemplate and then call OnInitDialog, which fills the controls from the members
 * through UpdateData. A click on IDOK comes in through DefaultNotify and ends the dialog only when
 * the way back, from controls to members, succeeds; IDCANCEL ends it without reading them.
 */
#include "Platform/Ui/Dialog.h"

#include "Platform/Afx/Exceptions.h"
#include "Platform/Ui/ButtonAccessibility.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/DialogTemplates.h"
#include "Platform/Ui/DialogUnits.h"
#include "Platform/Ui/DialogWidget.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TemplateControls.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Ui/WindowHandles.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Enter presses the default button, as on Windows; a multi-line edit keeps it for a new line.
class TemplateDialogWidget : public DialogWidget {
public:
    using DialogWidget::DialogWidget;

protected:
    void OnEnter() override {
        if (qobject_cast<QPlainTextEdit*>(focusWidget()))
            return;
        for (QPushButton* button : findChildren<QPushButton*>())
            if (button->isDefault() && button->isEnabled() && button->isVisible()) {
                ClickLeavingFocus(button);
                return;
            }
        DialogWidget::OnEnter();
    }
};

} // namespace

// Id 0 leaves the template null, and no window can be built until Create is given an id.
CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_pParentWnd(parent),
      m_pTemplate(templateId ? FindDialogTemplate(static_cast<int>(templateId)) : nullptr) {}

CDialog::CDialog(const DialogTemplate* dialogTemplate, CWnd* parent)
    : m_pParentWnd(parent), m_pTemplate(dialogTemplate) {}

CDialog::~CDialog() {
    DestroyWindow();
}

BOOL CDialog::OnHelpInfo() {
    CWinApp* app = AfxGetApp();
    if (!app || !m_pTemplate || m_pTemplate->id <= 0)
        return FALSE;
    app->WinHelp(HID_BASE_RESOURCE + static_cast<DWORD>(m_pTemplate->id), HELP_CONTEXT);
    return TRUE;
}

BOOL CDialog::CreateWindowFromTemplate(QWidget* parentWidget, bool child) {
    // An object holds one window at a time, so a second DoModal or Create while it exists fails.
    if (!m_pTemplate || GetWidget())
        return FALSE;
    const DialogTemplate& dialog = *m_pTemplate;
    auto* widget = new TemplateDialogWidget(parentWidget, child);
    if (!child) {
        // CustomizeWindowHint switches off Qt's default title bar buttons, so that the template's
        // style bits alone decide which appear.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
        if (dialog.style & WS_CAPTION)
            flags |= Qt::WindowTitleHint;
        else
            flags |= Qt::FramelessWindowHint;
        if (dialog.style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((dialog.style & WS_CAPTION) && (dialog.style & WS_MINIMIZEBOX))
            flags |= Qt::WindowMinimizeButtonHint;
        if ((dialog.style & WS_CAPTION) && (dialog.style & WS_MAXIMIZEBOX))
            flags |= Qt::WindowMaximizeButtonHint;
        widget->setWindowFlags(flags);
        widget->setWindowTitle(ToQt(dialog.caption));
    }
    QFont font = DialogFont(dialog);
    widget->setFont(font);
    m_baseUnits = DialogBaseUnits(font);
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height: with base units of 6 by 13, 200 by 80 units become 300 by 130 pixels.
    QSize size(::MulDiv(dialog.cx, m_baseUnits.cx, 4), ::MulDiv(dialog.cy, m_baseUnits.cy, 8));
    if (child || (dialog.style & WS_THICKFRAME))
        widget->resize(size);
    else
        widget->setFixedSize(size);
    if (child)
        widget->move(::MulDiv(dialog.x, m_baseUnits.cx, 4), ::MulDiv(dialog.y, m_baseUnits.cy, 8));
    SetControlId(widget, dialog.id);
    TakeWidget(widget);
    CreateTemplateControls(dialog, widget, m_baseUnits);
    if (!child)
        CenterWindow();
    // Reset before the callers run OnInitDialog, so that an earlier run leaves no result behind
    // and an EndDialog made there is not wiped out.
    m_bModalEnded = false;
    m_nModalResult = -1;
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    QWidget* parent = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    if (!CreateWindowFromTemplate(parent ? parent->window() : nullptr, false))
        return -1;
    OnInitDialog();
    int result = RunModalLoop();
    // The controls are gone once DoModal returns; callers read the members that OnOK filled.
    DestroyWindow();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (templateId)
        m_pTemplate = FindDialogTemplate(static_cast<int>(templateId));
    if (parent)
        m_pParentWnd = parent;
    QWidget* parentWidget = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    // A WS_CHILD template without a parent widget becomes a top-level window instead.
    bool child = m_pTemplate && (m_pTemplate->style & WS_CHILD) && parentWidget;
    if (!CreateWindowFromTemplate(child ? parentWidget : (parentWidget ? parentWidget->window() : nullptr),
                                  child))
        return FALSE;
    OnInitDialog();
    if (m_pTemplate->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    // Only a failed check (CUserException) becomes FALSE; other exceptions go on to the caller.
    try {
        DoDataExchange(&exchange);
    } catch (CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    EndModalLoop(result);
}

void CDialog::MapDialogRect(CRect* rect) const {
    *rect = ::MapDialogRect(*rect, m_baseUnits);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control)
        control->SetFocus();
}

void CDialog::DefaultNotify(const CNotify& notify) {
    if (notify.code != BN_CLICKED)
        return;
    if (notify.id == IDOK)
        OnOK();
    else if (notify.id == IDCANCEL)
        OnCancel();
}
