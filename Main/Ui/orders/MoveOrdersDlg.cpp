/*
 * Two dialogs that gather what an order move needs; neither moves an order itself, and both leave
 * the choices in members to be read after OK. CMoveOrdersDlg mirrors the headings and chosen rows
 * of the source list into its own list, keeps the count on its button in step, and asks before it
 * ends. CMoveAutoOrdersDlg edits the settings of an automatic move, turning the age code into a
 * radio button position on opening and back on OK. Both fill their site box through FillSites, so
 * the source list, target site and age code have to be set before the dialog opens.
 */
#include "Main/Ui/orders/MoveOrdersDlg.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/orders/MoveOrderChoices.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <QTreeWidget>

namespace {
const ErrorTitle kMoveTitle("MoveOrders Error");
const ErrorTitle kAutoMoveTitle("Auto Move Orders Error");
constexpr int kMaxHeadingLength = 255;

// The selected position refers to the order of `sites`, so the box must keep its entries in the
// order they are added. If no position is set it stays -1, and the box shows no choice.
void FillSites(CComboBox& list, const CString& dataFolder, const CString& currentSite,
               const CString& target) {
    CStringArray sites;
    int selected = -1;
    ListMoveTargetSites(dataFolder, currentSite, target, sites, selected);
    list.ResetContent();
    for (int i = 0; i < sites.GetSize(); ++i)
        list.AddString(sites[i]);
    list.SetCurSel(selected);
}

} // namespace

// Only whether tickedCount is zero matters here; OnInitDialog counts the ticks itself from the
// source list.
CMoveOrdersDlg::CMoveOrdersDlg(long tickedCount, const CString& dataFolder, const CString& currentSite,
                               CWnd* parent)
    : CResizableDialog(OrdersDialogTemplate(IDD_MOVE_ORDERS), parent), m_bNoneTicked(tickedCount == 0),
      m_sDataFolder(dataFolder), m_sCurrentSite(currentSite) {
    for (int button : {IDC_MOVE_ALL, IDC_MOVE_TICKED}) {
        On(BN_CLICKED, button, [this] {
            // Brings the clicked radio button into m_nSelection, which FillChosenOrders reads;
            // without it the list would still show the previous choice.
            UpdateData(TRUE);
            UpdateMoveButton();
        });
    }
}

void CMoveOrdersDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_MOVE_LIST, m_list);
    DDX_Control(pDX, IDC_MOVE_SITES, m_sites);
    // m_nSelection is the button's position in its group: 0 for all orders, 1 for the ticked ones.
    DDX_Radio(pDX, IDC_MOVE_ALL, m_nSelection);
    DDX_Check(pDX, IDC_MOVE_OVERWRITE, m_bOverwrite);
}

