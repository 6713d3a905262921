/*
 * Moves a date and time between a Qt date-time edit and the CTime and COleDateTime classes. The
 * value lives in the widget alone; a call that finds no picker reports failure and leaves the
 * caller's value as it was.
 */
#include "Platform/Ui/DateTimeCtrl.h"

#include "Platform/Ui/QtText.h"

#include <QDateTimeEdit>

QDateTimeEdit* CDateTimeCtrl::GetPicker() const {
    return qobject_cast<QDateTimeEdit*>(GetWidget());
}

// Success is GDT_VALID, which is 0, while the COleDateTime overload returns TRUE, so the two
// results cannot be tested alike.
DWORD CDateTimeCtrl::GetTime(CTime& time) const {
    QDateTimeEdit* picker = GetPicker();
    if (!picker)
        return GDT_ERROR;
    time = CTime(static_cast<std::time_t>(picker->dateTime().toSecsSinceEpoch()));
    return GDT_VALID;
}

BOOL CDateTimeCtrl::SetTime(const CTime& time) {
    QDateTimeEdit* picker = GetPicker();
    if (!picker)
        return FALSE;
    picker->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(time.GetTime())));
    return TRUE;
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& time) const {
    QDateTimeEdit* picker = GetPicker();
    if (!picker)
        return FALSE;
    QDateTime value = picker->dateTime();
    time = COleDateTime(value.date().year(), value.date().month(), value.date().day(), value.time().hour(),
                        value.time().minute(), value.time().second());
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& time) {
    QDateTimeEdit* picker = GetPicker();
    // A null or invalid date is refused here, and the picker keeps what it shows.
    if (!picker || time.GetStatus() != COleDateTime::valid)
        return FALSE;
    picker->setDateTime(QDateTime(QDate(time.GetYear(), time.GetMonth(), time.GetDay()),
                                  QTime(time.GetHour(), time.GetMinute(), time.GetSecond())));
    return TRUE;
}

BOOL CDateTimeCtrl::SetFormat(const CString& format) {
    QDateTimeEdit* picker = GetPicker();
    if (!picker)
        return FALSE;
    QString qtFormat = ToQt(format);
    // Qt spells the AM/PM marker AP; "hh:mm tt" becomes "hh:mm AP".
    qtFormat.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    picker->setDisplayFormat(qtFormat);
    return TRUE;
}
