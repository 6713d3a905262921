#pragma once
// CFieldSelectionDlg: the views of the order list: which fields each view shows and in what
// order, the views' names, copies and deletions, a field's column name, value text, export and
// total flags per view, and view files to export a view to or import one from.
//
// It works on the window's field objects directly, and on the window's view records for the views
// that existed when it opened: what it has taken into them stays when it is cancelled. The view
// names, their number, the current view and the records come back only through OK (EditViews).
#include "Common/Ui/ResizableDialog.h"
#include "Main/orders/BaseWendleOrders.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ListBox.h"

#include <deque>
#include <vector>

class CFieldSelectionDlg : public CResizableDialog {
public:
    CFieldSelectionDlg(std::vector<CViewField*>& fields, long currentView, const CStringArray& viewNames,
                       std::vector<ViewRecord>& viewRecords, CWnd* parent = nullptr);

    // Runs the dialog over the list's fields and views; after OK takes the results back into the
    // list and marks its views changed. True after OK. startCommand: a button of the dialog (its
    // view import or export) pressed as soon as it opens, 0 for none.
    static bool EditViews(CBaseWendleOrders& list, CWnd* parent = nullptr, int startCommand = 0);

    // After OK.
    long m_nNumViews;
    CStringArray m_arrViewNames;
    long m_nCurrentView;
    std::vector<ViewRecord> m_Records;

    CComboBox m_cbViews;
    CListBox m_lbClasses;
    CListBox m_lbAvailable;
    CListBox m_lbShown;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    struct LentList;
    enum FillMode { kFillAll = 0, kFillAvailable = 1, kAddAllToView = 2, kFillAvailableOfClass = 3 };

    void FillFieldLists(int mode);
    // Takes the view list into the fields' order values of the current view; false when the user
    // cancelled the question.
    bool SaveViewFields(bool ask);
    void UpdateButtons();
    void ShowDetails(bool fromAvailable);
    ViewRecord* CurrentRecord() const;
    CViewField* FieldOf(const CListBox& list, int index) const;
    bool IsInViewList(DWORD_PTR fieldIndex) const;
    void AddListEntry(CListBox& list, size_t fieldIndex, int at = -1);
    void SelectView(int view);
    void ShowCurrentView();

    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();
    void OnMove(int step);
    void OnClassChange();
    void OnViewChange();
    void OnRenameView();
    void OnCopyView();
    void OnDeleteView();
    void OnAmendField();
    void OnExportView();
    void OnImportView();

    std::vector<CViewField*>& m_fields;
    std::vector<ViewRecord>& m_windowRecords;
    // The records of views added here; the chooser's entries point at these or the window's.
    std::deque<ViewRecord> m_AddedRecords;
    long m_nCurrentClass = -1;
    bool m_bListsChanged = false;
    int m_bStoreFilter = 0;
    int m_nStartCommand = 0;
};
