/*
 * Lets the user create or edit one task: a TaskRecord is unpacked into members, the controls are
 * exchanged with them, and OnOK checks them and packs them into m_Result. The record passed in is
 * not changed, and m_Result is filled only on the way to IDOK, so callers read it after that
 * result alone. EnableControls works from the members, so they must be read from the controls
 * before it runs. The site and import type lists stand outside DoDataExchange: OnInitDialog fills
 * them and OnOK reads them.
 */
#include "Automation/TaskDlg.h"

#include "Automation/AutomationDialogTemplates.h"
#include "Automation/ScheduleOptions.h"
#include "Automation/TaskExceptionsDlg.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Common/Ui/EmailSetupDlg.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/System.h"

#include <memory>
#include <utility>

namespace {

// Monday first, as the boxes stand; Sunday is bit 0.
constexpr int kDayBoxes[7] = {IDC_TASK_MON, IDC_TASK_TUE, IDC_TASK_WED, IDC_TASK_THU,
                              IDC_TASK_FRI, IDC_TASK_SAT, IDC_TASK_SUN};
// Box 0 (Monday) gives 1 << 1 = 2, box 5 (Saturday) gives 0x40, and box 6 (Sunday) wraps round to
// 1. BuildPlan tests the same bits, so the two must change together.
WORD DayBit(int box) {
    return static_cast<WORD>(1u << ((box + 1) % 7));
}

// The order types whose imports the scheduler can run: native file, eBay, Amazon Seller Central,
// native file by FTP and the storefront.
bool IsSchedulableOrderType(int orderType) {
    // A type not listed here is refused, so a new order type stays out of the task dialog until it
    // is added.
    switch (orderType) {
    case 0:
    case 1:
    case 3:
    case 6:
    case 9:
        return true;
    default:
        return false;
    }
}

// The first entry equal to the wanted text is selected. Without a match the first entry is taken,
// and an empty list gets no selection.
void FillAndSelect(CComboBox& list, const CStringArray& entries, const CString& wanted) {
    list.ResetContent();
    int found = -1;
    for (int i = 0; i < entries.GetSize(); ++i) {
        list.AddString(entries[i]);
        if (found == -1 && entries[i] == wanted)
            found = i;
    }
    list.SetCurSel(found != -1 ? found : (entries.GetSize() > 0 ? 0 : -1));
}

// No selection gives an empty text, so the list is not asked for row -1.
CString SelectedText(const CComboBox& list) {
    const int selected = list.GetCurSel();
    return selected < 0 ? CString() : list.GetLBText(selected);
}

} // namespace

// A new task starts with every day ticked and the current time in the picker.
CTaskDlg::CTaskDlg(CWnd* parent) : CDialog(AutomationDialogTemplate(IDD_TASK), parent) {
    m_days.fill(1);
    m_nIntervalMinutes = NewTaskIntervalMinutes;
    m_tStartTime = CScheduleOptions::GetNow();
    Construct();
}

