/*
 * Lets the user arrange which fields each order-list view shows, and in what order, and rename,
 * copy, delete, import and export views. A view is a number that indexes the view combo,
 * m_arrViewNames and the per-view slots of every field, so these must change together. The list
 * boxes hold the unsaved arrangement of the current view, with indexes into m_fields as item data;
 * SaveViewFields turns it into stored order values and FillFieldLists does the reverse.
 * m_bListsChanged marks unsaved work and is cleared by a full refill. Combo entries carry pointers
 * to their view records, which OnOK gathers for EditViews to hand back.
 */
#include "Main/Ui/orders/FieldSelectionDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/NameEntryDlg.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/Ui/orders/ViewImportExportDlg.h"
#include "Main/orders/ReportOptionValues.h"
#include "Main/orders/ViewCaptionText.h"
#include "Main/orders/ViewFile.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {

const ErrorTitle kFieldsTitle("Field Selection Dialog Error");
// Chooses the label of the value box in OnAmendField: fields of this class get "Field value",
// others "Default field value".
constexpr long kFixedCustomValueClass = 11;

void Hint(const char* text) {
    ShowAssistantMessage(text);
}

} // namespace

// Names are copied, while the fields are held by reference and edited in place. m_Records has room
// for the maximum number of views but gets its contents only in OnOK.
CFieldSelectionDlg::CFieldSelectionDlg(std::vector<CViewField*>& fields, long currentView,
                                       const CStringArray& viewNames, std::vector<ViewRecord>& viewRecords,
                                       CWnd* parent)
    : CResizableDialog(OrdersDialogTemplate(IDD_FIELD_SELECTION), parent), m_nNumViews(viewNames.GetSize()),
      m_nCurrentView(currentView), m_Records(CBaseWendleOrders::kMaxViews), m_fields(fields),
      m_windowRecords(viewRecords) {
    m_arrViewNames.Copy(viewNames);

    On(BN_CLICKED, IDC_FIELDS_ADD, [this] { OnAdd(); });
    On(LBN_DBLCLK, IDC_FIELDS_AVAILABLE, [this] { OnAdd(); });
    On(BN_CLICKED, IDC_FIELDS_ADD_ALL, [this] { OnAddAll(); });
    On(BN_CLICKED, IDC_FIELDS_REMOVE, [this] { OnRemove(); });
    On(BN_CLICKED, IDC_FIELDS_REMOVE_ALL, [this] { OnRemoveAll(); });
    On(BN_CLICKED, IDC_FIELDS_UP, [this] { OnMove(-1); });
    On(BN_CLICKED, IDC_FIELDS_DOWN, [this] { OnMove(1); });
    On(LBN_SELCHANGE, IDC_FIELDS_CLASSES, [this] { OnClassChange(); });
    On(LBN_SELCHANGE, IDC_FIELDS_AVAILABLE, [this] {
        UpdateButtons();
        ShowDetails(true);
    });
    On(LBN_SELCHANGE, IDC_FIELDS_SHOWN, [this] {
        UpdateButtons();
        ShowDetails(false);
    });
    On(LBN_DBLCLK, IDC_FIELDS_SHOWN, [this] { OnAmendField(); });
    On(CBN_SELCHANGE, IDC_FIELDS_VIEWS, [this] { OnViewChange(); });
    // The tick itself is not stored here; SaveViewFields reads the check box when the view is
    // saved.
    On(BN_CLICKED, IDC_FIELDS_STORE_FILTER, [this] {
        m_bListsChanged = true;
        UpdateButtons();
    });
    On(BN_CLICKED, IDC_FIELDS_RENAME_VIEW, [this] { OnRenameView(); });
    On(BN_CLICKED, IDC_FIELDS_COPY_VIEW, [this] { OnCopyView(); });
    On(BN_CLICKED, IDC_FIELDS_DELETE_VIEW, [this] { OnDeleteView(); });
    On(BN_CLICKED, IDC_FIELDS_AMEND, [this] { OnAmendField(); });
    On(BN_CLICKED, IDC_FIELDS_IMPORT, [this] { OnImportView(); });
    On(BN_CLICKED, IDC_FIELDS_EXPORT, [this] { OnExportView(); });
}

