/*
 * Moves values between a dialog's controls and the program's variables: m_bSaveAndValidate true
 * reads the controls, false fills them. Each DDX function starts with PrepareCtrl or
 * PrepareEditCtrl, which finds the control and records its id. Fail and DDV_MaxChars use that
 * record, so a DDV check belongs straight after the DDX call for the same control. Rejected input
 * shows a message, puts the focus on the recorded control and throws CUserException, which ends
 * the exchange before the variables that follow are read.
 */
#include "Platform/Ui/DataExchange.h"

#include "Platform/Afx/Exceptions.h"
#include "Platform/Ui/EditLimit.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TemplateControls.h"
#include "Platform/Ui/WindowHandles.h"
#include "Platform/Win/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdlib>

namespace {

// Carries a message with the missing id, yet can still be caught as a CInvalidArgException.
class MissingControl : public CInvalidArgException {
public:
    explicit MissingControl(const CString& message) { SetMessage(message); }
};

// Doesn't return normally, because Fail ends in a throw; callers rely on this to skip the code
// after it. The message comes first, and the focus moves once it is closed.
void Complain(CDataExchange* pDX, const CString& text) {
    MessageBoxA(pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetSafeHwnd() : nullptr, text, "",
                MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

CString ControlText(QWidget* control) {
    CWnd* window = CWnd::FromHandle(HandleOf(control));
    return window ? window->GetWindowText() : CString();
}

void SetControlText(QWidget* control, const CString& text) {
    if (CWnd* window = CWnd::FromHandle(HandleOf(control)))
        window->SetWindowText(text);
}

// Whole text as a number, blanks around it allowed, nothing else.
template <class Number> bool ParseWhole(const CString& text, Number& value, bool isFloat, bool isUnsigned) {
    CString trimmed = text;
    trimmed.Trim();
    // A blank field is refused, not read as zero.
    if (trimmed.IsEmpty())
        return false;
    const char* start = trimmed.GetString();
    char* end = nullptr;
    errno = 0;
    if (isFloat) {
        double parsed = std::strtod(start, &end);
        // Anything left after the number, as in "12a", leaves *end non-zero, and errno reports a
        // value out of range.
        if (*end || errno)
            return false;
        value = static_cast<Number>(parsed);
        return true;
    }
    // The range test below already refuses negative numbers for an unsigned type; this line also
    // refuses "-0", which would otherwise pass as 0.
    if (isUnsigned && trimmed[0] == '-')
        return false;
    long long parsed = std::strtoll(start, &end, 10);
    if (*end || errno)
        return false;
    // The comparison is made in long long, before narrowing: 3000000000 fits a UINT but is refused
    // for a 32-bit int instead of wrapping.
    if (parsed < static_cast<long long>(std::numeric_limits<Number>::min()) ||
        parsed > static_cast<long long>(std::numeric_limits<Number>::max()))
        return false;
    value = static_cast<Number>(parsed);
    return true;
}

template <class Number>
void NumberText(CDataExchange* pDX, int id, Number& value, const char* format, const char* complaint,
                bool isFloat, bool isUnsigned) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        // Parsing goes into a local, so the caller's variable keeps its old value when Complain
        // throws.
        Number parsed{};
        if (!ParseWhole(ControlText(control), parsed, isFloat, isUnsigned))
            Complain(pDX, complaint);
        value = parsed;
        return;
    }
    CString text;
    // The "%.*g" formats take the number of digits as an extra argument. With 6 digits a float of
    // 0.1 shows as 0.1, not as the longer tail it gets when widened to double.
    if constexpr (std::is_floating_point_v<Number>)
        text.Format(format, std::is_same_v<Number, float> ? FLT_DIG : DBL_DIG, static_cast<double>(value));
    else
        text.Format(format, value);
    SetControlText(control, text);
}

QDateTime ToQDateTime(std::time_t time) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(time));
}

} // namespace

QWidget* CDataExchange::PrepareCtrl(int id) {
    QWidget* control = FindControl(m_pDlgWnd ? m_pDlgWnd->GetWidget() : nullptr, id);
    if (!control) {
        CString message;
        message.Format("The dialog has no control %d", id);
        throw MissingControl(message);
    }
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return control;
}