CTaskDlg::CTaskDlg(const TaskRecord& task, CWnd* parent)
    : CDialog(AutomationDialogTemplate(IDD_TASK), parent) {
    // Each flag becomes an int of its own because DDX_Check exchanges ints; OnOK puts the bits
    // together again. A new flag needs a line in both places.
    const DWORD flags = task.m_dwFlags;
    m_nDownload = (flags & TaskDownload) != 0;
    m_nOrderTasks = (flags & TaskOrderTasks) != 0;
    m_nExternal = (flags & TaskExternal) != 0;
    m_nEmailAlways = (flags & TaskEmailAlways) != 0;
    m_nEmailOnErrors = (flags & TaskEmailOnErrors) != 0;
    m_nEmailOnOrders = (flags & TaskEmailOnOrders) != 0;
    // This bit has no control. It is carried along so that OnOK can write it back and an edit does
    // not lose it.
    m_bKeptBit = (flags & TaskKeptBit) != 0;
    m_nOrderProcessor = (flags & TaskOrderProcessor) != 0;
    m_nDeliveries = (flags & TaskDeliveries) != 0;
    m_nOtherRules = (flags & TaskOtherRules) != 0;
    for (int box = 0; box < 7; ++box)
        m_days[box] = (task.m_wDays & DayBit(box)) != 0;
    m_nTimeType = static_cast<int>(task.m_nTimeType);
    // The picker shows only the time of day.
    const CTime now = CScheduleOptions::GetNow();
    // Today's date only completes the value: OnOK takes the hour and the minute from it and drops
    // the rest.
    m_tStartTime = CTime(now.GetYear(), now.GetMonth(), now.GetDay(), static_cast<int>(task.m_nHour),
                         static_cast<int>(task.m_nMinute), 0);
    m_sEmailAddress = task.m_sEmailAddress;
    m_sCommandLine = task.m_sCommandLine;
    m_sName = task.m_sName;
    m_nIntervalMinutes = task.m_nIntervalMinutes;
    m_sSite = task.m_sSite;
    m_sImportType = task.m_sImportType;
    m_sExceptions = task.m_sExceptions;
    Construct();
}

void CTaskDlg::Construct() {
    // These are the controls on which the state of others depends. Each click reads all controls
    // before EnableControls, which would otherwise decide by the old values.
    for (int id : {IDC_TASK_TIME_MAIN, IDC_TASK_TIME_SELECTED, IDC_TASK_TIME_ON_DEMAND,
                   IDC_TASK_TIME_INTERVAL, IDC_TASK_EXTERNAL, IDC_TASK_RULEWRIGHT, IDC_TASK_ON_ERRORS,
                   IDC_TASK_ON_ORDERS, IDC_TASK_ALWAYS_EMAIL}) {
        On(BN_CLICKED, id, [this] {
            UpdateData(TRUE);
            EnableControls();
        });
    }
    On(BN_CLICKED, IDC_TASK_SETUP_EMAIL, [this] { OnSetupEmail(); });
    On(BN_CLICKED, IDC_TASK_EXCEPTIONS, [this] { OnExceptions(); });
}

// Lists the keys of the import types that are active and that the scheduler can run. The table
// comes from an import dialog object that is built with the stored settings and the given site and
// is never shown here. The keys are also what a task stores as its import type, so FillAndSelect
// can compare them directly.
CStringArray CTaskDlg::ListSchedulableImportTypes(const CString& site) {
    CRegistryKey settings;
    const bool updateStockWhenPaid =
        settings.ReadBool(RegKeyOrderProcessing, "", "OtherOptionsUpdateStockOnPaid", false);
    const bool centralisedIds = settings.ReadBool(RegKeyOrderProcessing, "", "CentralisedIDs", false);
    // Built only to read its table.
    auto controller = std::make_unique<CImportOrdersDlg>(updateStockWhenPaid, nullptr, site, false,
                                                         centralisedIds, GetProgramFolder());
    CStringArray types;
    for (int i = 0; i < controller->m_Types.count; ++i) {
        const CImportTypeRecord& record = controller->m_Types.records[i];
        if (record.m_bActive && IsSchedulableOrderType(record.m_nOrderType))
            types.Add(ImportTypeKey(record));
    }
    return types;
}

void CTaskDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_TASK_NAME, m_sName);
    DDX_Check(pDX, IDC_TASK_DOWNLOAD, m_nDownload);
    DDX_Check(pDX, IDC_TASK_ORDER_TASKS, m_nOrderTasks);
    DDX_Check(pDX, IDC_TASK_RULEWRIGHT, m_nOrderProcessor);
    DDX_Check(pDX, IDC_TASK_DELIVERIES, m_nDeliveries);
    DDX_Check(pDX, IDC_TASK_OTHER_RULES, m_nOtherRules);
    DDX_Check(pDX, IDC_TASK_EXTERNAL, m_nExternal);
    DDX_Text(pDX, IDC_TASK_COMMAND_LINE, m_sCommandLine);
    DDV_MaxChars(pDX, m_sCommandLine, 255);
    DDX_Check(pDX, IDC_TASK_ON_ERRORS, m_nEmailOnErrors);
    DDX_Check(pDX, IDC_TASK_ON_ORDERS, m_nEmailOnOrders);
    DDX_Check(pDX, IDC_TASK_ALWAYS_EMAIL, m_nEmailAlways);
    DDX_Text(pDX, IDC_TASK_EMAIL, m_sEmailAddress);
    DDV_MaxChars(pDX, m_sEmailAddress, 255);
    // The value is the position of the ticked button in the group that starts at
    // IDC_TASK_TIME_MAIN. The order of the buttons must match the TaskTime values, with which
    // m_nTimeType is compared.
    DDX_Radio(pDX, IDC_TASK_TIME_MAIN, m_nTimeType);
    DDX_Text(pDX, IDC_TASK_INTERVAL, m_nIntervalMinutes);
    DDX_DateTimeCtrl(pDX, IDC_TASK_START_TIME, m_tStartTime);
    // The day boxes count only for a selected time: greyed they show no tick and are not read,
    // and the days come back when a time is selected again (EnableControls shows them).
    if (pDX->m_bSaveAndValidate)
        for (int box = 0; box < 7; ++box)
            if (CWnd* control = GetDlgItem(kDayBoxes[box]); control && control->IsWindowEnabled())
                DDX_Check(pDX, kDayBoxes[box], m_days[box]);
}

BOOL CTaskDlg::OnInitDialog() {
    // The controls are attached before the base class call, which puts the members into them.
    m_startTime.SubclassDlgItem(IDC_TASK_START_TIME, this);
    m_startTime.SetFormat("HH:mm");
    m_siteList.SubclassDlgItem(IDC_TASK_SITE, this);
    m_importTypeList.SubclassDlgItem(IDC_TASK_IMPORT_TYPE, this);
    CDialog::OnInitDialog();

    CStringArray sites;
    FindFiles(GetSitesFolder(), sites, true, false);
    FillAndSelect(m_siteList, sites, m_sSite);
    FillAndSelect(m_importTypeList, ListSchedulableImportTypes(m_sSite), m_sImportType);
    EnableControls();
    return TRUE;
}

void CTaskDlg::EnableControls() {
    auto enable = [this](int id, bool state) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(state);
    };
    enable(IDC_TASK_COMMAND_LINE, m_nExternal != 0);
    enable(IDC_TASK_DELIVERIES, m_nOrderProcessor != 0);
    enable(IDC_TASK_OTHER_RULES, m_nOrderProcessor != 0);
    const bool mails = m_nEmailOnErrors || m_nEmailOnOrders || m_nEmailAlways;
    enable(IDC_TASK_EMAIL, mails);
    enable(IDC_TASK_SETUP_EMAIL, mails);
    const bool selectedTime = m_nTimeType == TaskTimeSelected;
    enable(IDC_TASK_START_TIME, selectedTime);
    // The order in the click handler matters here. When the user leaves the selected time,
    // UpdateData still finds the boxes enabled and stores Monday and Friday, say, and then this
    // loop greys and clears them. On the way back UpdateData skips the greyed boxes, so m_days
    // still holds both days, and the loop ticks them again.
    for (int box = 0; box < 7; ++box) {
        enable(kDayBoxes[box], selectedTime);
        CheckDlgButton(kDayBoxes[box], selectedTime && m_days[box] ? 1 : 0);
    }
    enable(IDC_TASK_EXCEPTIONS, selectedTime);
    enable(IDC_TASK_INTERVAL, m_nTimeType == TaskTimeTaskInterval);
}

void CTaskDlg::OnSetupEmail() {
    // The mail settings with which the run engine sends the results.
    CEmailSetupDlg dialog(RegKeyUtilities, "", false, this);
    dialog.DoModal();
}