// The dialog works directly on the list's field objects, so order values, captions and field
// values need no copying back. Names, records, the view count and the current view are handed over
// only after OK.
bool CFieldSelectionDlg::EditViews(CBaseWendleOrders& list, CWnd* parent, int startCommand) {
    CFieldSelectionDlg dialog(list.m_arrViewFields, list.m_nCurrentView, list.m_arrViewNames,
                              list.m_ViewRecords, parent);
    dialog.m_nStartCommand = startCommand;
    if (dialog.DoModal() != IDOK)
        return false;
    list.m_nNumViews = dialog.m_nNumViews;
    list.m_arrViewNames.Copy(dialog.m_arrViewNames);
    list.m_nCurrentView = dialog.m_nCurrentView;
    // The records arrive in combo order and so are already closed up: if B was deleted from views
    // A, B and C, records 0 and 1 are those of A and C.
    for (long view = 0; view < dialog.m_nNumViews; ++view)
        list.m_ViewRecords[static_cast<size_t>(view)] = dialog.m_Records[static_cast<size_t>(view)];
    list.m_bViewsChanged = true;
    return true;
}

void CFieldSelectionDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_FIELDS_VIEWS, m_cbViews);
    DDX_Control(pDX, IDC_FIELDS_CLASSES, m_lbClasses);
    DDX_Control(pDX, IDC_FIELDS_AVAILABLE, m_lbAvailable);
    DDX_Control(pDX, IDC_FIELDS_SHOWN, m_lbShown);
}

BOOL CFieldSelectionDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-1);
        InitLayout({{IDC_FIELDS_CLASSES, ANCHOR_TALLER},
                    {IDC_FIELDS_AVAILABLE, ANCHOR_TALLER | ANCHOR_HALF_EDGE | ANCHOR_HALF_FORWARD},
                    {IDC_FIELDS_SHOWN, ANCHOR_TALLER | ANCHOR_WIDEN},
                    {IDC_FIELDS_AMEND, ANCHOR_DOWN},
                    {IDC_FIELDS_DETAIL_NAME, ANCHOR_DOWN},
                    {IDC_FIELDS_DETAIL_CLASS, ANCHOR_DOWN},
                    {IDC_FIELDS_DETAIL_VALUE, ANCHOR_DOWN},
                    {IDC_FIELDS_DETAIL_ID, ANCHOR_DOWN},
                    {IDC_FIELDS_DETAIL_EXPORTED, ANCHOR_DOWN},
                    {IDC_FIELDS_IMPORT, ANCHOR_DOWN},
                    {IDC_FIELDS_EXPORT, ANCHOR_DOWN},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
        // A negative class makes the first FillFieldLists adopt the class of the first field it
        // meets.
        m_nCurrentClass = -1;
        for (long view = 0; view < m_nNumViews; ++view) {
            const int entry = m_cbViews.AddString(m_arrViewNames[view]);
            // The entry carries its record's address rather than relying on its index, so record
            // and entry stay paired when deletions shift the numbers.
            m_cbViews.SetItemData(entry,
                                  reinterpret_cast<DWORD_PTR>(&m_windowRecords[static_cast<size_t>(view)]));
        }
        if (m_nCurrentView < 0 || m_nCurrentView >= m_nNumViews)
            m_nCurrentView = 0;
        m_cbViews.SetCurSel(m_nCurrentView);
        SetErrorStep(-2);
        FillFieldLists(kFillAll);
        m_lbClasses.SetCurSel(0);
        BuildViewCaptionText(m_nCurrentView, m_fields);
        UpdateButtons();
        ShowDetails(false);
        Hint("To import any new views click on the Import button");
        // Posted rather than called, so that the command is handled after this initialisation has
        // finished.
        if (m_nStartCommand != 0)
            PostCommand(m_nStartCommand);
    });
    return TRUE;
}

ViewRecord* CFieldSelectionDlg::CurrentRecord() const {
    const int entry = m_cbViews.GetCurSel();
    if (entry < 0)
        return nullptr;
    return reinterpret_cast<ViewRecord*>(m_cbViews.GetItemData(entry));
}

// Turns an entry's item data, an index into m_fields, into the field. Any index outside the list
// gives null, so callers can pass GetCurSel's result unchecked, including its -1 for no selection.
CViewField* CFieldSelectionDlg::FieldOf(const CListBox& list, int index) const {
    if (index < 0 || index >= list.GetCount())
        return nullptr;
    const size_t field = list.GetItemData(index);
    return field < m_fields.size() ? m_fields[field] : nullptr;
}

