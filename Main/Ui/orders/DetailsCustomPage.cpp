/*
 * Shows and edits an order's custom values through CCustomValuesEditor, which holds values and
 * column names while the controls only display them. LoadValues reads into the editor and
 * ShowValues copies it to the controls; an edit goes back at once through OnValueChanged, so OnOK
 * has only the checkbox left to read before it saves. m_bFilling tells the page's own writes to
 * the controls from typing. The page also gives up its share of the sheet's size when it is left
 * and claims it again when it returns.
 */
#include "Main/Ui/orders/DetailsCustomPage.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/orders/CustomValueEntryDlg.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/EditLimit.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

bool g_bCustomValuesChanged = false;
bool g_bCustomCaptionsChanged = false;

namespace {
const ErrorTitle kCustomTitle("Details custom Error");
constexpr char kHideUnusedCustom[] = "HideUnusedCustom";
constexpr COLORREF kNoteColour = 0x0097FFFF; // red 255, green 255, blue 151

// Relies on consecutive resource ids, as ValueId does: k = 4 gives IDC_CUSTOM_CAPTION1 + 4, so the
// controls of all kCount values must be numbered without a gap.
int CaptionId(int k) {
    return IDC_CUSTOM_CAPTION1 + k;
}
int ValueId(int k) {
    return IDC_CUSTOM_VALUE1 + k;
}
} // namespace

CDetailsCustomPage::CDetailsCustomPage(const OrderPageContext& context,
                                       const std::vector<CViewField*>& fields, int view,
                                       std::function<CString(const CString&)> defaultText)
    : COrderDetailsPage(IDD_DETAILS_CUSTOM, kPageIndex, context),
      m_Editor(context.nOrderSeq, fields, view, std::move(defaultText)) {
    m_bHideUnused = CRegistryKey().ReadBool(RegKeyOrderProcessing, "", kHideUnusedCustom, false);
    // The flags are global and outlive a page. Left set by an earlier page, the first would make
    // OnOK save an order nobody edited.
    g_bCustomValuesChanged = false;
    g_bCustomCaptionsChanged = false;
    for (int k = 0; k < kCount; ++k) {
        On(EN_CHANGE, ValueId(k), [this, k] { OnValueChanged(k); });
        On(BN_CLICKED, CaptionId(k), [this, k] { OnCaptionClick(k); });
    }
    On(BN_CLICKED, IDC_CUSTOM_HIDE_UNUSED, [this] { OnHideUnusedChanged(); });
}

void CDetailsCustomPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_CUSTOM_NOTE, m_lblNote);
    DDX_Check(pDX, IDC_CUSTOM_HIDE_UNUSED, m_bHideUnused);
}

BOOL CDetailsCustomPage::OnInitDialog() {
    // The base shows the members first: its change notifications are not edits.
    m_bFilling = true;
    COrderDetailsPage::OnInitDialog();
    m_bFilling = false;
    m_lblNote.SetBkColour(kNoteColour);
    for (int k = 0; k < kCount; ++k)
        SetEditLimit(qobject_cast<QLineEdit*>(GetDlgItem(ValueId(k))->GetWidget()), kValueLength, false);
    LoadValues();
    OnSetActive();
    return TRUE;
}

std::vector<int> CDetailsCustomPage::LockedTextIds() const {
    std::vector<int> ids;
    for (int k = 0; k < kCount; ++k)
        ids.push_back(ValueId(k));
    return ids;
}

void CDetailsCustomPage::ShowValues() {
    // The flag covers captions, values and checkbox alike. Without it, writing a default into an
    // empty value's box would count as an edit and the default would be stored.
    m_bFilling = true;
    for (int k = 0; k < kCount; ++k) {
        SetDlgItemText(CaptionId(k), CCustomValuesEditor::CaptionText(m_Editor.ColumnName(k)));
        SetDlgItemText(ValueId(k), m_Editor.Value(k));
    }
    UpdateData(FALSE);
    m_bFilling = false;
    ShowOrHideUnused();
}

void CDetailsCustomPage::ShowOrHideUnused() {
    for (int k = 0; k < kCount; ++k) {
        const int show = m_bHideUnused && m_Editor.IsUnused(k) ? SW_HIDE : SW_SHOW;
        GetDlgItem(CaptionId(k))->ShowWindow(show);
        GetDlgItem(ValueId(k))->ShowWindow(show);
    }
}

