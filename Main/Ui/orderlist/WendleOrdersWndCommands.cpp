// The order-list window's commands on its rows: the cell's context menu, the keys, find, printing
// the list, the customer and supplier lists, and exporting the ticked orders.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/DBAccessUI.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/SelectCustomerDlg.h"
#include "Main/Ui/orderlist/ExportOptionsDlg.h"
#include "Main/Ui/orderlist/IssueRefundDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/mail/OrderMemoNote.h"
#include "Main/orders/ListReportPrinter.h"
#include "Main/orders/OrderListBatchStart.h"
#include "Main/orders/OrderListCriteria.h"
#include "Main/orders/OrderListDelete.h"
#include "Main/orders/OrderListExport.h"
#include "Main/orders/OrderListFill.h"
#include "Main/orders/OrderListFind.h"
#include "Main/orders/OrderListTotals.h"
#include "Main/orders/OrderRefunds.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrderStock.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Print/RendererSession.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/WaitCursor.h"
#include "Platform/Win/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <deque>
#include <mutex>

namespace {

// Error title handed to RunReported by the commands below, and to the log's report when printing
// fails.
constexpr char kCmTitle[] = "Fennick Order Processing Error";
// Caption of the yes/no questions asked before deleting and before printing.
constexpr char kCmCaption[] = "Fennick Order Processing";
// The last of 256 colour commands, for colour indexes 0 to 255. BindCommands binds exactly this
// range and the context menu stops at it, so the two must change together.
constexpr UINT kCmRowColourLast = ID_ORDERS_ROW_COLOUR_FIRST + 255;
// Bit tested in nFeaturesAvailable: without it the context menu has no "Highlight Colour" submenu.
constexpr long kCmColourMenuFeature = 0x4000;
// Bit tested in nFeaturesAvailable: without it OnExportSettings opens the export options directly
// instead of a menu.
constexpr long kCmExportSettingsMenuFeature = 0x80000;
// What a row is drawn on when its colour entry holds -1; the database still gets the -1.
constexpr long kCmWhite = 0xFFFFFF;

// The combo box of a control, whether or not a member of the window holds it.
QComboBox* CmCombo(const CWnd& window, int id) {
    // Null when the window has no such control or when its widget is not a combo box, so callers
    // test the result before using it.
    CWnd* control = window.GetDlgItem(id);
    return control ? qobject_cast<QComboBox*>(control->GetWidget()) : nullptr;
}

// Shown unless hidden itself: the window may be shown or not, as a test's is not.
bool CmControlShown(const CWnd& window, int id) {
    CWnd* control = window.GetDlgItem(id);
    return control && control->GetWidget() && !control->GetWidget()->isHidden();
}

// Built field by field, which drops whatever the date holds below whole seconds.
CTime CmTime(const COleDateTime& time) {
    return CTime(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
                 time.GetSecond());
}

// The key presses of the window and the list's right clicks, seen before the control has them,
// as the window's message pre-translation did.
class CmCommandEvents : public QObject {
public:
    // Keeps a reference, not a pointer to test: the window owns this object through
    // m_pCommandEvents.
    explicit CmCommandEvents(CWendleOrdersWnd& window) : m_window(window) {}

protected:
    // BindCommands installs this on the application, so it sees the events of every widget in the
    // program and must first narrow them to this window. Returning true ends the event here;
    // returning false lets the widget have it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* own = m_window.GetWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        // isAncestorOf is false across top-level windows, so a dialog opened with this window as
        // its parent keeps its own keys and right clicks.
        if (!own || !widget || !(widget == own || own->isAncestorOf(widget)))
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The template names no default button, so Qt makes the first push button
            // ("Colours...") the default once the window shows: an Enter no control took would
            // press it. Enter is the list's and the find box's (above), never a button's.
            const bool enterAtWindow =
                widget == own && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
            // A key a control leaves goes on to its parents: it counts once, for the first.
            if (event == m_pLastKey && m_pLastReceiver && widget != m_pLastReceiver &&
                widget->isAncestorOf(m_pLastReceiver))
                return enterAtWindow;
            // The first widget to see a press is remembered and the command runs for it. When the
            // same event then climbs from, say, the find box to the window, the test above
            // recognises it and does not run the command twice.
            m_pLastKey = event;
            m_pLastReceiver = widget;
            // The command runs before the focused control has the key, and the control still gets
            // the key afterwards, unless it is an Enter that has reached the window itself.
            m_window.OnCommandKey(key->key(), key->modifiers() & Qt::ControlModifier,
                                  key->modifiers() & Qt::KeypadModifier, ControlOf(widget));
            return enterAtWindow;
        }
        // The right click is taken from the list's viewport, because that is the widget whose
        // coordinates indexAt expects; on other widgets the event goes its normal way.
        if (event->type() == QEvent::ContextMenu) {
            QTreeWidget* list = m_window.m_OrderList.GetTreeWidget();
            if (!list || watched != list->viewport())
                return false;
            const QModelIndex cell = list->indexAt(static_cast<QContextMenuEvent*>(event)->pos());
            if (cell.isValid()) {
                // Sent as the list's NM_RCLICK, so that it reaches OnListRightClick through the
                // binding made in BindCommands, as a notification from the control would.
                CNotify click;
                click.id = IDC_ORDER_LIST;
                click.code = NM_RCLICK;
                click.item = cell.row();
                click.subItem = cell.column();
                m_window.Notify(click);
            }
            // Also swallowed when the click is below the rows: no menu opens there, neither the
            // cell's nor one of a parent widget.
            return true;
        }
        return false;
    }

private:
    // The window's control that the widget is or is part of (the list's viewport is the list's).
    CWnd* ControlOf(QWidget* widget) const {
        // Climbs from the widget to the window and stops at the first of the two controls that
        // OnCommandKey tells apart. From the list's viewport, for example, one step up gives the
        // list.
        for (QWidget* up = widget; up && up != m_window.GetWidget(); up = up->parentWidget()) {
            for (int id : {IDC_ORDER_LIST, IDC_ORDERS_FIND_TEXT}) {
                CWnd* control = m_window.GetDlgItem(id);
                if (control && control->GetWidget() == up)
                    return control;
            }
        }
        // Null tells OnCommandKey that the focus is neither in the list nor in the find box.
        return nullptr;
    }

    CWendleOrdersWnd& m_window;
    // Compared by address and not dereferenced, since the event is gone once it has been
    // delivered. A later event may reuse the address, which is why the receiver is compared too.
    const QEvent* m_pLastKey = nullptr;
    // A QPointer because the command just run may destroy the widget; it then reads null and the
    // next press counts as new.
    QPointer<QWidget> m_pLastReceiver;
};

// The template is registered once for the whole process, however many windows are made.
// OnListRightClick gives up when it cannot load this template, so BindCommands calls this first.
void CmRegisterListMenu() {
    static std::once_flag once;
    // Only its presence matters: the cell's menu is built afresh at each click.
    std::call_once(once, [] {
        RegisterMenuTemplate(IDR_ORDER_LIST_MENU, {{0, "Order list", {{1, "-", {}}}}});
    });
}

} // namespace

