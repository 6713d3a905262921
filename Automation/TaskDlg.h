#pragma once
// CTaskDlg: defines one task of the scheduler, new or a copy of an existing one. OK fills
// m_Result, which the caller stores with CScheduleOptions::AddTask.
#include "Automation/TaskRecord.h"
#include "Platform/Afx/Time.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/DateTimeCtrl.h"
#include "Platform/Ui/Dialog.h"

#include <array>

class CTaskDlg : public CDialog {
public:
    static constexpr long NewTaskIntervalMinutes = 10;

    // A new task: every day ticked, main intervals, its own interval 10 minutes, the start time
    // now, everything else clear.
    explicit CTaskDlg(CWnd* parent = nullptr);
    // The controls from the record; the record itself is not changed.
    CTaskDlg(const TaskRecord& task, CWnd* parent = nullptr);

    // The import types a task may name, as "name [order type]": the active types of the site's
    // table whose order type can be fetched and imported unattended.
    static CStringArray ListSchedulableImportTypes(const CString& site);

    void EnableControls();
    void OnSetupEmail();
    void OnExceptions();

    CString m_sName;
    int m_nDownload = 0;
    int m_nOrderTasks = 0;
    int m_nOrderProcessor = 0;
    int m_nDeliveries = 0;
    int m_nOtherRules = 0;
    int m_nExternal = 0;
    CString m_sCommandLine;
    int m_nEmailOnErrors = 0;
    int m_nEmailOnOrders = 0;
    int m_nEmailAlways = 0;
    CString m_sEmailAddress;
    int m_nTimeType = TaskTimeMainInterval;
    long m_nIntervalMinutes = 0;
    CTime m_tStartTime;
    // Monday to Sunday, as the boxes stand.
    std::array<int, 7> m_days{};
    // Bit 7 has no control and goes back unchanged.
    bool m_bKeptBit = false;
    CString m_sSite;
    CString m_sImportType;
    CString m_sExceptions;

    TaskRecord m_Result;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void Construct();

    CComboBox m_siteList;
    CComboBox m_importTypeList;
    CDateTimeCtrl m_startTime;
};