// Compares field indexes and not captions, so the answer does not depend on what a field is called
// in this view.
bool CFieldSelectionDlg::IsInViewList(DWORD_PTR fieldIndex) const {
    for (int i = 0; i < m_lbShown.GetCount(); ++i)
        if (m_lbShown.GetItemData(i) == fieldIndex)
            return true;
    return false;
}

// A negative position appends. The caption is the field's name in the current view, so both
// m_nCurrentView and that name must be up to date before the call.
void CFieldSelectionDlg::AddListEntry(CListBox& list, size_t fieldIndex, int at) {
    const CString& name = m_fields[fieldIndex]->m_strViewNames[static_cast<size_t>(m_nCurrentView)];
    const int entry = at < 0 ? list.AddString(name) : list.InsertString(at, name);
    list.SetItemData(entry, fieldIndex);
}

// Fills the lists from the fields' order values in the current view. kFillAll empties both lists
// first and drops unsaved changes; the other modes only append, so their callers clear the list
// concerned beforehand. With order values 2, 0, 1 for fields 0, 1, 2, kFillAll shows fields 2 and
// 0 and offers field 1 if it is of the current class.
void CFieldSelectionDlg::FillFieldLists(int mode) {
    if (mode == kFillAll) {
        m_lbAvailable.ResetContent();
        m_lbShown.ResetContent();
        m_bListsChanged = false;
    }
    const size_t view = static_cast<size_t>(m_nCurrentView);
    // SaveViewFields numbers the shown fields from 1 and a field is shown at most once, so the
    // orders it stores never exceed the field count.
    const long last = static_cast<long>(m_fields.size());
    // By order value in the view, fields outside it (0) first; within one value in list order.
    for (long order = 0; order <= last; ++order) {
        for (size_t index = 0; index < m_fields.size(); ++index) {
            const CViewField& field = *m_fields[index];
            if (field.m_nViewOrder[view] != order)
                continue;
            // Only the first fill gets here with no class chosen; later fills keep the class
            // already in use.
            if (m_nCurrentClass < 0)
                m_nCurrentClass = field.m_nClass;
            bool known = false;
            for (int entry = 0; entry < m_lbClasses.GetCount() && !known; ++entry)
                known = static_cast<long>(m_lbClasses.GetItemData(entry)) == field.m_nClass;
            if (!known) {
                const int entry = m_lbClasses.AddString(CReportOptionValues::FieldClassName(field.m_nClass));
                m_lbClasses.SetItemData(entry, static_cast<DWORD_PTR>(field.m_nClass));
            }
            // The check comes after the class list is updated, so a disabled field still
            // contributes its class but gets no entry itself.
            if (!field.m_bEnabled)
                continue;
            const bool ofClass = field.m_nClass == m_nCurrentClass;
            switch (mode) {
            case kFillAll:
                // A field in the view is shown whatever its class, while one outside it is offered
                // only if it belongs to the current class.
                if (order != 0)
                    AddListEntry(m_lbShown, index);
                else if (ofClass)
                    AddListEntry(m_lbAvailable, index);
                break;
            // Takes the whole class without looking at the shown list or at the order value, which
            // suits OnRemoveAll: it has just emptied the shown list, while the stored orders still
            // describe the old arrangement.
            case kFillAvailable:
                if (ofClass)
                    AddListEntry(m_lbAvailable, index);
                break;
            case kAddAllToView:
                // Membership is tested against the list box and not the order value, because
                // unsaved additions and removals exist only in the box.
                if (ofClass && !IsInViewList(index))
                    AddListEntry(m_lbShown, index);
                break;
            case kFillAvailableOfClass:
                if (ofClass && !IsInViewList(index))
                    AddListEntry(m_lbAvailable, index);
                break;
            default:
                break;
            }
        }
    }
    if (mode == kFillAvailable)
        m_lbAvailable.SetCurSel(0);
    else if (mode == kAddAllToView)
        m_lbShown.SetCurSel(0);
    if (const ViewRecord* record = CurrentRecord())
        m_bStoreFilter = record->ViewStoreFilter ? 1 : 0;
    CheckDlgButton(IDC_FIELDS_STORE_FILTER, m_bStoreFilter ? BST_CHECKED : BST_UNCHECKED);
}

