#pragma once
// CWendleOrdersWnd: the order-list window. It holds the controls and the rows; the orders object it
// is given does the work and reaches the rows, buttons and timer through COrdersWindowSide.
#include "Common/Database/SiteSession.h"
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
#include <optional>
#include <vector>

class CLockFile;
class CProgressWindow;
class CWendleOrdersDlg;
class QToolBar;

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

    // Start-up, lifecycle, details
public:
    // The toolbar's commands in their positions; 0 is a separator.
    static const int kToolBarCommands[12];
    // The order details sheet of the clicked row (nClickedItem): its pages, the change stamp
    // after a real change, the list refilled or the view applied again.
    void ShowOrderDetails();
    void OnAddOrder();
    void OnProductManager();
    void OnHighlightColours();
    // A system-menu command (its low four bits are ignored): 0x20 the features, 0xA0 the
    // assistant messages.
    void OnSysCommand(UINT command);
    // The caption's close: the object's close saves the settings, then the window ends. The
    // window stays when the exit backup was cancelled.
    void OnClose();
    // Escape and the cancel command end the window only once its close has begun.
    void OnCancel() override;
    // Whether the site's data source was found or made at the start.
    bool IsSiteAccessible() const { return m_bSiteAccessible; }
    QToolBar* GetToolBar() const { return m_pToolBarWnd; }

private:
    class LifecycleEvents;
    void BindLifecycle();
    // OnInitDialog's steps after the controls and the list are set up.
    void StartUp();
    bool CheckSiteAccess();
    void CreateToolBar();
    void EnableFeatureButtons();
    void FillStartFilters();
    void TakeStartLock(CLockFile& lock);
    void ApplyListFont();
    void ShowStartTips();
    void RunBatchStart();

    QToolBar* m_pToolBarWnd = nullptr;
    // A LifecycleEvents, held as its base so that this header need not define it.
    std::unique_ptr<QObject> m_pLifecycleEvents;
    LifecycleEvents& Lifecycle() const;
    bool m_bSiteAccessible = false;
    // The site's session made current for the window's connections when the thread had none.
    std::optional<CSiteSession> m_Site;
    std::optional<CSiteSession::ScopedCurrent> m_SiteCurrent;

private:
    void OnListItemChanged(const CNotify& notify);
    void OnRefillList();

    CWendleOrdersDlg& m_orders;
    COrdersWindowSide* m_pPreviousSide = nullptr;
    std::unique_ptr<CProgressWindow> m_pDocumentProgress;
    // The records of the rows, in no particular order; each row's item data points at its own.
    std::vector<std::unique_ptr<CListRowData>> m_rows;
};
