/*
 * Gives a Qt date-time edit the interface of a window class, with its value as CTime or
 * COleDateTime.
 */
#pragma once
#include "Platform/Afx/Time.h"
#include "Platform/Ui/Wnd.h"

class QDateTimeEdit;

constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;
constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);

class CDateTimeCtrl : public CWnd {
public:
    DWORD GetTime(CTime& time) const;
    BOOL SetTime(const CTime& time);
    BOOL GetTime(COleDateTime& time) const;
    BOOL SetTime(const COleDateTime& time);
    // A Windows picture ("dd/MM/yyyy", "HH:mm", "tt" for AM/PM).
    BOOL SetFormat(const CString& format);

    // Null without a widget or with one of another class.
    QDateTimeEdit* GetPicker() const;
};
