/*
 * Carries out report-view calls on a QTreeWidget whose top-level items are the rows and whose
 * columns are the subitems. Methods that take a row index mostly go through Row(), where a missing
 * widget or a bad index becomes null and then the method's failure value. The extended style is
 * stored on the widget: SetExtendedStyle applies it to the rows already there, and InsertItem
 * reads it for new ones. Text, item data, checks and selection live in the widget, while the class
 * itself holds only a pointer to the small image list.
 */
#include "Platform/Ui/ListCtrl.h"

#include "Platform/Ui/ImageList.h"
#include "Platform/Ui/QtText.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {
// Item data is kept under this role in column 0. InsertItem stores a flag under the next role, so
// a new role here must avoid both.
constexpr int kListCtrlDataRole = Qt::UserRole;
constexpr const char* kExStyleProperty = "vqListExStyle";

// LVS_EX_GRIDLINES: each cell drawn as usual, then its right and bottom edges in the grid colour.
class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is drawn first so that its background, also when selected, does not cover the
        // lines. Save and restore keep the pen from reaching whatever is painted next.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect& cell = option.rect;
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->restore();
    }
};

QTreeWidgetItem* Row(const QTreeWidget* list, int item) {
    return list && item >= 0 && item < list->topLevelItemCount() ? list->topLevelItem(item) : nullptr;
}

// Stores the row plus one, so that row 0 becomes 1 and stays distinct from the null that ends a
// walk.
POSITION ToPosition(int item) {
    return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(item + 1));
}
} // namespace

QTreeWidget* CListCtrl::GetTreeWidget() const {
    return qobject_cast<QTreeWidget*>(GetWidget());
}

DWORD CListCtrl::GetExtendedStyle() const {
    QTreeWidget* list = GetTreeWidget();
    return list ? static_cast<DWORD>(list->property(kExStyleProperty).toUInt()) : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    QTreeWidget* list = GetTreeWidget();
    if (!list)
        return 0;
    // Read before the property is overwritten, since the old style is the return value.
    DWORD previous = GetExtendedStyle();
    list->setProperty(kExStyleProperty, static_cast<uint>(exStyle));
    bool checks = exStyle & LVS_EX_CHECKBOXES;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // Only rows without a check box are touched, so setting the style again does not clear
        // existing ticks.
        if (checks && !(row->flags() & Qt::ItemIsUserCheckable)) {
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Unchecked);
        }
    }
    const bool grid = exStyle & LVS_EX_GRIDLINES;
    // The type of the installed delegate tells whether the grid is on now, so the delegate is
    // replaced only when that changes. setItemDelegate takes no ownership; the list frees the
    // delegates as their parent.
    if (grid != (dynamic_cast<GridLineDelegate*>(list->itemDelegate()) != nullptr)) {
        if (grid)
            list->setItemDelegate(new GridLineDelegate(list));
        else
            list->setItemDelegate(new QStyledItemDelegate(list));
        list->viewport()->update();
    }
    // Rows are always selected whole: Qt's tree has no selection of the first column alone.
    return previous;
}

int CListCtrl::InsertColumn(int column, const CString& heading, int format, int width, int) {
    QTreeWidget* list = GetTreeWidget();
    if (!list)
        return -1;
    int count = list->columnCount();
    // A column outside 0 to count is appended at the end.
    if (column < 0 || column > count)
        column = count;
    QTreeWidgetItem* header = list->headerItem();
    // Raising the column count adds a column at the right end only. Headings, widths and
    // alignments are therefore collected first, get the new entry at its place, and are written
    // back once the column exists.
    QStringList headings;
    std::vector<int> widths, alignments;
    for (int i = 0; i < count; ++i) {
        headings << header->text(i);
        widths.push_back(list->columnWidth(i));
        alignments.push_back(header->textAlignment(i));
    }
    Qt::Alignment alignment = format == LVCFMT_RIGHT    ? Qt::AlignRight
                              : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
    headings.insert(column, ToQt(heading));
    widths.insert(widths.begin() + column, width);
    alignments.insert(alignments.begin() + column, int(alignment | Qt::AlignVCenter));
    list->setColumnCount(count + 1);
    // Existing rows keep their subitems under their own columns.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // Runs from the right so that no text is overwritten before it has moved. With 3 columns
        // and an insert at 1, text goes from 2 to 3, then from 1 to 2, and column 1 is blanked.
        // Only text moves: the icon, check box and item data stay with column 0.
        for (int c = count; c > column; --c)
            row->setText(c, row->text(c - 1));
        if (column < count)
            row->setText(column, QString());
    }
    list->setHeaderLabels(headings);
    for (int i = 0; i <= count; ++i) {
        header->setTextAlignment(i, Qt::Alignment(alignments[i]));
        // A negative width, such as the default -1, leaves the width that Qt has at this index.
        if (widths[i] >= 0)
            list->setColumnWidth(i, widths[i]);
    }
    return column;
}