// Ties each command id to its method. The menus below post the chosen id and buttons send theirs,
// and both arrive as BN_CLICKED, so a new menu item needs a binding here or choosing it does
// nothing.
void CWendleOrdersWnd::BindCommands() {
    CmRegisterListMenu();
    On(NM_RCLICK, IDC_ORDER_LIST,
       [this](const CNotify& click) { OnListRightClick(click.item, click.subItem); });
    On(BN_CLICKED, ID_ORDERS_CHECK_SELECTED, [this] { OnCheckSelected(); });
    On(BN_CLICKED, ID_ORDERS_UNCHECK_SELECTED, [this] { OnUncheckSelected(); });
    On(BN_CLICKED, ID_ORDERS_COPY_CELL, [this] { CopyCellToClipboard(); });
    On(BN_CLICKED, ID_ORDERS_COPY_ROW, [this] { CopyRowToClipboard(); });
    On(BN_CLICKED, ID_ORDERS_FILTER_CELL_EQUALS, [this] { FilterOnCellEquals(); });
    On(BN_CLICKED, ID_ORDERS_FILTER_CELL_UP_TO, [this] { FilterOnCellUpTo(); });
    On(BN_CLICKED, ID_ORDERS_FILTER_CELL_FROM, [this] { FilterOnCellFrom(); });
    // One binding for each colour index the menu can offer. The command is captured by value
    // because the loop variable moves on.
    for (UINT command = ID_ORDERS_ROW_COLOUR_FIRST; command <= kCmRowColourLast; ++command)
        On(BN_CLICKED, static_cast<int>(command), [this, command] { OnSetRowColour(command); });
    On(BN_CLICKED, ID_ORDERS_ISSUE_REFUND, [this] { OnIssueRefund(); });
    On(BN_CLICKED, IDC_ORDERS_DELETE, [this] { OnDeleteOrders(); });
    On(BN_CLICKED, IDC_ORDERS_FIND, [this] { FindOrders(); });
    On(BN_CLICKED, ID_ORDERS_PRINT_LIST, [this] { PrintOrderList(); });
    On(BN_CLICKED, ID_ORDERS_CUSTOMERS, [this] { OnCustomers(); });
    On(BN_CLICKED, ID_ORDERS_SUPPLIERS, [this] { OnSuppliers(); });
    On(BN_CLICKED, ID_ORDERS_EXPORT_MENU, [this] { OnExportMenu(); });
    On(BN_CLICKED, ID_ORDERS_EXPORT_CURRENT_VIEW, [this] { ExportWithCurrentView(); });
    On(BN_CLICKED, ID_ORDERS_CHANGE_EXPORT_OPTIONS, [this] { ChangeExportOptions(); });
    On(BN_CLICKED, IDC_ORDERS_EXPORT_SETTINGS, [this] { OnExportSettings(); });
    On(BN_CLICKED, ID_ORDERS_ADD_QUICK_EXPORT, [this] { AddViewToQuickExport(); });
    // Every view the list can hold has its command, so the menu's every item runs.
    for (UINT command = OrderListExport::kQuickExportFirst; command <= OrderListExport::kQuickExportLast;
         ++command)
        On(BN_CLICKED, static_cast<int>(command), [this, command] { OnQuickExport(command); });
    // Posted by OnQuickExport once it is back on the user's view; it ticks again the orders
    // remembered in m_QuickExportTicks.
    On(BN_CLICKED, ID_ORDERS_QUICK_EXPORT_TICKS, [this] { TickOrders(m_QuickExportTicks); });
    // The filter sits on the application because a key press is delivered to the focused child
    // widget, not to the window. Without an application object nothing is installed, and the bound
    // commands still work.
    m_pCommandEvents = std::make_unique<CmCommandEvents>(*this);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(m_pCommandEvents.get());
}

// ---- Rows and columns --------------------------------------------------------------------------

std::vector<const CListRowData*> CWendleOrdersWnd::RowRecords() const {
    // One entry per row, null where a row has no record, so that index i is row i. Totals, find,
    // print and export combine this list with row numbers such as those in m_setCheckedRows, so no
    // row may be skipped. The pointers belong to the window and end when its rows are freed.
    std::vector<const CListRowData*> rows;
    const int count = m_OrderList.GetItemCount();
    rows.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        rows.push_back(GetRowData(row));
    return rows;
}

// The options are copied, changed in one member and handed back whole, so the other options keep
// their values.
void CWendleOrdersWnd::SetOnlySelectedLines(bool only) {
    COrderDocumentOptions options = m_orders.GetDocumentOptions();
    options.bDisplayOnlyIncludeSelectedLines = only;
    m_orders.SetDocumentOptions(options);
}

void CWendleOrdersWnd::SwitchView(long view) {
    // The view chooser's change applies the view and fills the list for it.
    if (QComboBox* views = CmCombo(*this, IDC_ORDERS_VIEW); views && view < views->count()) {
        // The index is set from code, so the chooser's change is then notified by hand to run the
        // handler a user's choice would run.
        views->setCurrentIndex(static_cast<int>(view));
        CNotify change;
        change.id = IDC_ORDERS_VIEW;
        change.code = CBN_SELCHANGE;
        Notify(change);
    }
    // Set here as well, so that the view is current even when the chooser is missing or has fewer
    // entries than the view's number.
    m_orders.GetOrderList().m_nCurrentView = view;
    // The fill the change posted runs now, so the export reads the view's own rows.
    CNotify refill;
    // Notify runs the handler before it returns, unlike PostCommand. The fill already posted stays
    // in the queue and runs later, which is why OnQuickExport posts its ticks once more.
    refill.id = ID_ORDERS_REFILL_LIST;
    refill.code = BN_CLICKED;
    Notify(refill);
}

// Works by order number, not row number, so the ticks survive a refill or a change of view. An
// order with several rows gets each of them ticked, one that is not listed is passed over, and an
// empty set unticks the whole list.
void CWendleOrdersWnd::TickOrders(const std::set<long>& orders) {
    for (int row = 0; row < m_OrderList.GetItemCount(); ++row) {
        const CListRowData* data = GetRowData(row);
        // A row without a record is unticked as well.
        SetRowTicked(row, data && orders.count(data->m_nOrderSeq) != 0);
    }
}

// Shows the text for the number of ticks the find messages use.
void CWendleOrdersWnd::SetInfoText(const CString& text) {
    SetInfoBarText(text, OrderListFind::kInfoTicks);
}

// ---- Context menu ------------------------------------------------------------------------------