// Returns false only when the user cancels, and the caller must then abandon its action. Without
// unsaved changes it returns true at once; with ask off it saves without a question, as OnOK does.
bool CFieldSelectionDlg::SaveViewFields(bool ask) {
    if (!m_bListsChanged)
        return true;
    if (ask) {
        const int answer = MessageBoxA(GetSafeHwnd(), "Do you want to save the current view's fields?",
                                       AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        // No: the lists go back to the view's fields as they were taken last, and the action goes on.
        if (answer == IDNO) {
            FillFieldLists(kFillAll);
            UpdateButtons();
            return true;
        }
    }
    const size_t view = static_cast<size_t>(m_nCurrentView);
    // All orders are cleared first so that removed fields end at 0, which means outside the view.
    // If the box then shows fields 4 and 1, they get orders 1 and 2.
    for (CViewField* field : m_fields)
        field->m_nViewOrder[view] = 0;
    for (int place = 0; place < m_lbShown.GetCount(); ++place)
        if (CViewField* field = FieldOf(m_lbShown, place))
            field->m_nViewOrder[view] = place + 1;
    if (ViewRecord* record = CurrentRecord())
        record->ViewStoreFilter = IsDlgButtonChecked(IDC_FIELDS_STORE_FILTER) == BST_CHECKED;
    m_bListsChanged = false;
    return true;
}

// First makes sure that a list with entries has a selection, because several of the button states
// below depend on one. Handlers call it after they have changed the lists.
void CFieldSelectionDlg::UpdateButtons() {
    for (CListBox* list : {&m_lbAvailable, &m_lbShown})
        if (list->GetCurSel() < 0 && list->GetCount() > 0)
            list->SetCurSel(0);
    const int available = m_lbAvailable.GetCount();
    const int shown = m_lbShown.GetCount();
    const int selected = m_lbShown.GetCurSel();
    auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(IDC_FIELDS_ADD, m_lbAvailable.GetCurSel() >= 0);
    enable(IDC_FIELDS_ADD_ALL, available > 0);
    // A single remove must leave one field, while Remove all may empty the list; OnOK then refuses
    // until a field is added.
    enable(IDC_FIELDS_REMOVE, shown > 1 && selected >= 0);
    enable(IDC_FIELDS_REMOVE_ALL, shown > 0);
    enable(IDC_FIELDS_AMEND, shown > 0);
    enable(IDC_FIELDS_UP, selected >= 1);
    // With three fields shown, Down is available for entries 0 and 1, and Up for entries 1 and 2.
    enable(IDC_FIELDS_DOWN, selected >= 0 && selected < shown - 1);
    enable(IDC_FIELDS_COPY_VIEW, m_nNumViews < CBaseWendleOrders::kMaxViews);
    enable(IDC_FIELDS_DELETE_VIEW, m_nNumViews >= 2);
}

// Describes the selected field of the preferred list, or that of the other list if the first has
// no selection. With neither, the old details stay on display.
void CFieldSelectionDlg::ShowDetails(bool fromAvailable) {
    const CListBox& first = fromAvailable ? m_lbAvailable : m_lbShown;
    const CListBox& second = fromAvailable ? m_lbShown : m_lbAvailable;
    const CViewField* field = FieldOf(first, first.GetCurSel());
    if (!field)
        field = FieldOf(second, second.GetCurSel());
    if (!field)
        return;
    const size_t view = static_cast<size_t>(m_nCurrentView);
    CString text;
    text.Format("%s (%s)", field->m_strViewNames[view].GetString(), field->m_strName.GetString());
    SetDlgItemText(IDC_FIELDS_DETAIL_NAME, text);
    SetDlgItemText(IDC_FIELDS_DETAIL_CLASS, CReportOptionValues::FieldClassName(field->m_nClass));
    SetDlgItemText(IDC_FIELDS_DETAIL_VALUE, FieldRefsToNames(field->m_strViewValues[view]));
    text.Format("%ld", field->m_nID);
    SetDlgItemText(IDC_FIELDS_DETAIL_ID, text);
    // The box says "exported" while the field stores the opposite, hence the inversion.
    CheckDlgButton(IDC_FIELDS_DETAIL_EXPORTED, field->m_bNoExport ? BST_UNCHECKED : BST_CHECKED);
}

// Moves the selected field to the end of the view. Only the list boxes change here; the field's
// order value is written by SaveViewFields.
void CFieldSelectionDlg::OnAdd() {
    const int selected = m_lbAvailable.GetCurSel();
    if (selected < 0)
        return;
    const size_t field = m_lbAvailable.GetItemData(selected);
    m_lbAvailable.DeleteString(selected);
    AddListEntry(m_lbShown, field);
    m_lbShown.SetCurSel(m_lbShown.GetCount() - 1);
    // Selects the entry that moved into the gap, so repeated clicks add one field after another.
    // Removing entry 2 of three leaves two, and the selection falls back to entry 1.
    if (m_lbAvailable.GetCount() > 0)
        m_lbAvailable.SetCurSel(selected < m_lbAvailable.GetCount() ? selected
                                                                    : m_lbAvailable.GetCount() - 1);
    m_bListsChanged = true;
    UpdateButtons();
    ShowDetails(true);
}

// Adds the fields of the current class that are not yet shown, after those already in the view;
// fields of other classes are not brought in.
void CFieldSelectionDlg::OnAddAll() {
    m_lbAvailable.ResetContent();
    FillFieldLists(kAddAllToView);
    m_bListsChanged = true;
    UpdateButtons();
    ShowDetails(false);
}

// Takes one field out of the view but keeps the last one, matching the state of the Remove button.
void CFieldSelectionDlg::OnRemove() {
    const int selected = m_lbShown.GetCurSel();
    if (selected < 0 || m_lbShown.GetCount() <= 1)
        return;
    const size_t field = m_lbShown.GetItemData(selected);
    m_lbShown.DeleteString(selected);
    // A field of another class does not belong in the list on offer. It turns up once its class is
    // chosen, because OnClassChange offers whatever is not shown.
    if (field < m_fields.size() && m_fields[field]->m_nClass == m_nCurrentClass)
        AddListEntry(m_lbAvailable, field);
    m_lbShown.SetCurSel(selected < m_lbShown.GetCount() ? selected : m_lbShown.GetCount() - 1);
    m_bListsChanged = true;
    UpdateButtons();
    ShowDetails(false);
}

// Both lists are emptied before the refill, since kFillAvailable appends and would otherwise
// repeat entries already on offer.
void CFieldSelectionDlg::OnRemoveAll() {
    m_lbAvailable.ResetContent();
    m_lbShown.ResetContent();
    FillFieldLists(kFillAvailable);
    m_bListsChanged = true;
    UpdateButtons();
    ShowDetails(true);
}

// Moves the selected field by one place, -1 for up and 1 for down. The target also holds after the
// deletion: moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
void CFieldSelectionDlg::OnMove(int step) {
    const int selected = m_lbShown.GetCurSel();
    const int target = selected + step;
    if (selected < 0 || target < 0 || target >= m_lbShown.GetCount())
        return;
    const size_t field = m_lbShown.GetItemData(selected);
    m_lbShown.DeleteString(selected);
    AddListEntry(m_lbShown, field, target);
    m_lbShown.SetCurSel(target);
    m_bListsChanged = true;
    UpdateButtons();
    ShowDetails(false);
}

// Changes only which fields are on offer. The view itself stays as it is, so m_bListsChanged is
// not raised.
void CFieldSelectionDlg::OnClassChange() {
    const int selected = m_lbClasses.GetCurSel();
    if (selected < 0)
        return;
    m_nCurrentClass = static_cast<long>(m_lbClasses.GetItemData(selected));
    m_lbAvailable.ResetContent();
    FillFieldLists(kFillAvailableOfClass);
    UpdateButtons();
    ShowDetails(true);
}

// Redraws everything that depends on m_nCurrentView, which the caller sets first. The full refill
// clears m_bListsChanged, so a caller that wants the view treated as changed must raise the flag
// afterwards.
void CFieldSelectionDlg::ShowCurrentView() {
    m_cbViews.SetCurSel(m_nCurrentView);
    FillFieldLists(kFillAll);
    m_lbClasses.SetCurSel(0);
    BuildViewCaptionText(m_nCurrentView, m_fields);
    UpdateButtons();
    ShowDetails(false);
}

void CFieldSelectionDlg::OnViewChange() {
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-3);
        const int chosen = m_cbViews.GetCurSel();
        if (chosen < 0 || chosen == m_nCurrentView)
            return;
        // The question is asked about the view still shown, so the chooser goes back to it meanwhile.
        m_cbViews.SetCurSel(m_nCurrentView);
        if (!SaveViewFields(true))
            return;
        // The number may change only now, because SaveViewFields writes the lists into the slots
        // of m_nCurrentView.
        m_nCurrentView = chosen;
        ShowCurrentView();
    });
}