void CTaskDlg::OnExceptions() {
    CTaskExceptionsDlg dialog(this);
    // The text goes in before the dialog opens and comes back only on its OK. It reaches the task
    // only when this dialog is confirmed too.
    dialog.m_sExceptionText = m_sExceptions;
    if (dialog.DoModal() == IDOK)
        m_sExceptions = dialog.m_sExceptionText;
}

void CTaskDlg::OnOK() {
    // A value that the exchange refuses keeps the dialog open, with m_Result untouched.
    if (!UpdateData(TRUE))
        return;
    m_sSite = SelectedText(m_siteList);
    m_sImportType = SelectedText(m_importTypeList);
    // Monday and Sunday ticked give 2 | 1 = 3.
    WORD days = 0;
    for (int box = 0; box < 7; ++box)
        if (m_days[box])
            days |= DayBit(box);
    const bool mails = m_nEmailOnErrors || m_nEmailOnOrders || m_nEmailAlways;
    // Only a selected time needs a day: BuildPlan compares the mask with today's bit for this type
    // alone, and an empty mask would never match. For the other types 0 is accepted.
    if (m_nTimeType == TaskTimeSelected && days == 0) {
        MessageBoxA(GetSafeHwnd(), "You must select at least 1 day", AfxGetAppName(), MB_OK | MB_ICONERROR);
        return;
    }
    // The address is required as soon as one of the three mail boxes is ticked; otherwise it may
    // stay empty.
    if (mails && m_sEmailAddress.IsEmpty()) {
        MessageBoxA(GetSafeHwnd(), "You must enter an email address", AfxGetAppName(), MB_OK | MB_ICONERROR);
        return;
    }
    if (m_nOrderTasks && !m_nDownload) {
        MessageBoxA(GetSafeHwnd(),
                    "You must select Download and Import Orders when using Order Processing Tasks",
                    AfxGetAppName(), MB_OK | MB_ICONERROR);
        return;
    }
    // Starts from the bit without a control; the ticked boxes are added to it.
    DWORD flags = m_bKeptBit ? DWORD(TaskKeptBit) : DWORD(0);
    const std::pair<int, DWORD> boxes[] = {
        {m_nDownload, TaskDownload},
        {m_nOrderTasks, TaskOrderTasks},
        {m_nExternal, TaskExternal},
        {m_nEmailAlways, TaskEmailAlways},
        {m_nEmailOnErrors, TaskEmailOnErrors},
        {m_nEmailOnOrders, TaskEmailOnOrders},
        {m_nOrderProcessor, TaskOrderProcessor},
        {m_nDeliveries, TaskDeliveries},
        {m_nOtherRules, TaskOtherRules},
    };
    for (const auto& [ticked, bit] : boxes)
        if (ticked)
            flags |= bit;
    // Starting from a fresh record leaves the fields not set below, such as m_nLastRun, at their
    // initial values.
    m_Result = TaskRecord();
    m_Result.m_nTimeType = m_nTimeType;
    m_Result.m_dwFlags = flags;
    m_Result.m_wDays = days;
    // Stored for every time type, though BuildPlan uses the hour and minute only for a selected
    // time.
    m_Result.m_nHour = m_tStartTime.GetHour();
    m_Result.m_nMinute = m_tStartTime.GetMinute();
    m_Result.m_sEmailAddress = m_sEmailAddress;
    // A command line typed before the box was unticked is not stored.
    m_Result.m_sCommandLine = m_nExternal ? m_sCommandLine : CString();
    m_Result.m_sName = m_sName;
    m_Result.m_nIntervalMinutes = m_nIntervalMinutes;
    m_Result.m_sSite = m_sSite;
    m_Result.m_sImportType = m_sImportType;
    m_Result.m_sExceptions = m_sExceptions;
    // Reached only after all checks have passed, so a caller that gets IDOK finds m_Result
    // complete.
    CDialog::OnOK();
}