void CWendleOrdersWnd::OnListRightClick(int row, int column) {
    // The menu is put together as a template, registered, loaded, shown at the cursor, and the
    // chosen id is posted. Item order in the code is item order on the screen.
    RunReported(kCmTitle, [&] {
        CMenu resource;
        if (!resource.LoadMenu(IDR_ORDER_LIST_MENU))
            return;
        // The clicked position is stored below and read later by the commands, so a position
        // outside the rows or columns is turned away before it gets there.
        if (row < 0 || row >= m_OrderList.GetItemCount() || column < 0 ||
            column >= m_OrderList.GetColumnCount())
            return;
        COrderListControls& controls = m_orders.GetControls();
        // The chosen command runs after this handler has returned, so the copy, filter, refund and
        // delete commands find the clicked cell here rather than in an argument.
        controls.nClickedItem = row;
        controls.nClickedSubItem = column;

        // The texts live until the menu is loaded from its template.
        std::deque<CString> texts;
        auto text = [&texts](const CString& value) { return texts.emplace_back(value).GetString(); };
        std::vector<MenuItemTemplate> items;
        std::vector<UINT> greyed;
        // Id 0 with no text stands for a separator.
        auto separator = [&items] { items.push_back({0, nullptr, {}}); };

        // The selection is separate from the ticks: these two items tick or untick the highlighted
        // rows and make sense from two rows up.
        const UINT selected = m_OrderList.GetSelectedCount();
        if (selected > 1) {
            items.push_back({ID_ORDERS_CHECK_SELECTED, "&Check all selected orders", {}});
            items.push_back({ID_ORDERS_UNCHECK_SELECTED, "&Uncheck all selected orders", {}});
            separator();
        }
        const CViewField* field = ColumnField(column);
        if (field && OrderListTotals::IsTotalledColumn(*field)) {
            const std::vector<const CListRowData*> rows = RowRecords();
            // One cached total per column, kept by the orders object between clicks. It grows to
            // reach the clicked column: with an empty cache, column 5 makes six entries, each
            // marked kNotComputed.
            std::vector<double>& cache = m_orders.GetColumnTotals();
            if (cache.size() <= static_cast<size_t>(column))
                cache.resize(static_cast<size_t>(column) + 1, OrderListTotals::kNotComputed);
            const CString& symbol = m_orders.GetCurrencySymbol();
            const std::set<int> none;
            // With the setting off, AddUp gets an empty set in place of the ticked rows and the
            // ticked item further down stays empty.
            const bool tickedToo = m_orders.GetListSettings().bGetSelectedItemsTotal;
            const OrderListTotals::ColumnTotals totals = OrderListTotals::AddUp(
                rows, column, tickedToo ? m_orders.GetOrderList().m_setCheckedRows : none, symbol,
                cache[static_cast<size_t>(column)]);
            const CString prefix = OrderListTotals::TotalPrefix(rows, column, symbol);
            // The heading is read from the widget, so the item names the column as the user sees
            // it.
            const CString header =
                m_OrderList.GetTreeWidget()
                    ? CString(m_OrderList.GetTreeWidget()->headerItem()->text(column).toUtf8().constData())
                    : CString();
            const CString columnItem = OrderListTotals::ColumnTotalItem(header, totals.dColumn, prefix);
            if (!columnItem.IsEmpty()) {
                // Totals carry id 0: they are there to be read, and since 0 also means nothing was
                // chosen, clicking one posts no command.
                items.push_back({0, text(columnItem), {}});
                separator();
            }
            const CString tickedItem =
                tickedToo ? OrderListTotals::TickedTotalItem(totals.nTicked, totals.dTicked, prefix)
                          : CString();
            if (!tickedItem.IsEmpty()) {
                items.push_back({0, text(tickedItem), {}});
                separator();
            }
        }
        items.push_back({ID_ORDERS_COPY_CELL, "Copy &item to clipboard", {}});
        items.push_back({ID_ORDERS_COPY_ROW, "Copy &line to clipboard", {}});
        // Both copy commands act on the one clicked row, so they are greyed unless exactly one row
        // is selected. The ids are collected here because items can be greyed only once the menu
        // is loaded.
        if (selected != 1) {
            greyed.push_back(ID_ORDERS_COPY_CELL);
            greyed.push_back(ID_ORDERS_COPY_ROW);
        }
        separator();
        // A column without a field, or with a field of class 11, gets no filter items.
        if (field && field->m_nClass != 11) {
            if (field->IsDate()) {
                items.push_back(
                    {ID_ORDERS_FILTER_CELL_EQUALS, "&Filter order list on dates equal to this date", {}});
                items.push_back({ID_ORDERS_FILTER_CELL_UP_TO,
                                 "Filter order list on dates equal to or &before this date",
                                 {}});
                items.push_back({ID_ORDERS_FILTER_CELL_FROM,
                                 "Filter order list on dates equal to or &after this date",
                                 {}});
            } else {
                items.push_back(
                    {ID_ORDERS_FILTER_CELL_EQUALS, "&Filter order list on items equal to this value", {}});
                // Up to and from need an order of values, so a field that is neither date nor
                // numeric offers equality alone.
                if (field->IsNumeric()) {
                    items.push_back({ID_ORDERS_FILTER_CELL_UP_TO,
                                     "Filter order list on items le&ss than or equal to this value",
                                     {}});
                    items.push_back({ID_ORDERS_FILTER_CELL_FROM,
                                     "Filter order list on items &greater than or equal to this value",
                                     {}});
                }
            }
            separator();
        }
        items.push_back({ID_ORDERS_SHOW_DETAILS, "Show Order &Details", {}});
        items.push_back({ID_ORDERS_ISSUE_REFUND, "Issue &Refund", {}});
        const std::vector<ColourEntry>& colours = m_orders.GetColours();
        // The submenu needs both a colour list that is not empty and the feature bit.
        if (!colours.empty() && (m_orders.GetFeatures().nFeaturesAvailable & kCmColourMenuFeature)) {
            separator();
            MenuItemTemplate colourMenu{0, "&Highlight Colour", {}};
            // Item k gets the command first + k, and OnSetRowColour subtracts again to find the
            // colour. The upper limit keeps the ids inside the bound range, so a 257th colour
            // would not be offered. Entry 0 reads "None" whatever its name.
            for (size_t k = 0; k < colours.size() && k <= kCmRowColourLast - ID_ORDERS_ROW_COLOUR_FIRST; ++k)
                colourMenu.items.push_back({ID_ORDERS_ROW_COLOUR_FIRST + static_cast<UINT>(k),
                                            k == 0 ? "None" : text(MenuTextOfName(colours[k].strName)),
                                            {}});
            items.push_back(std::move(colourMenu));
        }

        RegisterMenuTemplate(IDR_ORDER_LIST_CELL_MENU, std::move(items));
        CMenu menu;
        const BOOL loaded = menu.LoadMenu(IDR_ORDER_LIST_CELL_MENU);
        // The template is emptied straight after loading because its items point into the local
        // texts, which end with this function. It is done before the result is tested, so a failed
        // load leaves nothing behind either.
        RegisterMenuTemplate(IDR_ORDER_LIST_CELL_MENU, {});
        if (!loaded)
            return;
        for (UINT id : greyed)
            menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
        const QPoint at = QCursor::pos();
        // TPM_RETURNCMD makes the call return the chosen id instead of sending it; 0 means the
        // menu was dismissed or a total was clicked.
        const UINT chosen =
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), this);
        if (chosen)
            PostCommand(static_cast<int>(chosen));
    });
}