BOOL CListCtrl::DeleteColumn(int column) {
    QTreeWidget* list = GetTreeWidget();
    if (!list || column < 0 || column >= list->columnCount())
        return FALSE;
    int count = list->columnCount();
    QTreeWidgetItem* header = list->headerItem();
    std::vector<int> widths;
    QStringList headings;
    // Gathers the headings and widths that remain, already in their new order, before the column
    // count drops.
    for (int i = 0; i < count; ++i)
        if (i != column) {
            headings << header->text(i);
            widths.push_back(list->columnWidth(i));
        }
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // Shifts text left over the deleted column, from the left so that nothing is lost. With 4
        // columns and column 1 deleted, 2 goes to 1 and 3 to 2; the lower count below then drops
        // column 3.
        for (int c = column; c + 1 < count; ++c)
            row->setText(c, row->text(c + 1));
    }
    list->setColumnCount(count - 1);
    list->setHeaderLabels(headings);
    for (int i = 0; i < count - 1; ++i)
        list->setColumnWidth(i, widths[i]);
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    QTreeWidget* list = GetTreeWidget();
    return list ? list->columnCount() : 0;
}

int CListCtrl::GetColumnWidth(int column) const {
    QTreeWidget* list = GetTreeWidget();
    return list && column >= 0 && column < list->columnCount() ? list->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    QTreeWidget* list = GetTreeWidget();
    if (!list || column < 0 || column >= list->columnCount())
        return FALSE;
    // Both automatic widths take the same route, because Qt's call measures the header along with
    // the cells.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        list->resizeColumnToContents(column);
    else
        list->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    QTreeWidget* list = GetTreeWidget();
    return list ? list->topLevelItemCount() : 0;
}

int CListCtrl::InsertItem(int item, const CString& text, int image) {
    QTreeWidget* list = GetTreeWidget();
    if (!list)
        return -1;
    // An index outside the list appends, and the index really used is returned.
    if (item < 0 || item > list->topLevelItemCount())
        item = list->topLevelItemCount();
    // The row is set up completely before it joins the list, so the list emits no change signals
    // for its initial text and check state.
    auto* row = new QTreeWidgetItem();
    row->setText(0, ToQt(text));
    if (GetExtendedStyle() & LVS_EX_CHECKBOXES) {
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
        row->setData(0, Qt::UserRole + 1, false);
    }
    // An image index outside the list leaves the row without an icon. The row holds its own icon,
    // so later changes to the image list do not reach it.
    if (m_pSmallImages && image >= 0 && image < m_pSmallImages->GetImageCount())
        row->setIcon(0, QIcon(m_pSmallImages->GetImage(image)));
    list->insertTopLevelItem(item, row);
    return item;
}

BOOL CListCtrl::DeleteItem(int item) {
    QTreeWidget* list = GetTreeWidget();
    if (!Row(list, item))
        return FALSE;
    // takeTopLevelItem only detaches the row and hands over its ownership, so it must be deleted
    // here.
    delete list->takeTopLevelItem(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    QTreeWidget* list = GetTreeWidget();
    if (!list)
        return FALSE;
    list->clear();
    return TRUE;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    QTreeWidgetItem* row = Row(GetTreeWidget(), item);
    // An item would accept text for columns beyond those of the list, so the limit is checked
    // here. GetItemText needs no upper limit, as an unknown column reads as empty.
    if (!row || subItem < 0 || subItem >= GetTreeWidget()->columnCount())
        return FALSE;
    row->setText(subItem, ToQt(text));
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    QTreeWidgetItem* row = Row(GetTreeWidget(), item);
    return row && subItem >= 0 ? FromQt(row->text(subItem)) : CString();
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    QTreeWidgetItem* row = Row(GetTreeWidget(), item);
    if (!row)
        return FALSE;
    row->setData(0, kListCtrlDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    QTreeWidgetItem* row = Row(GetTreeWidget(), item);
    // The answer is 0 both for a bad index and for a row whose data was never set.
    return row ? static_cast<DWORD_PTR>(row->data(0, kListCtrlDataRole).toULongLong()) : 0;
}

// Returns the first match from the top. Searching for 0 also finds rows whose data was never set,
// since GetItemData reads them as 0.
int CListCtrl::FindItemByData(DWORD_PTR data) const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemData(i) == data)
            return i;
    return -1;
}

