/*
 * Carries out list box calls on the QListWidget behind the window. Methods fetch the widget afresh
 * through GetListWidget, so without one they do nothing or return LB_ERR, an empty result or 0.
 * Strings, selection and item data live in the widget, with no second copy to keep in step.
 * Deleting, clearing and selecting run with the widget's signals blocked, which keeps the
 * program's own changes silent.
 */
#include "Platform/Ui/ListBox.h"

#include "Platform/Ui/ItemSearch.h"
#include "Platform/Ui/QtText.h"

#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {
constexpr int kListBoxDataRole = Qt::UserRole;
// Dynamic property of the widget that holds the width given to SetHorizontalExtent; it reads as 0
// until set.
constexpr const char* kExtentProperty = "vqHorizontalExtent";

// A miss comes back as the -1 of FindItemText, and SelectString compares it with LB_ERR, so the
// two values must stay equal.
int FindInList(const QListWidget* list, int start, const CString& text, bool exact) {
    if (!list)
        return LB_ERR;
    return FindItemText(list->count(), start, text, exact,
                        [list](int index) { return list->item(index)->text(); });
}
} // namespace

QListWidget* CListBox::GetListWidget() const {
    // The cast gives null both when there is no widget and when it is of another kind.
    return qobject_cast<QListWidget*>(GetWidget());
}

int CListBox::GetCount() const {
    QListWidget* list = GetListWidget();
    return list ? list->count() : LB_ERR;
}

int CListBox::AddString(const CString& text) {
    QListWidget* list = GetListWidget();
    if (!list)
        return LB_ERR;
    auto* item = new QListWidgetItem(ToQt(text));
    // The list owns the item from here on.
    list->addItem(item);
    return list->row(item);
}

int CListBox::InsertString(int index, const CString& text) {
    QListWidget* list = GetListWidget();
    // An index equal to the count is valid and appends, as a negative one does: in a box of 3
    // strings, 3 and -1 both give 3, while 4 fails.
    if (!list || index > list->count())
        return LB_ERR;
    if (index < 0)
        index = list->count();
    list->insertItem(index, ToQt(text));
    return index;
}

int CListBox::DeleteString(int index) {
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    QSignalBlocker quiet(list);
    // takeItem only detaches the item and hands over its ownership, so it must be deleted here.
    delete list->takeItem(index);
    return list->count();
}

void CListBox::ResetContent() {
    if (QListWidget* list = GetListWidget()) {
        QSignalBlocker quiet(list);
        list->clear();
    }
}

CString CListBox::GetText(int index) const {
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count())
        return CString();
    return FromQt(list->item(index)->text());
}

int CListBox::FindString(int start, const CString& text) const {
    return FindInList(GetListWidget(), start, text, false);
}

int CListBox::FindStringExact(int start, const CString& text) const {
    return FindInList(GetListWidget(), start, text, true);
}

int CListBox::SelectString(int start, const CString& text) {
    int index = FindString(start, text);
    // On a miss the present selection stays as it was.
    if (index != LB_ERR)
        SetCurSel(index);
    return index;
}

int CListBox::GetCurSel() const {
    QListWidget* list = GetListWidget();
    if (!list)
        return LB_ERR;
    // The current row can be set without being selected, so a single-selection box is asked for
    // its selected item instead.
    if (list->selectionMode() == QAbstractItemView::SingleSelection) {
        QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? LB_ERR : list->row(selected.front());
    }
    return list->currentRow(); // a multiple-selection box answers with its caret
}

int CListBox::SetCurSel(int index) {
    QListWidget* list = GetListWidget();
    if (!list)
        return LB_ERR;
    QSignalBlocker quiet(list);
    list->clearSelection();
    // An index outside the list still clears the selection; only the result differs. In a box of 3
    // strings, -1 returns 0 and 3 returns LB_ERR, and both leave nothing selected.
    if (index < 0 || index >= list->count()) {
        list->setCurrentRow(-1);
        return index == -1 ? 0 : LB_ERR;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(list->item(index));
    return index;
}

int CListBox::GetSel(int index) const {
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    return list->item(index)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int index, BOOL select) {
    QListWidget* list = GetListWidget();
    if (!list || index >= list->count())
        return LB_ERR;
    QSignalBlocker quiet(list);
    // A negative index applies the change to every row.
    if (index < 0) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(select);
    } else {
        list->item(index)->setSelected(select);
    }
    return 0;
}

int CListBox::GetSelCount() const {
    QListWidget* list = GetListWidget();
    return list ? static_cast<int>(list->selectedItems().size()) : LB_ERR;
}

std::vector<int> CListBox::GetSelItems() const {
    std::vector<int> rows;
    // Walking the rows gives ascending indexes, an order that selectedItems() does not promise.
    if (QListWidget* list = GetListWidget())
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                rows.push_back(i);
    return rows;
}

DWORD_PTR CListBox::GetItemData(int index) const {
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count())
        return static_cast<DWORD_PTR>(LB_ERR);
    // An item whose data was never set reads as 0.
    return static_cast<DWORD_PTR>(list->item(index)->data(kListBoxDataRole).toULongLong());
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    list->item(index)->setData(kListBoxDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

int CListBox::GetTopIndex() const {
    QListWidget* list = GetListWidget();
    if (!list)
        return LB_ERR;
    // The point is in viewport coordinates, so this is the row at the top edge as scrolled now; an
    // empty list gives no item and the answer 0.
    QListWidgetItem* top = list->itemAt(0, 0);
    return top ? list->row(top) : 0;
}

int CListBox::SetTopIndex(int index) {
    QListWidget* list = GetListWidget();
    if (!list || index < 0 || index >= list->count())
        return LB_ERR;
    // Rows near the end may stay below the top edge, because scrolling stops at the last row.
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

int CListBox::GetHorizontalExtent() const {
    QListWidget* list = GetListWidget();
    return list ? list->property(kExtentProperty).toInt() : 0;
}

void CListBox::SetHorizontalExtent(int width) {
    if (QListWidget* list = GetListWidget())
        list->setProperty(kExtentProperty, width);
}