// Copies the text as the list shows it, from the cell the last right click stored.
void CWendleOrdersWnd::CopyCellToClipboard() {
    RunReported(kCmTitle, [&] {
        const COrderListControls& controls = m_orders.GetControls();
        CopyTextToClipboard(m_OrderList.GetItemText(static_cast<int>(controls.nClickedItem),
                                                    static_cast<int>(controls.nClickedSubItem)));
    });
}

void CWendleOrdersWnd::CopyRowToClipboard() {
    RunReported(kCmTitle, [&] {
        const int row = static_cast<int>(m_orders.GetControls().nClickedItem);
        // The stored row may be unset, or beyond the end after a refill made the list shorter.
        if (row < 0 || row >= m_OrderList.GetItemCount())
            return;
        // A temporary record is filled from the cells on screen, so the clipboard gets the shown
        // texts in the shown column order, through the same formatter that takes real records.
        CListRowData shown;
        for (int column = 0; column < m_OrderList.GetColumnCount(); ++column)
            shown.m_arrTexts.Add(m_OrderList.GetItemText(row, column));
        CopyTextToClipboard(OrderListTotals::RowClipboardText(shown));
    });
}

// ---- Filter on the clicked cell ----------------------------------------------------------------

void CWendleOrdersWnd::FilterOnCellEquals() {
    FilterOnCell(OrderListCriteria::kCellEquals);
}

// The criterion depends on the field, so without a field for the clicked column nothing is
// filtered.
void CWendleOrdersWnd::FilterOnCellUpTo() {
    if (const CViewField* field = ColumnField(static_cast<int>(m_orders.GetControls().nClickedSubItem)))
        FilterOnCell(OrderListCriteria::CellUpToCriterion(*field));
}

void CWendleOrdersWnd::FilterOnCellFrom() {
    if (const CViewField* field = ColumnField(static_cast<int>(m_orders.GetControls().nClickedSubItem)))
        FilterOnCell(OrderListCriteria::CellFromCriterion(*field));
}

// Sets the filter controls as a user would, and in the same order: filtering switched on, field,
// criterion, value. Each step relies on the one before, because the criteria and value boxes are
// read after the field's change has been notified.
void CWendleOrdersWnd::FilterOnCell(const CString& criterion) {
    RunReported(kCmTitle, [&] {
        COrderListControls& controls = m_orders.GetControls();
        const CViewField* field = ColumnField(static_cast<int>(controls.nClickedSubItem));
        if (!field)
            return;
        // Setting a box from code is followed by this call, so the window's own handler runs
        // before the next control is touched.
        auto notify = [this](int id, UINT code) {
            CNotify change;
            change.id = id;
            change.code = code;
            Notify(change);
        };
        // The check box has to show the new state before its click is notified, because the
        // handler takes the choice from the box.
        if (!controls.bUseAdvancedFiltering) {
            controls.bUseAdvancedFiltering = 1;
            UpdateData(FALSE);
            notify(IDC_ORDERS_ADVANCED_FILTERING, BN_CLICKED);
        }

        const long view = m_orders.GetOrderList().m_nCurrentView;
        // The view's own name for the field comes first and the field's general name is used when
        // that is empty. It has to be the wording in the filter-field box, which is searched by
        // text below.
        const CString name =
            field->m_strViewNames[view].IsEmpty() ? field->m_strName : field->m_strViewNames[view];
        if (QComboBox* fields = CmCombo(*this, IDC_ORDERS_FILTER_FIELD)) {
            const int entry = fields->findText(QString::fromUtf8(name.GetString()),
                                               Qt::MatchExactly | Qt::MatchCaseSensitive);
            // When the box does not list the name, its selection stays as it was.
            if (entry >= 0) {
                fields->setCurrentIndex(entry);
                notify(IDC_ORDERS_FILTER_FIELD, CBN_SELCHANGE);
            }
        }

        // Text and code of each criterion now in the box are passed on, so that FilterOnCell can
        // find the wanted one or say that it has to be added.
        std::vector<CriterionItem> criteria;
        QComboBox* criteriaBox = CmCombo(*this, IDC_ORDERS_FILTER_CRITERIA);
        if (criteriaBox) {
            for (int i = 0; i < criteriaBox->count(); ++i)
                criteria.push_back({criteriaBox->itemText(i).toUtf8().constData(),
                                    static_cast<long>(criteriaBox->itemData(i).toLongLong())});
        }
        const CString cell = m_OrderList.GetItemText(static_cast<int>(controls.nClickedItem),
                                                     static_cast<int>(controls.nClickedSubItem));
        const OrderListCriteria::CellFilter filter =
            OrderListCriteria::FilterOnCell(*field, criteria, criterion, cell);
        // Either the criterion was missing and is appended, which makes count() - 1 its index, or
        // the index found is chosen if it lies within the box.
        if (criteriaBox) {
            if (filter.Added) {
                criteriaBox->addItem(QString::fromUtf8(filter.Added->strText.GetString()),
                                     QVariant::fromValue<qlonglong>(filter.Added->nCode));
                criteriaBox->setCurrentIndex(criteriaBox->count() - 1);
            } else if (filter.nCriterionIndex < criteriaBox->count()) {
                criteriaBox->setCurrentIndex(filter.nCriterionIndex);
            }
        }
        // Date and number go into the "from" members; the UpdateData at the end brings them to the
        // screen.
        if (filter.Date)
            controls.dtFilterFrom1 = *filter.Date;
        if (filter.Number)
            controls.dFilterValueFrom = *filter.Number;
        if (OrderListCriteria::IsCodedType(field->m_nFilterType)) {
            // The list reads a coded field's code from the chosen entry, and the cell may word the
            // code otherwise than the list ("PSP Pending" for "Payment pending"): the entry is found
            // by the code the row's order holds.
            std::optional<CString> stored;
            if (const CListRowData* row = GetRowData(static_cast<int>(controls.nClickedItem));
                row && row->m_nOrderSeq != -1) {
                // The row holds display texts, so the code itself is read from the database. If
                // that cannot be opened, `stored` stays empty and the value box ends with no entry
                // chosen.
                CDBAccess database;
                if (database.IsOpen())
                    stored = COrderListFill::StoredValue(database, *field, row->m_nOrderSeq);
            }
            const std::optional<long> code =
                stored ? OrderListCriteria::StoredCode(field->m_nFilterType, *stored) : std::nullopt;
            // Keeps "no code" apart from code 0: without a code the search below is skipped, so an
            // entry whose data is 0 is not picked by mistake.
            const bool coded = code.has_value();
            const long wanted = code.value_or(0);
            if (QComboBox* values = CmCombo(*this, IDC_ORDERS_FILTER_VALUE)) {
                int entry = -1;
                for (int i = 0; coded && i < values->count() && entry < 0; ++i)
                    if (values->itemData(i).toLongLong() == wanted)
                        entry = i;
                // Type 12 is left out because its unlisted values filter on the stored text
                // instead. For another type, an unlisted code 7, say, is inserted at the top with
                // the cell's wording and data 7, and becomes entry 0.
                if (entry < 0 && coded && field->m_nFilterType != 12) {
                    // A code the list does not offer ("Exported") gets an entry of its own.
                    values->insertItem(0, QString::fromUtf8(cell.GetString()),
                                       QVariant::fromValue<qlonglong>(wanted));
                    entry = 0;
                }
                // With entry still -1 this clears the selection, so no earlier choice remains in
                // the box.
                values->setCurrentIndex(entry);
                // A payment method the list does not name filters on the text the order holds.
                controls.sFilterValue = entry >= 0
                                            ? CString(values->itemText(entry).toUtf8().constData())
                                            : (field->m_nFilterType == 12 && stored ? *stored : CString());
            }
        } else if (filter.Text) {
            controls.sFilterValue = *filter.Text;
            if (QComboBox* values = CmCombo(*this, IDC_ORDERS_FILTER_VALUE)) {
                // Put at the top and selected, so the box and sFilterValue hold the same text.
                values->insertItem(0, QString::fromUtf8(filter.Text->GetString()));
                values->setCurrentIndex(0);
            }
        }
        // The list is not refilled: the filter applies with the next refill.
        UpdateData(FALSE);
    });
}