QWidget* CDataExchange::PrepareEditCtrl(int id) {
    QWidget* control = PrepareCtrl(id);
    // Must come after PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Selects the text of a line edit so that typing replaces the rejected value. It throws even if
// the control can't be found.
void CDataExchange::Fail() {
    if (QWidget* control = FindControl(m_pDlgWnd ? m_pDlgWnd->GetWidget() : nullptr, m_idLastControl)) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
    throw CUserException();
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(control);
    else
        SetControlText(control, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    NumberText(pDX, id, value, "%d", "Please enter an integer.", false, false);
}

void DDX_Text(CDataExchange* pDX, int id, long& value) {
    NumberText(pDX, id, value, "%ld", "Please enter an integer.", false, false);
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
    NumberText(pDX, id, value, "%u", "Please enter a positive integer.", false, true);
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
    NumberText(pDX, id, value, "%.*g", "Please enter a number.", true, false);
}

void DDX_Text(CDataExchange* pDX, int id, float& value) {
    NumberText(pDX, id, value, "%.*g", "Please enter a number.", true, false);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(pDX->m_pDlgWnd->IsDlgButtonChecked(id));
    else
        pDX->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

// Goes through the int version, so an indeterminate box reads as true.
void DDX_Check(CDataExchange* pDX, int id, bool& value) {
    int checked = value;
    DDX_Check(pDX, id, checked);
    value = checked != 0;
}

// The value is the position of the checked button within its group, starting at 0, or -1 when none
// is checked. The group runs from the given button to the next control with WS_GROUP. Controls of
// other kinds are passed over without being counted: in radio, label, radio, the second radio
// button is 1.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    QWidget* first = pDX->PrepareCtrl(id);
    std::vector<QWidget*> controls = ControlsInOrder(pDX->m_pDlgWnd->GetWidget());
    auto it = std::find(controls.begin(), controls.end(), first);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (; it != controls.end(); ++it) {
        // The first button usually carries WS_GROUP itself, so it must not end its own group.
        if (it != controls.end() && *it != first && (ControlStyleOf(*it) & WS_GROUP))
            break;
        auto* radio = qobject_cast<QRadioButton*>(*it);
        if (!radio)
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (radio->isChecked())
                value = index;
        } else {
            // Every button of the group is set, not just the chosen one, so a value of -1 asks for
            // all of them to be unchecked.
            pDX->m_pDlgWnd->CheckDlgButton(ControlIdOf(radio), index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        index = combo->currentIndex();
    } else {
        // Signals are blocked so that filling the box isn't taken for a choice by the user; an
        // index out of range selects nothing.
        QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

namespace {
// Shared by the two string exchanges, which differ only in the match. Saving takes the current
// text, whether picked or typed.
void ComboString(CDataExchange* pDX, int id, CString& value, Qt::MatchFlags match) {
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareEditCtrl(id));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = FromQt(combo->currentText());
        return;
    }
    QSignalBlocker quiet(combo);
    // An empty value skips the search, since every item starts with an empty string and the first
    // would be picked.
    int found = value.IsEmpty() ? -1 : combo->findText(ToQt(value), match);
    if (!combo->isEditable()) {
        // A box that can't be edited keeps its present selection when nothing matches.
        if (found >= 0)
            combo->setCurrentIndex(found);
        return;
    }
    // In an editable box a mere prefix match must not select an item the value doesn't name. The
    // text is then set to the value itself: "paris" selects "Paris", because the match ignores
    // case, but still shows "paris".
    if (found >= 0 && match == Qt::MatchFixedString)
        combo->setCurrentIndex(found);
    combo->setEditText(ToQt(value));
}
} // namespace

void DDX_CBString(CDataExchange* pDX, int id, CString& value) {
    ComboString(pDX, id, value, Qt::MatchStartsWith);
}

void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value) {
    ComboString(pDX, id, value, Qt::MatchFixedString);
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    auto* list = qobject_cast<QListWidget*>(pDX->PrepareCtrl(id));
    if (!list)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Reads the selection and not the current row, because Qt can have a current row that
        // isn't selected.
        QList<QListWidgetItem*> selected = list->selectedItems();
        index = selected.isEmpty() ? -1 : list->row(selected.front());
    } else {
        QSignalBlocker quiet(list);
        list->clearSelection();
        list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
    }
}

void DDX_LBString(CDataExchange* pDX, int id, CString& value) {
    auto* list = qobject_cast<QListWidget*>(pDX->PrepareCtrl(id));
    if (!list)
        return;
    if (pDX->m_bSaveAndValidate) {
        QList<QListWidgetItem*> selected = list->selectedItems();
        value = selected.isEmpty() ? CString() : FromQt(selected.front()->text());
        return;
    }
    QSignalBlocker quiet(list);
    list->clearSelection();
    // Picks the first item that starts with the value, ignoring case; without a match no row is
    // current.
    QList<QListWidgetItem*> found = list->findItems(ToQt(value), Qt::MatchStartsWith);
    list->setCurrentRow(found.isEmpty() ? -1 : list->row(found.front()));
}

// Converts through seconds since the epoch, so both sides mean the same moment.
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, CTime& value) {
    auto* picker = qobject_cast<QDateTimeEdit*>(pDX->PrepareCtrl(id));
    if (!picker)
        return;
    if (pDX->m_bSaveAndValidate)
        value = CTime(static_cast<std::time_t>(picker->dateTime().toSecsSinceEpoch()));
    else
        picker->setDateTime(ToQDateTime(value.GetTime()));
}