void CFieldSelectionDlg::OnRenameView() {
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-4);
        const int view = static_cast<int>(m_nCurrentView);
        CNameEntryDlg entry("&View name:", m_arrViewNames[view], &m_arrViewNames, view, "Rename view",
                            CString(), CString(), CString(), FALSE, FALSE, FALSE, this);
        if (entry.DoModal() != IDOK)
            return;
        // The entry is renamed by deleting and reinserting it, which loses its item data, so the
        // record's address is kept and attached again.
        const DWORD_PTR record = m_cbViews.GetItemData(view);
        m_cbViews.DeleteString(view);
        m_cbViews.InsertString(view, entry.m_strName);
        m_cbViews.SetItemData(view, record);
        m_cbViews.SetCurSel(view);
        m_arrViewNames[view] = entry.m_strName;
        m_bListsChanged = true;
        UpdateButtons();
    });
}

// Adds a view that starts as a duplicate of an existing one. Unsaved changes are settled first,
// because the copy is taken from the fields' stored slots and not from the list boxes.
void CFieldSelectionDlg::OnCopyView() {
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-5);
        if (m_nNumViews >= CBaseWendleOrders::kMaxViews || !SaveViewFields(true))
            return;
        CNameEntryDlg entry("&View name:", CString(), &m_arrViewNames, static_cast<int>(m_nCurrentView),
                            "New View", "View to &Copy:", CString(), CString(), FALSE, FALSE, FALSE, this);
        if (entry.DoModal() != IDOK)
            return;
        // The view to copy is the one picked in the name dialog; an index outside the existing
        // views falls back to the current view.
        const size_t source = static_cast<size_t>(
            entry.m_nIndex >= 0 && entry.m_nIndex < m_nNumViews ? entry.m_nIndex : m_nCurrentView);
        const size_t copy = static_cast<size_t>(m_nNumViews);
        m_AddedRecords.push_back(
            *reinterpret_cast<ViewRecord*>(m_cbViews.GetItemData(static_cast<int>(source))));
        const int added = m_cbViews.AddString(entry.m_strName);
        // The combo keeps this address, so m_AddedRecords must be a container whose elements do
        // not move when more are added at the end.
        m_cbViews.SetItemData(added, reinterpret_cast<DWORD_PTR>(&m_AddedRecords.back()));
        m_arrViewNames.Add(entry.m_strName);
        // The new view takes the first unused slot: with three views in slots 0 to 2, the copy
        // goes to slot 3, matching its place in the combo and in the names.
        for (CViewField* field : m_fields) {
            field->m_nViewOrder[copy] = field->m_nViewOrder[source];
            field->m_strViewNames[copy] = field->m_strViewNames[source];
            field->m_strViewValues[copy] = field->m_strViewValues[source];
        }
        ++m_nNumViews;
        m_nCurrentView = static_cast<long>(copy);
        ShowCurrentView();
    });
}

