#pragma once
// CRepairDlg: the compact-and-repair window of the current site's order database. It shows the
// database's statistics and its stored schema level, runs the compaction with its progress lines
// in its own list, and sets the level by hand. Built with the start-up flag and no window, it runs
// the compaction of the database the main program used last.
#include "Common/Ui/LogListBox.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"

class CRepairDlg : public CDialog {
public:
    explicit CRepairDlg(bool startUp, CWnd* parent = nullptr);

    // Backs up, repairs and compacts; true when every step worked. Without a window the lines go
    // to the run log's own list box.
    bool CompactAndRepair();

    CListBox m_lbProgress;
    CString m_strCustomers;
    CString m_strSize;
    CString m_strOrders;
    CString m_strProducts;
    CString m_strLevel;
    const bool m_bStartUp;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void ShowStatistics();
    void OnSetDatabaseVersion();

    CLogListBox m_runList;
};

// The compact-at-start mode of the main program: the repair object without a window, run once
// before anything else opens the database. True when the compaction worked.
bool CompactOrderDatabaseAtStart();
