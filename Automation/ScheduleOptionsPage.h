#pragma once
// CScheduleOptionsPage: the "Scheduler" page of the Options sheet. Its handlers edit a copy of the
// running scheduler's CScheduleOptions; only the sheet's OK copies the edits into the running store
// and writes them to the settings, so Cancel leaves both as they were.
#include "Automation/ScheduleOptions.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ListCtrl.h"
#include "Platform/Ui/PropertyPage.h"

class CScheduleOptionsPage : public CPropertyPage {
public:
    // running: the store the main window and the run engine share; OK copies into it.
    explicit CScheduleOptionsPage(CScheduleOptions& running);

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

    CScheduleOptions& m_running;
    // The copy the handlers edit.
    CScheduleOptions m_options;
    CListCtrl m_taskList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    // Takes the controls, copies the edits into the running store and saves; a refused value keeps
    // the sheet open.
    BOOL OnApply() override;

private:
    CComboBox m_delayUnit;
};

// The Options sheet (no Apply) with the scheduler page; the plan is rebuilt when it closes, after
// OK and after Cancel alike.
INT_PTR ShowSchedulerOptions(CScheduleOptions& options, CWnd* parent = nullptr);