// Removes the current view after a confirmation; at least one view has to remain. Unsaved changes
// are not asked about, as they belong to the view being deleted.
void CFieldSelectionDlg::OnDeleteView() {
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-6);
        if (m_nNumViews < 2)
            return;
        if (MessageBoxA(GetSafeHwnd(), "Are you sure that you want to delete this view?", AfxGetAppName(),
                        MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        const size_t deleted = static_cast<size_t>(m_nCurrentView);
        const size_t views = static_cast<size_t>(m_nNumViews);
        m_cbViews.DeleteString(static_cast<int>(deleted));
        m_arrViewNames.RemoveAt(static_cast<int>(deleted));
        for (CViewField* field : m_fields) {
            // Closes the gap in each field's slots so that they keep matching the combo. Deleting
            // view 1 of four moves slot 2 to 1 and slot 3 to 2, and slot 3 is then emptied.
            for (size_t view = deleted; view + 1 < views; ++view) {
                field->m_nViewOrder[view] = field->m_nViewOrder[view + 1];
                field->m_strViewNames[view] = field->m_strViewNames[view + 1];
                field->m_strViewValues[view] = field->m_strViewValues[view + 1];
            }
            field->m_nViewOrder[views - 1] = 0;
            field->m_strViewNames[views - 1].Empty();
            field->m_strViewValues[views - 1].Empty();
        }
        --m_nNumViews;
        // The view that followed the deleted one takes over its number. If the last of four was
        // deleted, number 3 no longer exists and view 2 is shown.
        if (m_nCurrentView >= m_nNumViews)
            m_nCurrentView = m_nNumViews - 1;
        ShowCurrentView();
        // Raised after ShowCurrentView, whose full refill would have cleared it.
        m_bListsChanged = true;
    });
}