// ---- Refund ------------------------------------------------------------------------------------

void CWendleOrdersWnd::OnIssueRefund() {
    RunReported(kCmTitle, [&] {
        const CListRowData* row = GetRowData(static_cast<int>(m_orders.GetControls().nClickedItem));
        // An order number of -1 marks a row that stands for no order.
        if (!row || row->m_nOrderSeq == -1)
            return;
        const long refunded = row->m_nOrderSeq;
        CDBAccessUI db;
        std::vector<CStringArray> found;
        // The order is read afresh from the database, since the view may show neither its type nor
        // what was paid.
        if (!db.QueryRowsBound("SELECT nOrderType, sSalesNum, dTotalPaid FROM TOrder WHERE nOrderSeq = ?",
                               {CRecordset::Cell(static_cast<long long>(refunded))}, found) ||
            found.empty() || found[0].GetSize() < 3)
            return;
        // Type 1 is a refund, the value this method itself writes further down; so a refund made
        // here is refused when it is clicked in turn.
        if (atol(found[0][0]) == 1) {
            ShowMessage("You can not refund a refund. You should amend or delete the refund.");
            return;
        }
        const CString salesNum = found[0][1];
        // The dialog gets the amount paid and what earlier refunds of the order already came to.
        CIssueRefundDlg options(atof(found[0][2]), AmountRefunded(db, refunded), this);
        if (options.DoModal() != IDOK)
            return;
        COrderRefundService* refunds = RequireOrderService(GetOrderRefundService(), "Issue refund");
        if (!refunds)
            return;
        // Gives the new order's number, or -1 on failure; nothing has been marked or noted on
        // either order by then.
        const long refund =
            refunds->CreateRefundOrder(refunded, options.m_dAmount, options.m_strLineTitle,
                                       options.m_strItemText, options.m_strPrefix, options.m_bShipped);
        if (refund == -1) {
            ShowMessage("There was a problem creating the refund");
            return;
        }
        // The new order becomes a refund with this update. If it fails the user is told, and the
        // notes and the refresh below still follow.
        CString sql;
        sql.Format("update TOrder set nOrderType = 1 where nOrderSeq = %ld", refund);
        // Money goes back, not goods: the refund's line names the product, and the stock stays.
        if (!db.Execute(sql, true))
            ShowMessage("There was a problem defining this order as a refund");
        // The refund's own number, which the next refund of the order is checked against.
        CString refundNum;
        db.QueryFirstBound("SELECT sSalesNum FROM TOrder WHERE nOrderSeq = ?",
                           {CRecordset::Cell(static_cast<long long>(refund))}, refundNum);
        // The two orders are linked by notes: the refunded one gets the amount and the refund's
        // number, the refund gets the original's number.
        AppendOrderMemoNote(refunded, RefundedOrderNote(options.m_dAmount, refundNum), db);
        CString note;
        note.Format("This is a refund for order %s", salesNum.GetString());
        AppendOrderMemoNote(refund, note, db);
        // The own list is refreshed first, over the connection already open, and then the change
        // is announced.
        m_orders.RefreshOrderList(false, false, &db);
        m_orders.NotifyOrdersChanged();
    });
}

// ---- Delete ------------------------------------------------------------------------------------

