#pragma once
// One scheduled task: when it runs, what it does, whom its results are mailed to and where it
// imports.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

enum TaskTimeType : long {
    TaskTimeMainInterval = 0,
    TaskTimeSelected = 1,
    TaskTimeOnDemand = 2,
    TaskTimeTaskInterval = 3,
};

enum TaskFlag : DWORD {
    TaskDownload = 0x001,
    TaskWaitStep = 0x002,
    TaskOrderTasks = 0x004,
    TaskExternal = 0x008,
    TaskEmailAlways = 0x010,
    TaskEmailOnErrors = 0x020,
    TaskEmailOnOrders = 0x040,
    TaskKeptBit = 0x080,
    TaskOrderProcessor = 0x100,
    TaskDeliveries = 0x200,
    TaskOtherRules = 0x400,
    TaskEmailConditions = TaskEmailAlways | TaskEmailOnErrors | TaskEmailOnOrders,
};

class TaskRecord {
public:
    // Whether the exception dates ("[day][day]...", whole-day numbers) hold the given day.
    bool IsExceptionDay(long dayNumber) const;

    long m_nTimeType = TaskTimeMainInterval;
    DWORD m_dwFlags = 0;
    // Used by selected-time tasks only; 0 for the others.
    long m_nHour = 0;
    long m_nMinute = 0;
    // Bit 0 Sunday ... bit 6 Saturday.
    WORD m_wDays = 0;
    long m_nLastRun = 0;
    // Several addresses separated by ";" after a merge.
    CString m_sEmailAddress;
    CString m_sCommandLine;
    CString m_sName;
    long m_nIntervalMinutes = 0;
    // Only meaningful while the store is being saved.
    bool m_bSaveMark = false;
    CString m_sSite;
    CString m_sImportType;
    CString m_sExceptions;
};