BOOL CListCtrl::GetCheck(int item) const {
    QTreeWidgetItem* row = Row(GetTreeWidget(), item);
    // A row without a check box counts as unchecked.
    return row && (row->flags() & Qt::ItemIsUserCheckable) && row->checkState(0) == Qt::Checked;
}

BOOL CListCtrl::SetCheck(int item, BOOL check) {
    QTreeWidgetItem* row = Row(GetTreeWidget(), item);
    if (!row || !(row->flags() & Qt::ItemIsUserCheckable))
        return FALSE;
    row->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    QTreeWidget* list = GetTreeWidget();
    QTreeWidgetItem* row = Row(list, item);
    if (!row)
        return 0;
    UINT state = 0;
    if (row->isSelected())
        state |= LVIS_SELECTED;
    if (list->currentItem() == row)
        state |= LVIS_FOCUSED;
    // The check box is reported as a state image: index 1 is unchecked and 2 checked, shifted into
    // the state image bits as 0x1000 and 0x2000. A row without a check box leaves those bits 0.
    if (row->flags() & Qt::ItemIsUserCheckable)
        state |= INDEXTOSTATEIMAGEMASK(row->checkState(0) == Qt::Checked ? 2 : 1);
    return state & mask;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    QTreeWidget* list = GetTreeWidget();
    // Applies the change row by row through the same method. The result tells only whether there
    // is a list, so an empty list also succeeds.
    if (item == -1) { // every row
        for (int i = 0; i < GetItemCount(); ++i)
            SetItemState(i, state, mask);
        return list != nullptr;
    }
    QTreeWidgetItem* row = Row(list, item);
    if (!row)
        return FALSE;
    // The mask chooses which parts of the state may change; bits of state outside it are ignored.
    if (mask & LVIS_SELECTED) {
        // setSelected adds a row without regard to the selection mode, so a single-selection list
        // must drop its old row first.
        if ((state & LVIS_SELECTED) && list->selectionMode() == QAbstractItemView::SingleSelection)
            list->clearSelection();
        row->setSelected(state & LVIS_SELECTED);
    }
    // NoUpdate moves the focus without disturbing the selection, which has its own mask bit.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    // Only state image 2 ticks the box; any other index, also 0, unticks it.
    if ((mask & LVIS_STATEIMAGEMASK) && (row->flags() & Qt::ItemIsUserCheckable))
        row->setCheckState(0, (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? Qt::Checked
                                                                                        : Qt::Unchecked);
    return TRUE;
}

UINT CListCtrl::GetSelectedCount() const {
    QTreeWidget* list = GetTreeWidget();
    return list ? static_cast<UINT>(list->selectedItems().size()) : 0;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
    QTreeWidget* list = GetTreeWidget();
    if (!list)
        return -1;
    // The start row itself is not considered, so -1 begins at row 0. A row must meet every flag
    // given, and without these flags the next row is returned as it is.
    for (int i = start + 1; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if ((flags & LVNI_SELECTED) && !row->isSelected())
            continue;
        if ((flags & LVNI_FOCUSED) && list->currentItem() != row)
            continue;
        return i;
    }
    return -1;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? nullptr : ToPosition(first);
}

// Returns the row held in position and moves position on to the next selected one. With rows 0 and
// 3 selected, position 1 returns 0 and becomes 4, then 4 returns 3 and becomes null. The position
// is a plain index found in advance, so deleting rows during the walk shifts other rows under it.
// Callers must stop at null, which would return -1.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
    int item = static_cast<int>(reinterpret_cast<std::uintptr_t>(position)) - 1;
    int next = GetNextItem(item, LVNI_SELECTED);
    position = next < 0 ? nullptr : ToPosition(next);
    return item;
}

int CListCtrl::GetSelectionMark() const {
    QTreeWidget* list = GetTreeWidget();
    // The mark is the current row, which need not be selected.
    return list && list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL) {
    QTreeWidget* list = GetTreeWidget();
    QTreeWidgetItem* row = Row(list, item);
    if (!row)
        return FALSE;
    list->scrollToItem(row);
    return TRUE;
}

int CListCtrl::GetTopIndex() const {
    QTreeWidget* list = GetTreeWidget();
    if (!list)
        return 0;
    // The point is in viewport coordinates, so this finds the row now at the top edge; an empty
    // list gives 0.
    QTreeWidgetItem* top = list->itemAt(0, 0);
    return top ? list->indexOfTopLevelItem(top) : 0;
}

CImageList* CListCtrl::SetImageList(CImageList* images, int kind) {
    CImageList* previous = m_pSmallImages;
    // The pointer is borrowed and read again by each InsertItem, so the image list must outlive
    // that use or be replaced. Rows already inserted keep the icons they have.
    if (kind == LVSIL_SMALL)
        m_pSmallImages = images;
    return previous;
}
