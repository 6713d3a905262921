#pragma once
// Template and control ids of the scheduler's windows. The window classes include this file and
// their templates (AutomationDialogTemplates.cpp) are read together with the same #define lines.
// Only #define lines and comments: the template reader understands no more.

// The "Scheduler" options page: the scheduler switch, the interval, the task table, the sound
#define IDD_SCHEDULER_OPTIONS 554
#define IDC_SCHED_DELAY 1003
#define IDC_SCHED_ON 1014
#define IDC_SCHED_NEW 1026
#define IDC_SCHED_DELETE 1027
#define IDC_SCHED_EDIT 1028
#define IDC_SCHED_SET_DEFAULT 1029
#define IDC_SCHED_TEST_SOUND 1030
#define IDC_SCHED_DELAY_UNIT 1071
#define IDC_SCHED_TASKS 1085
#define IDC_SCHED_PLAY_SOUND 1107
#define IDC_SCHED_SOUND 1108
#define IDC_SCHED_BROWSE_SOUND 1109

// One task: what it does, whom it mails and when it runs
#define IDD_TASK 563
#define IDC_TASK_INTERVAL 1003
#define IDC_TASK_EMAIL 1025
#define IDC_TASK_COMMAND_LINE 1026
#define IDC_TASK_START_TIME 1075
#define IDC_TASK_MON 1084
#define IDC_TASK_TUE 1085
#define IDC_TASK_WED 1086
#define IDC_TASK_THU 1087
#define IDC_TASK_FRI 1088
#define IDC_TASK_SAT 1089
#define IDC_TASK_SUN 1090
#define IDC_TASK_EXTERNAL 1093
#define IDC_TASK_ON_ERRORS 1094
#define IDC_TASK_TIME_MAIN 1097
#define IDC_TASK_TIME_SELECTED 1098
#define IDC_TASK_SETUP_EMAIL 1099
#define IDC_TASK_ON_ORDERS 1101
#define IDC_TASK_ALWAYS_EMAIL 1102
#define IDC_TASK_TIME_ON_DEMAND 1103
#define IDC_TASK_TIME_INTERVAL 1104
#define IDC_TASK_RULEWRIGHT 1105
#define IDC_TASK_ORDER_TASKS 1106
#define IDC_TASK_NAME 1110
#define IDC_TASK_DELIVERIES 1111
#define IDC_TASK_OTHER_RULES 1113
#define IDC_TASK_EXCEPTIONS 1115
#define IDC_TASK_DOWNLOAD 1127
#define IDC_TASK_SITE 1664
#define IDC_TASK_IMPORT_TYPE 1665

// The task picker of "Run Now"
#define IDD_ACTION_TO_RUN 564
#define IDC_ACTION_TASKS 1085

// The dates on which a task does not run, and the picker of one date
#define IDD_TASK_EXCEPTIONS 667
#define IDC_EXCEPTIONS_DELETE 4
#define IDC_EXCEPTIONS_ADD 1026
#define IDC_EXCEPTIONS_AMEND 1027
#define IDC_EXCEPTIONS_DATES 1195
#define IDD_TASK_EXCEPTION_DATE 568
#define IDC_EXCEPTION_DATE 1116

// The main window: status, run commands, the run log, the programs' buttons
#define IDD_AUTOMATION 502
#define IDC_AUTO_RUN_NOW 1000
#define IDC_AUTO_OPTIONS 1001
#define IDC_AUTO_START_PAUSE 1002
#define IDC_AUTO_MAIN_PROGRAM 1004
#define IDC_AUTO_RUN_DEFAULT 1005
#define IDC_AUTO_ORDER_PROCESSOR 1006
#define IDC_AUTO_STATUS 1018
#define IDC_AUTO_LOG 1021
#define IDC_AUTO_ABOUT 1026
#define IDC_AUTO_STATUS_GROUP 1076
#define IDC_AUTO_HIDE 1101

// The tray menu and its commands (1 closes the program)
#define IDR_TRAY_MENU 536
#define ID_TRAY_OPTIONS 32773
#define ID_TRAY_RUN_DEFAULT 32779
#define ID_TRAY_START_PAUSE 32780
#define ID_TRAY_CLOSE 1

// The commands of the window's context menu
#define IDM_MANAGE_MESSAGES 0xA0
#define IDM_ABOUTBOX 0x10

// Icons: the window's, and the tray's by state (idle, downloading, paused, processing, finishing)
#define IDI_AUTOMATION 128
#define IDI_TRAY_DOWNLOADING 530
#define IDI_TRAY_IDLE 538
#define IDI_TRAY_PROCESSING 553
#define IDI_TRAY_PAUSED 554
#define IDI_TRAY_FINISHING 556