void CDetailsCustomPage::LoadValues() {
    RunReported(kCustomTitle, [&] {
        CDBAccess database;
        // The title is read once per page; later reloads read only the values again.
        if (!m_bTitleSet) {
            CString salesNum;
            if (database.IsOpen())
                database.QueryFirstBound("SELECT [sSalesNum] FROM [TOrder] WHERE [nOrderSeq] = ?",
                                         {static_cast<long long>(m_nOrderSeq)}, salesNum);
            SetSheetTitle(salesNum);
            m_bTitleSet = true;
        }
        // A row that cannot be read leaves the values as they were.
        m_Editor.Load(database);
    });
    // Stands outside the reported block, so the controls are filled from the editor even when the
    // reading failed.
    ShowValues();
}

void CDetailsCustomPage::ReloadPageData() {
    LoadValues();
}

void CDetailsCustomPage::OnPageActive() {
    // Undoes the Ignored policy set by OnKillActive, which would otherwise leave the page asking
    // for no room on its return.
    if (QWidget* holder = GetWidget() ? GetWidget()->parentWidget() : nullptr)
        holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    int first = 0;
    // With unused values hidden, the focus goes to the first one in use: if values 0 and 1 are
    // unused and 2 is not, first ends as 2. If all are unused it stays -1 and no box takes the
    // focus.
    if (m_bHideUnused) {
        first = -1;
        for (int k = 0; k < kCount && first < 0; ++k)
            if (!m_Editor.IsUnused(k))
                first = k;
        if (first < 0)
            return;
    }
    CWnd* edit = GetDlgItem(ValueId(first));
    edit->SetFocus();
    if (auto* line = qobject_cast<QLineEdit*>(edit->GetWidget()))
        line->selectAll();
}

BOOL CDetailsCustomPage::OnKillActive() {
    // When the base refuses the change, this page stays in front and must keep its size.
    if (!COrderDetailsPage::OnKillActive())
        return FALSE;
    QWidget* page = GetWidget();
    QWidget* holder = page ? page->parentWidget() : nullptr;
    if (!holder)
        return TRUE;
    // The sheet made room for this page: out of sight, the page asks for none, and the sheet
    // takes the size of the page that comes next.
    holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    holder->setMinimumSize(0, 0);
    QPointer<QWidget> sheet = holder->window();
    // Each level up to the sheet is told of the change, or an outer layout could go on using the
    // size it worked out with this page in front.
    for (QWidget* widget = holder; widget && widget != sheet; widget = widget->parentWidget())
        widget->updateGeometry();
    // Runs from the event loop, once the current call has returned, so that the sheet is not
    // measured in the middle of the page change. The QPointer turns null if the sheet is destroyed
    // first.
    QTimer::singleShot(0, sheet, [sheet] {
        if (!sheet)
            return;
        if (QLayout* layout = sheet->layout())
            layout->activate();
        sheet->adjustSize();
    });
    return TRUE;
}

void CDetailsCustomPage::OnValueChanged(int k) {
    if (m_bFilling)
        return;
    m_Editor.Edit(k, GetDlgItemText(ValueId(k)));
    g_bCustomValuesChanged = true;
}

void CDetailsCustomPage::OnHideUnusedChanged() {
    UpdateData(TRUE);
    // Only the visibility changes: values typed so far stay.
    ShowOrHideUnused();
}

void CDetailsCustomPage::OnCaptionClick(int k) {
    if (!IsOrderTaken()) {
        // A click on a caption of a page that cannot edit closes the sheet as OK does.
        if (m_pSheet)
            m_pSheet->PressButton(PSBTN_OK);
        return;
    }
    CCustomValueEntryDlg dialog(this);
    // The dialog edits the column name itself, while the control shows what CaptionText makes of
    // it; the name is therefore taken from the editor, not from the control.
    dialog.m_sText = m_Editor.ColumnName(k);
    if (dialog.DoModal() != IDOK)
        return;
    m_Editor.RenameCaption(k, dialog.m_sText);
    SetDlgItemText(CaptionId(k), CCustomValuesEditor::CaptionText(dialog.m_sText));
    g_bCustomCaptionsChanged = true;
}

void CDetailsCustomPage::OnOK() {
    m_bSaved = true;
    UpdateData(TRUE);
    if (m_bEditFeature && g_bCustomValuesChanged) {
        // Becomes true only when Save ran and reported success, so an error on the way also leads
        // to the message below. If SaveWhileHeld returns false, that message is not shown.
        bool written = false;
        if (SaveWhileHeld([&] {
                RunReported(kCustomTitle, [&] {
                    CDBAccess database;
                    written = m_Editor.Save(database);
                });
            }) &&
            !written) {
            MessageBoxA(GetSafeHwnd(), "The custom information can not be saved", AfxGetAppName(),
                        MB_OK | MB_ICONEXCLAMATION);
            m_bSaved = false;
        }
    }
    // The checkbox is a setting of the program, not of the order, so it is stored even when no
    // value was edited or the save failed.
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", kHideUnusedCustom, m_bHideUnused);
    COrderDetailsPage::OnOK();
}
