#pragma once
// CWendleOrdersWnd: the order-list window. It holds the controls and the rows; the orders object it
// is given does the work and reaches the rows, buttons and timer through COrdersWindowSide.
#include "Common/Orders/ListRowData.h"
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/HoverButton.h"
#include "Common/Ui/ImageCombo.h"
#include "Common/Ui/ResizableDialog.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/ListCtrl.h"

#include <QObject>

#include <array>
#include <memory>
#include <vector>

class CProgressWindow;
class CViewField;
class CWendleOrdersDlg;

class CWendleOrdersWnd : public CResizableDialog, public COrdersWindowSide {
public:
    static constexpr int kActionButtonCount = 18;
    struct ActionButton {
        int id;
        const char* toolTip;
    };
    static const ActionButton kActionButtons[kActionButtonCount];

    // The object stays the caller's and must outlive the window; while the window exists the
    // object's window side is this window.
    explicit CWendleOrdersWnd(CWendleOrdersDlg& orders, CWnd* parent = nullptr);
    ~CWendleOrdersWnd() override;

    CWendleOrdersDlg& GetOrders() const { return m_orders; }

    // Adds a row at the end of the list, showing the record's texts; the list owns the record.
    int AddRow(std::unique_ptr<CListRowData> row);
    void DeleteAllRows();
    CListRowData* GetRowData(int row) const;

    // "Ignore", then each of the object's colours with its swatch; the selection follows the
    // highlight filter.
    void FillColourList(CImageCombo& combo);
    // Gives the object back its previous window side and frees the rows.
    BOOL DestroyWindow() override;

    // The options sheet (menu command): the option pages in their fixed order, those of the
    // features the user has.
    void OnOptions();

    // COrdersWindowSide.
    int GetRowCount() const override;
    bool IsRowTicked(int row) const override;
    void SetRowTicked(int row, bool ticked) override;
    bool GetRowKeys(int row, OrderRowKeys& keys) const override;
    int GetFirstSelectedRow() const override;
    void TakeDialogData() override;
    CString GetControlText(int id) const override;
    void SetControlText(int id, const CString& text) override;
    void EnableControl(int id, bool enable) override;
    void ShowControl(int id, bool show) override;
    void UpdateFilterPanel() override;
    unsigned StartTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned timerId) override;
    void RefillList() override;
    void ShowAssistantMessage(const CString& text) override;
    void ShowMessage(const CString& text) override;
    void SetStatusText(const CString& text) override;
    void BeginDocumentProgress(const CString& text) override;
    void EndDocumentProgress() override;

    CListCtrl m_OrderList;
    CImageCombo m_cbHighlightFilter;
    std::array<CHoverButton, kActionButtonCount> m_ActionButtons;
    CListBox m_lbLog;
    CColourLabel m_lblColour1;
    CColourLabel m_lblColour2;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnListItemChanged(const CNotify& notify);
    void OnRefillList();

    CWendleOrdersDlg& m_orders;
    COrdersWindowSide* m_pPreviousSide = nullptr;
    std::unique_ptr<CProgressWindow> m_pDocumentProgress;
    // The records of the rows, in no particular order; each row's item data points at its own.
    std::vector<std::unique_ptr<CListRowData>> m_rows;

    // Commands: context menu, keys, find, print, export
public:
    // The cell's context menu (row and column of the click): ticks, totals, copy, filter, details,
    // refund and colour. Also run by the list's NM_RCLICK.
    void OnListRightClick(int row, int column);
    void CopyCellToClipboard();
    void CopyRowToClipboard();
    void FilterOnCellEquals();
    void FilterOnCellUpTo();
    void FilterOnCellFrom();
    // Commands 8000 + colour index: the selected rows' orders take that colour.
    void OnSetRowColour(UINT command);
    void OnCheckSelected();
    void OnUncheckSelected();
    // The next row, after the focused one and wrapping round, with a cell holding the find text.
    void FindOrders();
    // A key pressed in the window before the focused control has it (Enter, Delete, Ctrl+A, F3,
    // F4); `focus` is the control that has the focus, or null.
    void OnCommandKey(int key, bool control, bool keypad, CWnd* focus);
    void PrintOrderList();
    void OnCustomers();
    void OnSuppliers();
    void OnExportMenu();
    void ExportWithCurrentView();
    void ChangeExportOptions();
    void OnExportSettings();
    void AddViewToQuickExport();
    // A refund order for the clicked row's order, with the options the user gives.
    void OnIssueRefund();
    // Commands from the first quick-export command on: export the ticked orders with that view.
    void OnQuickExport(UINT command);
    // The file the last export wrote, empty when it wrote none.
    const CString& GetLastExportFile() const { return m_sLastExportFile; }
    // Set while a quick export switches views: the refill leaves the list's redraw alone then.
    bool IsQuickExportBusy() const { return m_bQuickExportBusy; }

private:
    void BindCommands();
    void FilterOnCell(const CString& criterion);
    void SetCheckOnSelected(bool tick);
    void SetInfoText(const CString& text);
    // The row records in list order, and the field of a list column in the current view.
    std::vector<const CListRowData*> RowRecords() const;
    const CViewField* ColumnField(int column) const;
    // The export of the ticked orders with the current view, options-only or not.
    CString RunExport(bool optionsOnly);
    void ShowCustomerList(int typeToShow, const char* kind, const char* filter);
    // Selects the view in the chooser and applies it, as the user's choice does.
    void SwitchView(long view);
    void SetOnlySelectedLines(bool only);

    CString m_sLastExportFile;
    bool m_bQuickExportBusy = false;
    // Sees the window's key presses and the list's context-menu clicks.
    std::unique_ptr<QObject> m_pCommandEvents;
};