// Changes a shown field's caption and value for this view, and its export and total settings,
// which are not kept per view and so apply to the field everywhere. The captions of the other
// shown fields go to the name dialog along with the field's own.
void CFieldSelectionDlg::OnAmendField() {
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-7);
        const int selected = m_lbShown.GetCurSel();
        CViewField* field = FieldOf(m_lbShown, selected);
        if (!field)
            return;
        const size_t view = static_cast<size_t>(m_nCurrentView);
        CStringArray others;
        for (int place = 0; place < m_lbShown.GetCount(); ++place)
            if (place != selected)
                if (const CViewField* other = FieldOf(m_lbShown, place))
                    others.Add(other->m_strViewNames[view]);
        CString caption;
        caption.Format("Amend field details %s (ID=%d) field", field->m_strName.GetString(),
                       static_cast<int>(field->m_nID));
        CNameEntryDlg entry(
            "&Field name:", field->m_strViewNames[view], &others, selected, caption, CString(),
            field->m_nClass == kFixedCustomValueClass ? "&Field value:" : "Default &field value:",
            FieldRefsToNames(field->m_strViewValues[view]), field->m_bNoExport ? FALSE : TRUE, TRUE,
            field->m_bTotal ? TRUE : FALSE, this, field->m_strName);
        if (entry.DoModal() != IDOK)
            return;
        // The index is read before the entry is deleted, and the new caption is stored before
        // AddListEntry, which takes its text from the field.
        const size_t fieldIndex = m_lbShown.GetItemData(selected);
        field->m_strViewNames[view] = entry.m_strName;
        m_lbShown.DeleteString(selected);
        AddListEntry(m_lbShown, fieldIndex, selected);
        m_lbShown.SetCurSel(selected);
        RenameFieldCaption(field->m_nID, entry.m_strName);
        field->m_strViewValues[view] = FieldNamesToRefs(entry.m_strValue);
        // The dialog's box was given "exported", the inverse of m_bNoExport, so its answer is
        // inverted back.
        field->m_bNoExport = !entry.m_bExclude;
        field->m_bTotal = entry.m_bSecondCheck != 0;
        m_bListsChanged = true;
        UpdateButtons();
        ShowDetails(false);
    });
}

// An empty view keeps the dialog open. Otherwise the current view is saved without a question and
// the records are gathered before the dialog closes.
void CFieldSelectionDlg::OnOK() {
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-8);
        if (m_lbShown.GetCount() == 0) {
            MessageBoxA(GetSafeHwnd(), "You must select at least one field", AfxGetAppName(),
                        MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        SaveViewFields(false);
        // The combo's pointers may lead into the very records that EditViews overwrites. Copying
        // all of them out first prevents one view's record from being replaced before it has been
        // read.
        for (long view = 0; view < m_nNumViews; ++view)
            m_Records[static_cast<size_t>(view)] =
                *reinterpret_cast<const ViewRecord*>(m_cbViews.GetItemData(static_cast<int>(view)));
        EndDialog(IDOK);
    });
}

