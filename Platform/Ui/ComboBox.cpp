/*
 * Carries out the Windows combo box calls on a QComboBox, which each call looks up again from the
 * window. Without such a widget the calls report an error, give an empty text or do nothing.
 * Methods that add, remove or select items block the combo's signals meanwhile, so slots connected
 * to it don't take a program's change for the user's. AddString ends in InsertString, and
 * SelectString combines FindString with SetCurSel.
 */
#include "Platform/Ui/ComboBox.h"

#include "Platform/Ui/EditLimit.h"
#include "Platform/Ui/ItemSearch.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TemplateControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
int FindInCombo(const QComboBox* combo, int start, const CString& text, bool exact) {
    if (!combo)
        return CB_ERR;
    return FindItemText(combo->count(), start, text, exact,
                        [combo](int index) { return combo->itemText(index); });
}
} // namespace

QComboBox* CComboBox::GetComboWidget() const {
    return qobject_cast<QComboBox*>(GetWidget());
}

int CComboBox::GetCount() const {
    QComboBox* combo = GetComboWidget();
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::AddString(const CString& text) {
    QComboBox* combo = GetComboWidget();
    if (!combo)
        return CB_ERR;
    int index = combo->count();
    if (ControlStyleOf(combo) & CBS_SORT) {
        QString qtext = ToQt(text);
        index = 0;
        // Passing over equal strings puts a duplicate after the ones already there: adding "PEAR"
        // to "apple", "Pear" gives index 2.
        while (index < combo->count() && combo->itemText(index).compare(qtext, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    return InsertString(index, text);
}

// A negative index appends, as does one equal to the count; a larger one fails with CB_ERR.
int CComboBox::InsertString(int index, const CString& text) {
    QComboBox* combo = GetComboWidget();
    if (!combo || index > combo->count())
        return CB_ERR;
    if (index < 0)
        index = combo->count();
    QSignalBlocker quiet(combo);
    // Text and selection state are read before the insert, because selecting the first item would
    // overwrite what was typed in an editable box.
    QString edited = combo->isEditable() ? combo->currentText() : QString();
    bool keepNoSelection = combo->currentIndex() < 0;
    combo->insertItem(index, ToQt(text));
    if (keepNoSelection) { // Qt selects the first string added; Windows leaves the box as it was
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(edited);
    }
    return index;
}

int CComboBox::DeleteString(int index) {
    QComboBox* combo = GetComboWidget();
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    QSignalBlocker quiet(combo);
    combo->removeItem(index);
    return combo->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* combo = GetComboWidget()) {
        QSignalBlocker quiet(combo);
        combo->clear();
        if (combo->isEditable())
            combo->setEditText(QString());
    }
}

// Returns the text's length. A bad index also empties the caller's string, so no earlier text is
// left in it.
int CComboBox::GetLBText(int index, CString& text) const {
    QComboBox* combo = GetComboWidget();
    if (!combo || index < 0 || index >= combo->count()) {
        text.Empty();
        return CB_ERR;
    }
    text = FromQt(combo->itemText(index));
    return text.GetLength();
}

CString CComboBox::GetLBText(int index) const {
    CString text;
    GetLBText(index, text);
    return text;
}

int CComboBox::FindString(int start, const CString& text) const {
    return FindInCombo(GetComboWidget(), start, text, false);
}

int CComboBox::FindStringExact(int start, const CString& text) const {
    return FindInCombo(GetComboWidget(), start, text, true);
}

int CComboBox::SelectString(int start, const CString& text) {
    // When nothing matches, the present selection stays as it is.
    int index = FindString(start, text);
    if (index != CB_ERR)
        SetCurSel(index);
    return index;
}

int CComboBox::GetCurSel() const {
    QComboBox* combo = GetComboWidget();
    return combo ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    QComboBox* combo = GetComboWidget();
    if (!combo)
        return CB_ERR;
    QSignalBlocker quiet(combo);
    // An index of -1 is the way to clear the selection, and it returns CB_ERR like an index past
    // the end. An editable box loses its text too.
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    QComboBox* combo = GetComboWidget();
    // The error is CB_ERR cast to DWORD_PTR, which a caller can't tell from an item storing that
    // same value. An item that was never given data reads as 0.
    if (!combo || index < 0 || index >= combo->count())
        return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(combo->itemData(index).toULongLong());
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    QComboBox* combo = GetComboWidget();
    if (!combo || index < 0 || index >= combo->count())
        return CB_ERR;
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

BOOL CComboBox::LimitText(int maxChars) {
    QComboBox* combo = GetComboWidget();
    // Only an editable combo has a line edit, so a plain drop-down list returns FALSE.
    if (!combo || !combo->lineEdit())
        return FALSE;
    SetEditLimit(combo->lineEdit(), std::max(0, maxChars), false);
    return TRUE;
}