void CWendleOrdersWnd::OnDeleteOrders() {
    RunReported(kCmTitle, [&] {
        CString ids;
        // The command works on the ids collected here, not on the clicked row; with none to work
        // on it ends without asking.
        if (!m_orders.GetSelectedOrderIds(&ids, false, false))
            return;
        const std::vector<long> ticked = COrderListDelete::ParseOrderIds(ids);
        if (ticked.empty())
            return;
        // The button reads "Un&Delete Orders" over a deleted order's row: the command follows it.
        const CListRowData* clicked = GetRowData(static_cast<int>(m_orders.GetControls().nClickedItem));
        // Image 2 marks a deleted order. The clicked row alone settles the direction for the whole
        // set: with a deleted order clicked, the ticked orders are undeleted, and with no row
        // clicked they are deleted.
        const bool undelete = clicked && clicked->m_nImage == 2;
        const char* question = undelete ? "Are you sure you want to undelete the selected orders?"
                                        : "Are you sure you want to delete the selected orders?";
        if (MessageBoxA(GetSafeHwnd(), question, kCmCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        CWaitCursor wait;
        CDBAccess database;
        if (!database.IsOpen())
            return;
        const COrderOtherSettings& other = m_orders.GetOtherSettings();
        COrderStock stock(database, other.bUpdateStockOnPaid);
        // The third argument is the state wanted, so undeleting passes false. Stock is touched
        // only if the settings ask for it; otherwise a null stock object is passed. On failure
        // neither the refresh nor the notice follows.
        if (!COrderListDelete::SetDeleted(database, ticked, !undelete, other.bOtherAutoPurgeOrders,
                                          other.bDeleteOrdersStockUpdate ? &stock : nullptr))
            return;
        m_orders.RefreshOrderList(false, false, &database);
        m_orders.NotifyOrdersChanged();
    });
}

// ---- Colour and ticks of the selected rows -----------------------------------------------------

void CWendleOrdersWnd::OnSetRowColour(UINT command) {
    RunReported(kCmTitle, [&] {
        const std::vector<ColourEntry>& colours = m_orders.GetColours();
        // Unsigned, so a command below the first would wrap to a huge index; the next line rejects
        // it both ways.
        const size_t index = command - ID_ORDERS_ROW_COLOUR_FIRST;
        if (command < ID_ORDERS_ROW_COLOUR_FIRST || index >= colours.size())
            return;
        const long rgb = colours[index].nRGB;
        CString keys;
        // Collects the order numbers as a list such as "12,15" and recolours the records in memory
        // on the way. An order with several selected rows appears more than once, which an SQL IN
        // list tolerates.
        for (int row = m_OrderList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = m_OrderList.GetNextItem(row, LVNI_SELECTED)) {
            CListRowData* data = GetRowData(row);
            if (!data || data->m_nOrderSeq == -1)
                continue;
            CString key;
            key.Format("%ld", data->m_nOrderSeq);
            keys += (keys.IsEmpty() ? "" : ",") + key;
            data->m_nColour = rgb == -1 ? kCmWhite : rgb;
        }
        // The rows are repainted from the changed records, so the colour shows before the database
        // is written.
        m_OrderList.Invalidate();
        if (keys.IsEmpty())
            return;
        CDBAccessUI db;
        CString sql;
        // The colour value itself is stored in nColourSeq, not the index from the menu; "no
        // colour" goes in as -1, not as white.
        sql.Format("UPDATE [TOrder] SET nColourSeq = %ld where [nOrderSeq] in (%s)", rgb, keys.GetString());
        db.Execute(sql, false);
        CString condition;
        condition.Format(" [TOrder].[nOrderSeq] IN (%s)", keys.GetString());
        // The end of the update tells the other programs.
        m_orders.EndOrderUpdate(true, condition, &db, false, false, &db);
    });
}

void CWendleOrdersWnd::OnCheckSelected() {
    SetCheckOnSelected(true);
}

void CWendleOrdersWnd::OnUncheckSelected() {
    SetCheckOnSelected(false);
}

// The buttons and the count line are brought up to date once after the loop, because notifications
// are ignored while the ticks change. The flag has to be cleared before the method ends, or later
// clicks in the list would be ignored.
void CWendleOrdersWnd::SetCheckOnSelected(bool tick) {
    RunReported(kCmTitle, [&] {
        // The program's own ticks: no row becomes the clicked one.
        m_orders.SetIgnoreListNotify(true);
        for (int row = m_OrderList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = m_OrderList.GetNextItem(row, LVNI_SELECTED))
            SetRowTicked(row, tick);
        m_orders.SetIgnoreListNotify(false);
        m_orders.UpdateActionButtons();
        PostCommand(ID_ORDERS_UPDATE_COUNT);
    });
}

// ---- Find and keys -----------------------------------------------------------------------------

void CWendleOrdersWnd::FindOrders() {
    RunReported(kCmTitle, [&] {
        // Brings the typed text into the controls first; the search reads sFindText from there.
        TakeDialogData();
        // Comes before the test for an empty text, so with this setting an empty search still
        // clears the ticks.
        if (m_orders.GetListSettings().bUntickOnSearch)
            m_orders.UntickAllOrders();
        const CString& findText = m_orders.GetControls().sFindText;
        if (findText.IsEmpty())
            return;
        // The search goes on from the focused row, -1 when there is none.
        const int focused = m_OrderList.GetNextItem(-1, LVNI_FOCUSED);
        const OrderListFind::Result found =
            OrderListFind::FindRow(RowRecords(), focused, OrderListFind::SearchText(findText));
        if (found.nRow >= 0) {
            // The found row takes the focus as well as the selection, so that the next search
            // continues behind it instead of finding it again.
            m_OrderList.SetItemState(found.nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            SetRowTicked(found.nRow, true);
            m_OrderList.EnsureVisible(found.nRow, FALSE);
            PostCommand(ID_ORDERS_UPDATE_COUNT);
        }
        if (!found.strInfo.IsEmpty())
            SetInfoText(found.strInfo);
    });
}

void CWendleOrdersWnd::OnCommandKey(int key, bool control, bool keypad, CWnd* focus) {
    // A null focus makes both tests false, so Enter and Ctrl+A then do nothing.
    const bool inFind = focus && focus->GetDlgCtrlID() == IDC_ORDERS_FIND_TEXT;
    const bool inList = focus && focus->GetDlgCtrlID() == IDC_ORDER_LIST;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Find runs at once, while the details are posted and so open after the key event has been
        // dealt with.
        if (inFind)
            FindOrders();
        else if (inList)
            PostCommand(ID_ORDERS_CLICKED_DETAILS);
        break;
    case Qt::Key_Delete:
        // In the find box the key edits the text; it deletes orders only from elsewhere.
        if (!inFind && m_orders.GetOrderList().GetCheckedCount() > 0)
            PostCommand(IDC_ORDERS_DELETE);
        break;
    case Qt::Key_A:
    case Qt::Key_1:
        // Ctrl is required for both keys, and the digit counts only from the numeric keypad: Ctrl
        // with the 1 above the letters does nothing.
        if (!control || (key == Qt::Key_1 && !keypad))
            break;
        if (inFind) {
            if (auto* edit = qobject_cast<QLineEdit*>(focus->GetWidget())) {
                edit->selectAll();
                edit->end(true);
                edit->home(true);
            }
        } else if (inList) {
            m_orders.TickAllOrders();
        }
        break;
    // Searches on from the focused row, wherever the keyboard focus is.
    case Qt::Key_F3:
        if (m_orders.GetListSettings().bUntickOnSearch)
            m_orders.UntickAllOrders();
        FindOrders();
        break;
    case Qt::Key_F4:
        // Starts from -1 each time because every pass deselects the row it found; the loop ends
        // when no selected row is left. The first row is then focused, so the search counts from
        // the top of the list.
        for (int row = m_OrderList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = m_OrderList.GetNextItem(-1, LVNI_SELECTED))
            m_OrderList.SetItemState(row, 0, LVIS_SELECTED);
        if (m_OrderList.GetItemCount() > 0)
            m_OrderList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        FindOrders();
        break;
    case Qt::Key_F6:
        // The list has no caption of its own to carry an access key: F6 reaches it from anywhere.
        m_OrderList.SetFocus();
        break;
    default:
        break;
    }
}

// ---- Printing ----------------------------------------------------------------------------------

void CWendleOrdersWnd::PrintOrderList() {
    RunReported(kCmTitle, [&] {
        if (m_orders.IsSelectionTooLarge())
            return;
        TakeDialogData();
        const CBaseWendleOrders& list = m_orders.GetOrderList();
        bool selectedOnly = false;
        // The question comes up only when something is ticked; otherwise the whole list is
        // printed. Cancel ends the command, and No prints the whole list too.
        if (list.GetCheckedCount() > 0) {
            const int answer = MessageBoxA(GetSafeHwnd(), CListReportPrinter::kSelectedOnlyQuestion,
                                           kCmCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return;
            selectedOnly = answer == IDYES;
        }

        ListPrintFilter filter;
        const QComboBox* fields = CmCombo(*this, IDC_ORDERS_FILTER_FIELD);
        // Entry 0 of the field box stands for no field, so the heading describes a filter from
        // index 1 on.
        filter.bFieldChosen = fields && fields->currentIndex() > 0;
        if (filter.bFieldChosen) {
            const COrderListControls& controls = m_orders.GetControls();
            filter.strField = GetControlText(IDC_ORDERS_FILTER_FIELD);
            filter.strCriterion = GetControlText(IDC_ORDERS_FILTER_CRITERIA);
            // Which value controls are shown depends on the chosen field. A hidden one may still
            // hold a value from an earlier field, so only shown ones reach the heading.
            if (CmControlShown(*this, IDC_ORDERS_DATE_FROM2))
                filter.TimeFrom = CmTime(controls.dtFilterFrom2);
            if (CmControlShown(*this, IDC_ORDERS_DATE_FROM1))
                filter.DateFrom = CmTime(controls.dtFilterFrom1);
            if (CmControlShown(*this, IDC_ORDERS_DATE_TO2))
                filter.TimeTo = CmTime(controls.dtFilterTo2);
            if (CmControlShown(*this, IDC_ORDERS_DATE_TO1))
                filter.DateTo = CmTime(controls.dtFilterTo1);
            if (CmControlShown(*this, IDC_ORDERS_FILTER_VALUE))
                filter.Value = GetControlText(IDC_ORDERS_FILTER_VALUE);
            if (CmControlShown(*this, IDC_ORDERS_VALUE_FROM))
                filter.NumberFrom = GetControlText(IDC_ORDERS_VALUE_FROM);
            if (CmControlShown(*this, IDC_ORDERS_VALUE_TO))
                filter.NumberTo = GetControlText(IDC_ORDERS_VALUE_TO);
        }

        CListReportPrinter printer;
        printer.m_strHeading = CListReportPrinter::Heading(
            selectedOnly, GetControlText(IDC_ORDERS_RECORD_TYPE), m_orders.SiteName(), filter);
        printer.m_bSelectedOnly = selectedOnly;
        printer.m_nTickedCount = list.GetCheckedCount();
        printer.m_strFooter = CListReportPrinter::Footer(CTime::GetCurrentTime());
        // Rows and ticks share the list's row numbers, so the printer can match one against the
        // other.
        printer.m_Rows = RowRecords();
        printer.m_Ticked = list.m_setCheckedRows;
        // One kind and one heading for each column, with 0 and an empty text as fillers, so that
        // both lists stay in step with the column numbers.
        for (int column = 0; column < m_OrderList.GetColumnCount(); ++column) {
            const CViewField* field = ColumnField(column);
            printer.m_ColumnKinds.push_back(field ? CListReportPrinter::ColumnKind(*field) : 0);
            printer.m_Headers.push_back(
                m_OrderList.GetTreeWidget()
                    ? CString(m_OrderList.GetTreeWidget()->headerItem()->text(column).toUtf8().constData())
                    : CString());
        }

        CRegistryKey key;
        const CString keepFolder =
            key.ReadString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, "");
        CRendererSession* session = m_orders.GetRenderer();
        CString problem;
        CWaitCursor wait;
        // Without a renderer session Print is not called and `problem` stays empty, hence the
        // general message.
        if (!session || !printer.Print(*session, CString(), ToSystemPath(keepFolder), problem))
            g_Log.Report(problem.IsEmpty() ? CString("The order list could not be printed") : problem,
                         kCmTitle, MB_OK | MB_ICONEXCLAMATION);
    });
}

// ---- Customers and suppliers -------------------------------------------------------------------

void CWendleOrdersWnd::ShowCustomerList(int typeToShow, const char* kind, const char* filter) {
    RunReported(kCmTitle, [&] {
        // Declared before the customer set that uses its connection, and so destroyed after it.
        CDBAccess db;
        CFNKDAddress customers(&db.GetDatabase());
        customers.m_strFilter = filter;
        // The database access class has said why it could not.
        if (!customers.Open())
            return;
        CSelectCustomerDlg list(typeToShow, kind, &customers, &db, true, nullptr);
        list.DoModal();
    });
}

void CWendleOrdersWnd::OnCustomers() {
    // The -1 goes to the window as the type to show, while the filter text limits the rows read
    // from the database.
    ShowCustomerList(-1, "Customer", "nType < 2");
}

void CWendleOrdersWnd::OnSuppliers() {
    // The window's type number and the nType in the filter are passed separately and differ: 3
    // here for rows whose nType is 2.
    ShowCustomerList(3, "Supplier", "nType = 2");
}

// ---- Export ------------------------------------------------------------------------------------

void CWendleOrdersWnd::OnExportMenu() {
    RunReported(kCmTitle, [&] {
        if (m_orders.IsSelectionTooLarge())
            return;
        // With nothing ticked the user is told so, but the menu still opens, with each item
        // enabled or grey as BuildMenu decided. In a batch start the message is left out.
        const bool anyTicked = m_orders.GetOrderList().GetCheckedCount() > 0;
        if (!anyTicked && !g_bBatchCommand)
            ShowAssistantMessage(OrderListExport::kNothingTicked);
        CMenu menu;
        menu.CreatePopupMenu();
        // View names go through MenuTextOfName, as colour names do in the context menu; the fixed
        // texts are used as they stand.
        for (const OrderListExport::MenuItem& item :
             OrderListExport::BuildMenu(m_orders.GetOrderList(), anyTicked)) {
            if (item.bSeparator)
                menu.AppendMenu(MF_SEPARATOR);
            else
                menu.AppendMenu(MF_STRING | (item.bEnabled ? MF_ENABLED : MF_GRAYED), item.nCommand,
                                OrderListExport::IsQuickExportCommand(item.nCommand)
                                    ? MenuTextOfName(item.strText)
                                    : item.strText);
        }
        const QPoint at = QCursor::pos();
        const UINT chosen =
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), this);
        if (chosen)
            PostCommand(static_cast<int>(chosen));
    });
}

