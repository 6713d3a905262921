#pragma once
// CMoveOrdersDlg: the target site, which orders (all of the list or the ticked ones) and whether
// orders already in the target are overwritten, for the move command of the orders window. Its
// list, count, button and question show the orders of the current choice.
// CMoveAutoOrdersDlg: the same for the automatic move of orders of a given age. Neither moves
// anything: the orders window takes the members back after OK.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ListCtrl.h"

class CMoveOrdersDlg : public CResizableDialog {
public:
    CMoveOrdersDlg(long tickedCount, const CString& dataFolder, const CString& currentSite,
                   CWnd* parent = nullptr);

    // Set by the caller before the window opens.
    CListCtrl* m_pSourceList = nullptr;
    // 0 all orders of the list, 1 only the ticked ones.
    int m_nSelection = 0;
    bool m_bOverwrite = false;
    CString m_sTargetSite;

    long m_nAllCount = 0;
    long m_nTickedCount = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateMoveButton();
    // The rows of the source list that the choice moves: all of them, or the ticked ones.
    void FillChosenOrders();
    long ChosenCount() const { return m_nSelection == 1 ? m_nTickedCount : m_nAllCount; }

    bool m_bNoneTicked;
    CString m_sDataFolder;
    CString m_sCurrentSite;
    CListCtrl m_list;
    CComboBox m_sites;
};

class CMoveAutoOrdersDlg : public CDialog {
public:
    CMoveAutoOrdersDlg(const CString& dataFolder, const CString& currentSite, CWnd* parent = nullptr);

    bool m_bOn = false;
    CString m_sTargetSite;
    // The stored age code (32 a week ... 41 a year).
    long m_nAgeCode = 35;
    bool m_bOverwrite = false;
    bool m_bDontAsk = false;
    long m_nDays = 7;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void EnableControls();

    CString m_sDataFolder;
    CString m_sCurrentSite;
    int m_nAgeChoice = 0;
    CComboBox m_sites;
};
