#pragma once
// CScheduleOptionsPage: the "Scheduler" page of the Options sheet. It edits the main window's
// CScheduleOptions in place, so the running scheduler sees every change a handler makes at once;
// only the sheet's OK writes them to the settings.
#include "Automation/ScheduleOptions.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ListCtrl.h"
#include "Platform/Ui/PropertyPage.h"

class CScheduleOptionsPage : public CPropertyPage {
public:
    explicit CScheduleOptionsPage(CScheduleOptions& options);

    int GetSelectedTask() const;
    // -1 keeps the selected row.
    void FillTaskList(int selection);
    void EnableControls();

    void OnSchedulerOptionClicked();
    void OnNewTask();
    void OnEditTask();
    void OnDeleteTask();
    void OnSetDefaultTask();
    void OnBrowseSound();
    void OnTestSound();

    CScheduleOptions& m_options;
    CListCtrl m_taskList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    // Takes the controls and saves; a refused value keeps the sheet open.
    BOOL OnApply() override;

private:
    CComboBox m_delayUnit;
};

// The Options sheet (no Apply) with the scheduler page; the plan is rebuilt when it closes, after
// OK and after Cancel alike, since the handlers change the table in memory.
INT_PTR ShowSchedulerOptions(CScheduleOptions& options, CWnd* parent = nullptr);