// Returns the path written, which stays empty when the user cancels, the selection is too large or
// just the options were edited.
CString CWendleOrdersWnd::RunExport(bool optionsOnly) {
    CString written;
    RunReported(kCmTitle, [&] {
        if (m_orders.IsSelectionTooLarge())
            return;
        CBaseWendleOrders& list = m_orders.GetOrderList();
        if (optionsOnly) {
            const long view = list.m_nCurrentView;
            if (view < 0 || view >= CBaseWendleOrders::kMaxViews)
                return;
            // The name list can be shorter than the view records, so a view beyond its end opens
            // the dialog with an empty name.
            CExportOptionsDlg options(
                list.m_ViewRecords[view],
                view < list.m_arrViewNames.GetSize() ? list.m_arrViewNames[view] : CString(), this);
            if (options.DoModal() != IDOK)
                return;
            list.m_ViewRecords[view] = options.m_Record;
            // Marks the views as changed, as each edit of a view record in this file does.
            list.m_bViewsChanged = true;
            return;
        }
        const long view = list.m_nCurrentView;
        // A view without an export file asks for one (nothing is asked of a batch, and nothing
        // before there are ticked orders to write); the view keeps it for the next export.
        if (!g_bBatchCommand && !g_bBatchExport && view >= 0 && view < CBaseWendleOrders::kMaxViews &&
            list.m_ViewRecords[view].ExportFile.IsEmpty() && !list.m_setCheckedRows.empty()) {
            CFileDialog dialog(FALSE, "csv", "orders.csv", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                               "CSV Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
                               this);
            if (dialog.DoModal() != IDOK || dialog.GetPathName().IsEmpty())
                return;
            list.m_ViewRecords[view].ExportFile = dialog.GetPathName();
            list.m_bViewsChanged = true;
        }
        CString problem;
        // A problem is reported on its own, and the path is returned as ExportOrders gave it.
        written = OrderListExport::ExportOrders(list, view, RowRecords(), problem);
        if (problem.IsEmpty())
            return;
        // A batch export asks nothing: the reason goes to the program log.
        if (g_bBatchCommand || g_bBatchExport)
            g_Log.WriteFileLine(problem, true);
        else
            ShowMessage(problem);
    });
    return written;
}