BOOL CMoveOrdersDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kMoveTitle, [&] {
        SetErrorStep(-1);
        // Without a source list no columns are made, and FillChosenOrders leaves the list empty.
        if (m_pSourceList) {
            m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
            QTreeWidgetItem* header = m_pSourceList->GetTreeWidget()->headerItem();
            const int columns = m_pSourceList->GetColumnCount();
            for (int column = 0; column < columns; ++column) {
                // The headings come from the Qt header and are cut to 255 characters; the widths
                // are copied too, so the columns look as they do in the source list.
                const CString heading = FromQt(header->text(column)).Left(kMaxHeadingLength);
                m_list.InsertColumn(column, heading, LVCFMT_LEFT, m_pSourceList->GetColumnWidth(column));
            }
            m_nAllCount = m_pSourceList->GetItemCount();
            m_nTickedCount = 0;
            for (int row = 0; row < m_nAllCount; ++row)
                m_nTickedCount += m_pSourceList->GetCheck(row) ? 1 : 0;
        }
        // With nothing ticked that choice is disabled and "all" is forced. UpdateData(FALSE) puts
        // this on the screen, and it has to happen before UpdateMoveButton fills the list.
        if (m_bNoneTicked) {
            if (CWnd* ticked = GetDlgItem(IDC_MOVE_TICKED))
                ticked->EnableWindow(FALSE);
            m_nSelection = 0;
            UpdateData(FALSE);
        }
        SetErrorStep(-2);
        InitLayout({{IDC_MOVE_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDC_MOVE_SITES, ANCHOR_WIDEN},
                    {IDC_MOVE_COUNT, ANCHOR_DOWN},
                    {IDC_MOVE_OVERWRITE, ANCHOR_DOWN},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                    {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
        FillSites(m_sites, m_sDataFolder, m_sCurrentSite, m_sTargetSite);
        UpdateMoveButton();
    });
    return TRUE;
}

void CMoveOrdersDlg::UpdateMoveButton() {
    RunReported(kMoveTitle, [&] {
        SetErrorStep(-3);
        // The list, its count, the button and the question all name the orders the choice moves.
        FillChosenOrders();
        const CString count = FormatCountOf(ChosenCount(), "order", "orders");
        SetDlgItemText(IDC_MOVE_COUNT, count);
        SetDlgItemText(IDOK, "Move " + count);
    });
}

// Rebuilds the list from scratch on each call and reads the ticks from the source list at that
// moment.
void CMoveOrdersDlg::FillChosenOrders() {
    m_list.DeleteAllItems();
    if (!m_pSourceList)
        return;
    const bool tickedOnly = m_nSelection == 1;
    const int columns = m_pSourceList->GetColumnCount();
    for (int row = 0; row < m_pSourceList->GetItemCount(); ++row) {
        if (tickedOnly && !m_pSourceList->GetCheck(row))
            continue;
        // Rows are numbered afresh: if source rows 1 and 4 are ticked, they become rows 0 and 1.
        // Column 0 is the item's own text, so the loop starts at 1.
        const int copy = m_list.InsertItem(m_list.GetItemCount(), m_pSourceList->GetItemText(row, 0));
        for (int column = 1; column < columns; ++column)
            m_list.SetItemText(copy, column, m_pSourceList->GetItemText(row, column));
    }
}

// Any answer but Yes leaves the dialog open with the choices as they were.
void CMoveOrdersDlg::OnOK() {
    RunReported(kMoveTitle, [&] {
        SetErrorStep(-4);
        if (!UpdateData(TRUE))
            return;
        const CString question =
            "Are you sure that you want to move " + FormatCountOf(ChosenCount(), "order", "orders") + "?";
        if (MessageBoxA(GetSafeHwnd(), question, AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        const int row = m_sites.GetCurSel();
        // With no row chosen, m_sTargetSite keeps the value it had.
        if (row >= 0)
            m_sTargetSite = m_sites.GetLBText(row);
        EndDialog(IDOK);
    });
}

CMoveAutoOrdersDlg::CMoveAutoOrdersDlg(const CString& dataFolder, const CString& currentSite, CWnd* parent)
    : CDialog(OrdersDialogTemplate(IDD_MOVE_AUTO_ORDERS), parent), m_sDataFolder(dataFolder),
      m_sCurrentSite(currentSite) {
    On(BN_CLICKED, IDC_AUTOMOVE_ON, [this] {
        UpdateData(TRUE);
        EnableControls();
    });
}

void CMoveAutoOrdersDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_AUTOMOVE_SITES, m_sites);
    DDX_Check(pDX, IDC_AUTOMOVE_ON, m_bOn);
    DDX_Radio(pDX, IDC_AUTOMOVE_AGE0, m_nAgeChoice);
    DDX_Check(pDX, IDC_AUTOMOVE_OVERWRITE, m_bOverwrite);
    DDX_Check(pDX, IDC_AUTOMOVE_NO_ASK, m_bDontAsk);
    DDX_Text(pDX, IDC_AUTOMOVE_DAYS, m_nDays);
    // Must directly follow the exchange of the same field, so that a refusal puts the focus there.
    // Days outside 1 to 365, such as 0 or 366, make UpdateData return false, and OnOK then stays
    // open.
    DDV_MinMaxLong(pDX, m_nDays, 1, 365);
    // The site is taken only when reading from the screen. On the first pass, which fills the
    // controls, the site box is still empty.
    if (pDX->m_bSaveAndValidate) {
        const int row = m_sites.GetCurSel();
        if (row >= 0)
            m_sTargetSite = m_sites.GetLBText(row);
    }
}

BOOL CMoveAutoOrdersDlg::OnInitDialog() {
    RunReported(kAutoMoveTitle, [&] {
        SetErrorStep(-1);
        // Done before the base class runs the data exchange that sets the radio buttons from
        // m_nAgeChoice; later, the stored age would not show.
        m_nAgeChoice = MoveAgeChoiceFromCode(m_nAgeCode);
    });
    CDialog::OnInitDialog();
    RunReported(kAutoMoveTitle, [&] {
        SetErrorStep(-2);
        // Needs m_sites bound to its control, which the base class call above has done.
        FillSites(m_sites, m_sDataFolder, m_sCurrentSite, m_sTargetSite);
        EnableControls();
    });
    return TRUE;
}

// The controls listed here follow m_bOn. IDC_AUTOMOVE_ON is left out, or the user could not switch
// the move on again.
void CMoveAutoOrdersDlg::EnableControls() {
    RunReported(kAutoMoveTitle, [&] {
        SetErrorStep(-3);
        for (int id : {IDC_AUTOMOVE_SITES, IDC_AUTOMOVE_SITE_LABEL, IDC_AUTOMOVE_AGE_LABEL, IDC_AUTOMOVE_AGE0,
                       IDC_AUTOMOVE_AGE1, IDC_AUTOMOVE_AGE2, IDC_AUTOMOVE_AGE3, IDC_AUTOMOVE_AGE4,
                       IDC_AUTOMOVE_AGE5, IDC_AUTOMOVE_AGE6, IDC_AUTOMOVE_OVERWRITE, IDC_AUTOMOVE_NO_ASK,
                       IDC_AUTOMOVE_DAYS, IDC_AUTOMOVE_DAYS_LABEL}) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(m_bOn);
        }
    });
}

void CMoveAutoOrdersDlg::OnOK() {
    RunReported(kAutoMoveTitle, [&] {
        SetErrorStep(-4);
        if (!UpdateData(TRUE))
            return;
        // Converted only once the input has passed, so m_nAgeCode keeps its old value after a
        // refused entry or a cancel.
        m_nAgeCode = MoveAgeCodeFromChoice(m_nAgeChoice);
        EndDialog(IDOK);
    });
}