// The view file functions work on a list of views; the dialog lends them its fields and the one
// record concerned under the same view number.
struct CFieldSelectionDlg::LentList {
    // Copies the field pointers but not the fields, so changes made through the list reach the
    // dialog's fields directly. The record is a real copy, and a caller that wants its changes
    // must fetch them with Record. Sizing for the maximum number of views lets the record sit at
    // its own view number.
    LentList(std::vector<CViewField*>& fields, long view, const ViewRecord& record) : m_view(view) {
        list.m_arrViewFields = fields;
        list.m_ViewRecords.resize(CBaseWendleOrders::kMaxViews);
        list.m_ViewRecords[static_cast<size_t>(view)] = record;
    }
    // The fields are only borrowed. This body runs before the list member is destroyed, so the
    // list has no field pointers left by then.
    ~LentList() { list.m_arrViewFields.clear(); }
    const ViewRecord& Record() const { return list.m_ViewRecords[static_cast<size_t>(m_view)]; }

    CBaseWendleOrders list;
    long m_view;
};

// The file is written from the fields' stored slots, so unsaved changes are settled first.
// Answering No exports the view as it was last saved, and Cancel stops the export.
void CFieldSelectionDlg::OnExportView() {
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-9);
        if (!SaveViewFields(true))
            return;
        const ViewRecord* record = CurrentRecord();
        if (!record)
            return;
        CViewImportExportDlg chooser(false, this);
        if (chooser.DoModal() != IDOK)
            return;
        LentList lent(m_fields, m_nCurrentView, *record);
        if (!ViewFile::Write(chooser.m_strPath, lent.list, m_nCurrentView,
                             m_cbViews.GetLBText(m_cbViews.GetCurSel()))) {
            Hint(ViewFile::kCantExport);
            return;
        }
        Hint(ViewFile::kExported);
    });
}

// Reads the whole file before changing anything, so one that cannot be opened or is invalid leaves
// the views as they were.
void CFieldSelectionDlg::OnImportView() {
    RunReported(kFieldsTitle, [&] {
        SetErrorStep(-10);
        if (!SaveViewFields(true))
            return;
        CViewImportExportDlg chooser(true, this);
        if (chooser.DoModal() != IDOK)
            return;
        ViewFile::Content content;
        switch (ViewFile::Read(chooser.m_strPath, content)) {
        case ViewFile::ReadResult::CantOpen:
            Hint(ViewFile::kCantImport);
            return;
        case ViewFile::ReadResult::Invalid:
            Hint(ViewFile::kInvalid);
            return;
        case ViewFile::ReadResult::Read:
            break;
        }

        // A view with the same name is overwritten, after a question, and keeps its number and
        // record; any answer but Yes ends the import. A new name gets a new view at the end.
        int target = -1;
        for (int entry = 0; entry < m_cbViews.GetCount() && target < 0; ++entry)
            if (m_cbViews.GetLBText(entry) == content.strName)
                target = entry;
        ViewRecord* record = nullptr;
        if (target >= 0) {
            CString question;
            question.Format(ViewFile::kOverwriteQuestion, content.strName.GetString());
            if (MessageBoxA(GetSafeHwnd(), question, AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION) !=
                IDYES)
                return;
            record = reinterpret_cast<ViewRecord*>(m_cbViews.GetItemData(target));
        } else {
            if (m_nNumViews >= ViewFile::kImportViewLimit) {
                MessageBoxA(GetSafeHwnd(), ViewFile::kTooManyViews, AfxGetAppName(),
                            MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            // The record is created inside the container before its address is taken, since the
            // combo entry and the code below both keep using that address.
            m_AddedRecords.emplace_back();
            record = &m_AddedRecords.back();
            target = m_cbViews.AddString(content.strName);
            m_cbViews.SetItemData(target, reinterpret_cast<DWORD_PTR>(record));
            m_arrViewNames.Add(content.strName);
            // A slot left by a deleted view starts empty.
            const size_t view = static_cast<size_t>(target);
            for (CViewField* field : m_fields) {
                field->m_nViewOrder[view] = 0;
                field->m_strViewNames[view].Empty();
                field->m_strViewValues[view].Empty();
            }
            ++m_nNumViews;
            m_nCurrentView = target;
        }
        // Apply writes order values, names and values straight into the shared fields, but only
        // into the lent copy of the record, which is therefore copied back before the view is
        // shown.
        LentList lent(m_fields, target, *record);
        ViewFile::Apply(content, lent.list, target);
        *record = lent.Record();
        ShowCurrentView();
        // Raised last, because the refill in ShowCurrentView clears it.
        m_bListsChanged = true;
        Hint(ViewFile::kImported);
    });
}