// Copies the date and time field by field, dropping fractions of a second. A value that isn't
// valid leaves the picker as it was.
void DDX_DateTimeCtrl(CDataExchange* pDX, int id, COleDateTime& value) {
    auto* picker = qobject_cast<QDateTimeEdit*>(pDX->PrepareCtrl(id));
    if (!picker)
        return;
    if (pDX->m_bSaveAndValidate) {
        QDateTime chosen = picker->dateTime();
        value = COleDateTime(chosen.date().year(), chosen.date().month(), chosen.date().day(),
                             chosen.time().hour(), chosen.time().minute(), chosen.time().second());
    } else if (value.GetStatus() == COleDateTime::valid) {
        picker->setDateTime(QDateTime(QDate(value.GetYear(), value.GetMonth(), value.GetDay()),
                                      QTime(value.GetHour(), value.GetMinute(), value.GetSecond())));
    }
}

// Acts alike in both directions: the first exchange attaches the object, and later ones return at
// once while the handle is unchanged.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    HWND handle = HandleOf(pDX->PrepareCtrl(id));
    if (control.GetSafeHwnd() == handle)
        return;
    if (control.GetSafeHwnd())
        control.Detach(); // still attached to the control of a window that is gone
    control.Attach(handle);
}

// When saving, it checks the length; when filling, it sets the limit on the control itself, so
// typing is restricted beforehand. That control is the last one prepared, so another DDX call in
// between would put the limit on the wrong field.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) {
            CString text;
            text.Format("Please enter no more than %d characters.", maxChars);
            Complain(pDX, text);
        }
        return;
    }
    QWidget* control = FindControl(pDX->m_pDlgWnd->GetWidget(), pDX->m_idLastControl);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        SetEditLimit(edit, maxChars, ControlStyleOf(edit) & ES_NUMBER);
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        SetEditLimit(combo->lineEdit(), maxChars, false);
}

namespace {
template <class Number>
void MinMax(CDataExchange* pDX, Number value, Number minValue, Number maxValue, const char* format) {
    // Checks only when saving, and both bounds are allowed: with 1 to 10, 10 passes and 11
    // complains. Testing for "inside the range" also refuses NaN, for which both comparisons are
    // false.
    if (!pDX->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    CString text;
    text.Format(format, minValue, maxValue);
    Complain(pDX, text);
}
} // namespace

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
    MinMax(pDX, value, minValue, maxValue, "Please enter an integer between %d and %d.");
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minValue, long maxValue) {
    MinMax(pDX, value, minValue, maxValue, "Please enter an integer between %ld and %ld.");
}

// The message shows its bounds with %g, so at most six significant digits: 1234567 reads as
// 1.23457e+06, while the check uses the full value.
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue) {
    MinMax(pDX, value, minValue, maxValue, "Please enter a number between %g and %g.");
}