void CWendleOrdersWnd::ExportWithCurrentView() {
    // Replaces the last path even when nothing was written, so an empty member means that this
    // export made no file. OnQuickExport relies on that for its closing message.
    m_sLastExportFile = RunExport(false);
}

void CWendleOrdersWnd::ChangeExportOptions() {
    // The result is dropped, because an options-only run writes no file.
    RunExport(true);
}

void CWendleOrdersWnd::OnExportSettings() {
    RunReported(kCmTitle, [&] {
        // Without the feature there would be one choice left, so its window opens at once.
        if (!(m_orders.GetFeatures().nFeaturesAvailable & kCmExportSettingsMenuFeature)) {
            ChangeExportOptions();
            return;
        }
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_ORDERS_SETUP_FIELDS, "&Customize");
        menu.AppendMenu(MF_STRING, ID_ORDERS_CHANGE_EXPORT_OPTIONS, "Change &Export Options");
        const QPoint at = QCursor::pos();
        const UINT chosen =
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), this);
        if (chosen)
            PostCommand(static_cast<int>(chosen));
    });
}

void CWendleOrdersWnd::AddViewToQuickExport() {
    CBaseWendleOrders& list = m_orders.GetOrderList();
    // The current view is used as an index into the records, so one out of range is ignored.
    if (list.m_nCurrentView < 0 || list.m_nCurrentView >= CBaseWendleOrders::kMaxViews)
        return;
    list.m_ViewRecords[list.m_nCurrentView].Exportable = true;
    list.m_bViewsChanged = true;
}

// Exports the ticked orders with another view and comes back: remember the orders, switch, tick,
// export, switch back, tick again. The ticks are carried as order numbers because the row numbers
// change with each fill.
void CWendleOrdersWnd::OnQuickExport(UINT command) {
    if (m_orders.GetOrderList().GetCheckedCount() == 0) {
        ShowAssistantMessage(OrderListExport::kSelectFirst);
        return;
    }
    m_bQuickExportBusy = true;
    // Cleared first, so the message at the end cannot name the file of an earlier export.
    m_sLastExportFile.Empty();
    RunReported(kCmTitle, [&] {
        CWaitCursor wait;
        CBaseWendleOrders& list = m_orders.GetOrderList();
        // Both batch flags are raised for the duration, so RunExport opens no file dialog and
        // writes a problem to the log instead of showing it. The earlier values are kept, because
        // the program may really be in a batch run.
        const bool batchCommand = g_bBatchCommand;
        const bool batchExport = g_bBatchExport;
        g_bBatchCommand = true;
        g_bBatchExport = true;
        const long current = list.m_nCurrentView;
        const long target = OrderListExport::QuickExportView(list, command);
        // The ticked orders go with the switch to the other view, where each of their rows is ticked.
        std::set<long> ticked;
        CString tickedIds;
        // insert().second is false for an order already seen, so each order is listed once: ticked
        // rows 3 and 4 of order 120 and row 7 of order 125 give "120,125".
        for (int row : list.m_setCheckedRows) {
            const CListRowData* data = GetRowData(row);
            if (data && data->m_nOrderSeq != -1 && ticked.insert(data->m_nOrderSeq).second) {
                CString id;
                id.Format("%ld", data->m_nOrderSeq);
                tickedIds += (tickedIds.IsEmpty() ? "" : ",") + id;
            }
        }
        m_orders.SetOrderIdsToProcess(tickedIds);
        // A negative target means the command has no view behind it; then no view is switched and
        // nothing is exported.
        if (target >= 0 && current >= 0 && current < CBaseWendleOrders::kMaxViews) {
            const bool onlySelectedLines = m_orders.GetDocumentOptions().bDisplayOnlyIncludeSelectedLines;
            const bool currentStore = list.m_ViewRecords[current].ViewStoreFilter;
            const bool targetStore = list.m_ViewRecords[target].ViewStoreFilter;
            // When the wanted view is already the current one, the list stays as it is and is
            // exported directly.
            const bool switched = target != current;
            if (switched) {
                // Both records are altered just for the two switches. The values saved above go
                // back once the list is on the user's view again.
                list.m_ViewRecords[current].ViewStoreFilter = true;
                list.m_ViewRecords[target].ViewStoreFilter = false;
                // Turned off while the other view is filled and exported; the user's choice is
                // restored after the switch back.
                SetOnlySelectedLines(false);
                SwitchView(target);
                TickOrders(ticked);
            }
            // SwitchView made the target the current view, so the ordinary export now writes that
            // view's columns and file.
            ExportWithCurrentView();
            if (switched) {
                SwitchView(current);
                TickOrders(ticked);
                // The fills the view changes posted come after this command; the ticks follow them.
                m_QuickExportTicks = ticked;
                PostCommand(ID_ORDERS_QUICK_EXPORT_TICKS);
                list.m_ViewRecords[current].ViewStoreFilter = currentStore;
                list.m_ViewRecords[target].ViewStoreFilter = targetStore;
            }
            SetOnlySelectedLines(onlySelectedLines);
        }
        // Cleared again, so that later work is not confined to the orders of this export.
        m_orders.SetOrderIdsToProcess(CString());
        g_bBatchCommand = batchCommand;
        g_bBatchExport = batchExport;
    });
    m_bQuickExportBusy = false;
    if (!m_sLastExportFile.IsEmpty()) {
        CString text;
        // The count is that of ticked rows, so an order listed on several rows counts more than
        // once.
        text.Format(OrderListExport::kExportedTo, m_orders.GetOrderList().GetCheckedCount(),
                    m_sLastExportFile.GetString());
        ShowMessage(text);
    }
}
