// The order-list window's menu bar: every command of the window, the toolbar's among them, and those
// only the menu sends (the document runs, the sites and login windows, the e-mail templates, view
// files, the picking list and the reports, the stock settings of every product, the quick setup
// wizard, the command-line help). An item posts its command as a
// toolbar button does, so both reach the same handler.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/CommandLineHelpDlg.h"
#include "Common/Ui/EnterpriseLoginDlg.h"
#include "Common/Ui/PlacedPropertySheet.h"
#include "Common/Ui/SitesDlg.h"
#include "Main/Ui/catalog/UpdateProductsDlg.h"
#include "Main/Ui/mail/EmailTemplatesPage.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/FieldSelectionDlg.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/documents/StockReports.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/OrderListExport.h"
#include "Main/orders/OrderMove.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Win/MessageBox.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// Given to RunReported as its title by the commands in this file that run under it.
constexpr char kMenuErrorTitle[] = "Fennick Order Processing Error";
// The export items follow the export button's feature.
constexpr long kMenuExportFeature = 0x40000;
// The "&" is part of the text: the template is built with this constant and UpdateMenuItems
// compares QMenu::title(), which keeps the mark, with the same one. A separate literal in either
// place could stop matching, and the Export menu would then no longer follow its feature bit.
constexpr char kMenuExportTitle[] = "E&xport";
// Used twice like the title above: once in the template and once in UpdateMenuItems, which finds
// the submenu to refill by this text.
constexpr char kMenuQuickExportTitle[] = "&Quick Export";
// Caption of the box that Admits shows when a command is refused for want of a site.
constexpr char kMenuCaption[] = "Fennick Order Processing";

// The commands that act without a site reached: choosing or making one, signing in to the SQL
// Server that holds one, a settings file's restore (it writes the settings, and the window opens
// again on the site they name), help, the close, and the list's own ticks, count and checkboxes,
// which read nothing. Every other command needs the site.
constexpr int kCommandsWithoutSite[] = {ID_ORDERS_SITES,
                                        ID_ORDERS_SQL_LOGIN,
                                        ID_ORDERS_RESTORE_SETTINGS,
                                        ID_ORDERS_COMMAND_LINE_HELP,
                                        ID_ORDERS_EXIT,
                                        IDOK,
                                        IDCANCEL,
                                        ID_ORDERS_UPDATE_COUNT,
                                        ID_ORDERS_CHECK_SELECTED,
                                        ID_ORDERS_UNCHECK_SELECTED,
                                        IDC_ORDERS_TICK_ALL,
                                        IDC_ORDERS_USE_PAID_DATE,
                                        IDC_ORDERS_USE_SHIP_DATE,
                                        IDC_ORDERS_ADVANCED_FILTERING};

} // namespace

// Puts the window's menu under IDR_ORDERS_MAIN_MENU, where CreateMainMenu's LoadMenu looks for it.
// The window can be opened more than once in a run, for instance after a change of site, so the
// once flag is static and later calls do nothing.
void CWendleOrdersWnd::RegisterMainMenu() {
    static std::once_flag once;
    std::call_once(once, [] {
        // An entry is a command, a text and its children. Command 0 with a null text is a
        // separator; command 0 with a text and children is a popup. MnFillMenu relies on this, so
        // a real command can't be numbered 0.
        RegisterMenuTemplate(IDR_ORDERS_MAIN_MENU,
                             {{0,
                               "&File",
                               {{ID_ORDERS_SITES, "&Sites...", {}},
                                {ID_ORDERS_SQL_LOGIN, "SQL Server &Login...", {}},
                                {0, nullptr, {}},
                                {ID_ORDERS_IMPORT_ORDERS, "&Import Orders...", {}},
                                {ID_ORDERS_ADD_ORDER, "&Add Order...", {}},
                                {0, nullptr, {}},
                                {ID_ORDERS_PRINT_LIST, "&Print Order View...", {}},
                                {0, nullptr, {}},
                                {ID_ORDERS_BACKUP_DATABASE, "&Back up Database...", {}},
                                {ID_ORDERS_COMPACT_DATABASE, "&Compact and Repair Database...", {}},
                                {ID_ORDERS_RESTORE_DATABASE, "&Restore Database...", {}},
                                {0, nullptr, {}},
                                {ID_ORDERS_SAVE_SETTINGS, "Sa&ve Settings...", {}},
                                {ID_ORDERS_RESTORE_SETTINGS, "Restore Se&ttings...", {}},
                                {0, nullptr, {}},
                                {ID_ORDERS_EXIT, "E&xit", {}}}},
                              {0,
                               "&Orders",
                               {{ID_ORDERS_MENU_PRINT_INVOICES, "Print &Invoices", {}},
                                {ID_ORDERS_MENU_PRINT_PACKING_LISTS, "Print &Packing Lists", {}},
                                {ID_ORDERS_PREVIEW_INVOICES, "Pre&view Invoices", {}},
                                {ID_ORDERS_PREVIEW_PACKING_LISTS, "Preview Packing &Lists", {}},
                                {ID_ORDERS_PRINT_PURCHASE_ORDERS, "Print P&urchase Orders", {}},
                                {ID_ORDERS_PREVIEW_PURCHASE_ORDERS, "Preview Purchase &Orders", {}},
                                {0, nullptr, {}},
                                {IDC_ORDERS_MOVE, "Move Orders &to Another Site...", {}},
                                {ID_ORDERS_AUTO_MOVE, "&Automatic Move of Old Orders...", {}},
                                {0, nullptr, {}},
                                {IDC_ORDERS_HIGHLIGHT_COLOURS, "&Highlight Colours...", {}},
                                {ID_ORDERS_CUSTOMERS, "&Customers...", {}},
                                {ID_ORDERS_SUPPLIERS, "&Suppliers...", {}},
                                {ID_ORDERS_PRODUCT_MANAGER, "Product &Manager...", {}},
                                {ID_ORDERS_STOCK_SETTINGS, "Stock Settings for All Pro&ducts...", {}}}},
                              {0,
                               "&View",
                               {{ID_ORDERS_SETUP_FIELDS, "&Customize Current View...", {}},
                                {ID_ORDERS_IMPORT_VIEW, "&Import View...", {}},
                                {ID_ORDERS_EXPORT_VIEW, "&Export View...", {}},
                                {0, nullptr, {}},
                                {ID_ORDERS_REFILL_LIST, "&Refresh", {}}}},
                              {0,
                               kMenuExportTitle,
                               {{ID_ORDERS_EXPORT_CURRENT_VIEW, "Export Orders with &Current View", {}},
                                {ID_ORDERS_CHANGE_EXPORT_OPTIONS, "Change Export &Options...", {}},
                                {ID_ORDERS_ADD_QUICK_EXPORT, "&Add Current View to Quick Export List", {}},
                                // Its items are the quick-export views, listed as it opens.
                                {0, kMenuQuickExportTitle, {{0, nullptr, {}}}}}},
                              {0,
                               "&Reports",
                               {{ID_ORDERS_PICKING_LIST_PRINT, "Print Pic&king List", {}},
                                {ID_ORDERS_PICKING_LIST_PREVIEW, "Preview Picking &List", {}},
                                {ID_ORDERS_SALES_REPORT_PRINT, "Print S&ales Report", {}},
                                {ID_ORDERS_SALES_REPORT_PREVIEW, "Preview Sal&es Report", {}},
                                {ID_ORDERS_PROFIT_REPORT_PRINT, "Print &Profit Report", {}},
                                {ID_ORDERS_PROFIT_REPORT_PREVIEW, "Preview Pro&fit Report", {}},
                                {0, nullptr, {}},
                                {ID_STOCK_REPORT_PRINT, "Print &Stock Report", {}},
                                {ID_STOCK_REPORT_PREVIEW, "Preview S&tock Report", {}},
                                {ID_OUT_OF_STOCK_REPORT_PRINT, "Print &Out of Stock Report", {}},
                                {ID_OUT_OF_STOCK_REPORT_PREVIEW, "Preview O&ut of Stock Report", {}},
                                {ID_REORDER_REPORT_PRINT, "Print &Reorder Report", {}},
                                {ID_REORDER_REPORT_PREVIEW, "Preview Reor&der Report", {}},
                                {ID_STOCK_VALUATION_REPORT_PRINT, "Print Stock &Valuation Report", {}},
                                {ID_STOCK_VALUATION_REPORT_PREVIEW, "Preview Stock Valuat&ion Report", {}}}},
                              {0,
                               "&Tools",
                               {{ID_ORDERS_OPTIONS, "&Options...", {}},
                                {ID_ORDERS_EMAIL_TEMPLATES, "&E-mail Templates...", {}},
                                {ID_ORDERS_GENERATE_SUPPLIERS, "&Generate Suppliers...", {}},
                                {ID_ORDERS_QUICK_SETUP, "Quick Setup &Wizard...", {}},
                                {0, nullptr, {}},
                                {ID_ORDERS_SYS_FEATURES, "Setup Available &Features...", {}},
                                {ID_ORDERS_SYS_MESSAGES, "&Manage Assistant Messages...", {}}}},
                              {0, "&Help", {{ID_ORDERS_COMMAND_LINE_HELP, "&Command Line...", {}}}}});
    });
}

namespace {

// The menu's items as Qt actions, each posting its command to the window.
void MnFillMenu(QMenu& into, const CMenu& from, CWendleOrdersWnd& window) {
    // Walks the template menu by position, as separators and popups have no command to be found
    // by, and calls itself for a popup. Nested menus therefore need no code of their own.
    for (int position = 0; position < from.GetMenuItemCount(); ++position) {
        CString text;
        from.GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
        // The popup test comes before the test for command 0, because the template gives popups 0
        // as well as separators. The other way round, Quick Export could end up as a mere line in
        // the menu.
        if (CMenu* popup = from.GetSubMenu(position)) {
            QMenu* sub = into.addMenu(QString::fromUtf8(text.GetString()));
            MnFillMenu(*sub, *popup, window);
            continue;
        }
        const UINT command = from.GetMenuItemID(position);
        if (command == 0) {
            into.addSeparator();
            continue;
        }
        QAction* action = into.addAction(QString::fromUtf8(text.GetString()));
        // UpdateMenuItems reads the command back from here to decide whether the item is enabled.
        // An item added without it would read as command 0.
        action->setData(static_cast<int>(command));
        // The command is captured by value and the window by reference, and nothing of the
        // template menu is kept, so that menu may go once the actions are made. With the Qt menu
        // as context, the connection ends when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, &into,
                         [&window, command] { window.PostCommand(static_cast<int>(command)); });
    }
}

} // namespace

// Ties command numbers to handlers. The menu actions know only the number they post, so a new item
// needs its line in the template and a handler bound to the same number.
void CWendleOrdersWnd::BindMenu() {
    On(BN_CLICKED, ID_ORDERS_MENU_PRINT_INVOICES, [this] { m_orders.PrintInvoices(); });
    On(BN_CLICKED, ID_ORDERS_MENU_PRINT_PACKING_LISTS, [this] { m_orders.PrintPackingLists(); });
    // The preview items for invoices, packing lists and purchase orders go to the Mode2 calls,
    // while their print items go to the plain ones.
    On(BN_CLICKED, ID_ORDERS_PREVIEW_INVOICES, [this] { m_orders.PrintInvoicesMode2(); });
    On(BN_CLICKED, ID_ORDERS_PREVIEW_PACKING_LISTS, [this] { m_orders.PrintPackingListsMode2(); });
    On(BN_CLICKED, ID_ORDERS_PRINT_PURCHASE_ORDERS, [this] { m_orders.PrintPurchaseOrders(); });
    On(BN_CLICKED, ID_ORDERS_PREVIEW_PURCHASE_ORDERS, [this] { m_orders.PrintPurchaseOrdersMode2(); });
    // From here print and preview share one method and differ by its flag: false for the print
    // item, true for the preview item.
    On(BN_CLICKED, ID_ORDERS_PICKING_LIST_PRINT, [this] { m_orders.PrintPickingList(false); });
    On(BN_CLICKED, ID_ORDERS_PICKING_LIST_PREVIEW, [this] { m_orders.PrintPickingList(true); });
    On(BN_CLICKED, ID_ORDERS_SALES_REPORT_PRINT, [this] { m_orders.PrintSalesReport(false); });
    On(BN_CLICKED, ID_ORDERS_SALES_REPORT_PREVIEW, [this] { m_orders.PrintSalesReport(true); });
    On(BN_CLICKED, ID_ORDERS_PROFIT_REPORT_PRINT, [this] { m_orders.PrintProfitReport(false); });
    On(BN_CLICKED, ID_ORDERS_PROFIT_REPORT_PREVIEW, [this] { m_orders.PrintProfitReport(true); });
    On(BN_CLICKED, ID_ORDERS_SITES, [this] { OnSites(); });
    On(BN_CLICKED, IDC_ORDERS_MOVE, [this] { OnMoveOrders(); });
    On(BN_CLICKED, ID_ORDERS_AUTO_MOVE, [this] { OnAutoMoveOrders(); });
    On(BN_CLICKED, ID_ORDERS_SQL_LOGIN, [this] { OnSqlServerLogin(); });
    On(BN_CLICKED, ID_ORDERS_COMPACT_DATABASE, [this] { OnCompactDatabase(); });
    On(BN_CLICKED, ID_ORDERS_RESTORE_DATABASE, [this] { OnRestoreDatabase(); });
    On(BN_CLICKED, ID_ORDERS_EMAIL_TEMPLATES, [this] { OnEmailTemplates(); });
    On(BN_CLICKED, ID_ORDERS_IMPORT_VIEW, [this] { OnViewFile(true); });
    On(BN_CLICKED, ID_ORDERS_EXPORT_VIEW, [this] { OnViewFile(false); });
    On(BN_CLICKED, ID_ORDERS_SAVE_SETTINGS, [this] { OnSaveSettings(); });
    On(BN_CLICKED, ID_ORDERS_RESTORE_SETTINGS, [this] { OnRestoreSettings(); });
    On(BN_CLICKED, ID_ORDERS_GENERATE_SUPPLIERS, [this] { OnGenerateSuppliers(); });
    On(BN_CLICKED, ID_ORDERS_STOCK_SETTINGS, [this] { OnStockSettings(); });
    On(BN_CLICKED, ID_ORDERS_QUICK_SETUP, [this] { RunQuickSetupWizard(); });
    On(BN_CLICKED, ID_ORDERS_COMMAND_LINE_HELP, [this] {
        RunReported(kMenuErrorTitle, [&] {
            CCommandLineHelpDlg help(this);
            help.DoModal();
        });
    });
    // The backup command without the close.
    On(BN_CLICKED, ID_ORDERS_BACKUP_DATABASE, [this] { m_orders.OnBackupDatabase(); });
    // The caption's close: the settings are saved first.
    On(BN_CLICKED, ID_ORDERS_EXIT, [this] {
        // close() sends the widget a close event, so this takes the same way out as the caption's
        // button instead of ending the dialog directly. Without a widget there is nothing to
        // close.
        if (QWidget* widget = GetWidget())
            widget->close();
    });
    // Binds the stock report commands as one range, so their numbers must run on without a gap
    // from the first to the last named here. Any other command numbered between them would be
    // bound to the stock reports too. The handler captures the number by value, since the loop
    // variable moves on.
    for (UINT command = ID_STOCK_REPORT_PRINT; command <= ID_STOCK_VALUATION_REPORT_PREVIEW; ++command)
        On(BN_CLICKED, static_cast<int>(command), [this, command] {
            // One function serves the whole range and is told by the command number which report
            // is wanted and whether to print or preview it.
            RunReported(kMenuErrorTitle, [&] { RunStockReportCommand(m_orders, command); });
        });
}

// Builds the Qt menu bar from the registered template and makes room for it in the dialog. It does
// nothing once the bar exists: a second pass would push the controls down and enlarge the window
// again.
void CWendleOrdersWnd::CreateMainMenu() {
    QWidget* dialog = GetWidget();
    if (!dialog || m_pMenuBar)
        return;
    // Must come before LoadMenu, which finds the template by its number.
    RegisterMainMenu();
    CMenu menu;
    if (!menu.LoadMenu(IDR_ORDERS_MAIN_MENU))
        return;
    // The dialog is the bar's parent, so Qt deletes the bar with it; the top menus added below
    // belong to the bar in turn.
    m_pMenuBar = new QMenuBar(dialog);
    m_pMenuBar->setObjectName(QString::number(IDR_ORDERS_MAIN_MENU));
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        CString text;
        menu.GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
        QMenu* top = m_pMenuBar->addMenu(QString::fromUtf8(text.GetString()));
        if (CMenu* popup = menu.GetSubMenu(position))
            MnFillMenu(*top, *popup, *this);
        // Item states are worked out each time a top menu is about to open, so they show the site,
        // features and ticks of that moment. Submenus are not connected themselves: Quick Export
        // is refilled when Export opens.
        QObject::connect(top, &QMenu::aboutToShow, m_pMenuBar, [this, top] { UpdateMenuItems(*top); });
    }
    // The template's controls move down under the bar and the window grows by its height.
    const int height = m_pMenuBar->sizeHint().height();
    // The children include objects that are not widgets, for which the cast gives null. Child
    // windows are skipped because their position is not relative to the dialog, and the bar
    // because it belongs at the top. With a bar 22 pixels high, a control at y 10 moves to y 32.
    for (QObject* child : dialog->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && control != m_pMenuBar && !control->isWindow())
            control->move(control->x(), control->y() + height);
    }
    // Grows by the same height the controls were moved, so the lowest ones keep their distance
    // from the bottom edge: with a bar of 22, a height of 400 becomes 422.
    dialog->resize(dialog->width(), dialog->height() + height);
    m_pMenuBar->setGeometry(0, 0, dialog->width(), height);
    // A child widget added to a dialog already on screen stays hidden until it is shown.
    m_pMenuBar->show();
}

// True for any command not in kCommandsWithoutSite, so a new command counts as needing the site
// until it is added there. Admits and UpdateMenuItems both ask here, which keeps the greyed items
// and the refused commands in step.
bool CWendleOrdersWnd::NeedsSite(int command) {
    return std::find(std::begin(kCommandsWithoutSite), std::end(kCommandsWithoutSite), command) ==
           std::end(kCommandsWithoutSite);
}

// Decides whether a notification may go on to its handler. Only a BN_CLICKED for a command that
// needs the site is refused, and only while no site is reached and the text saying so is set. List
// notifications have other codes and pass, as does ID_ORDERS_EXIT; ID_ORDERS_OPTIONS would bring
// up the message and give false.
bool CWendleOrdersWnd::Admits(const CNotify& notify) {
    // The words are there only once the start has said it reached no site.
    if (m_bSiteAccessible || m_strNoSiteText.IsEmpty() || notify.code != BN_CLICKED || !NeedsSite(notify.id))
        return true;
    MessageBoxA(GetSafeHwnd(), m_strNoSiteText, kMenuCaption, MB_OK);
    return false;
}

// Sets the enabled state of one top menu's items just before it opens, and rebuilds the Quick
// Export submenu on the way. An unreached site outweighs the features: they are looked at only for
// items the site test has let through.
void CWendleOrdersWnd::UpdateMenuItems(QMenu& menu) {
    const long features = m_orders.GetFeatures().nFeaturesAvailable;
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            if (sub->title() == kMenuQuickExportTitle) {
                // Removes the template's placeholder separator the first time and the previous
                // views later on; without this the views would be listed again at each opening.
                sub->clear();
                // Whether any order is ticked is passed to BuildMenu, which returns each item with
                // its enabled state.
                const bool anyTicked = m_orders.GetOrderList().GetCheckedCount() > 0;
                for (const OrderListExport::MenuItem& item :
                     OrderListExport::BuildMenu(m_orders.GetOrderList(), anyTicked)) {
                    // Keeps only items whose command lies from kQuickExportFirst to
                    // kQuickExportLast, both ends included. Separators and other commands in the
                    // built list have no place in this submenu.
                    if (item.bSeparator || item.nCommand < OrderListExport::kQuickExportFirst ||
                        item.nCommand > OrderListExport::kQuickExportLast)
                        continue;
                    // Qt reads "&" in an action's text as a shortcut mark, so a view's name goes
                    // through MenuTextOfName before it is used as menu text.
                    QAction* view =
                        sub->addAction(QString::fromUtf8(MenuTextOfName(item.strText).GetString()));
                    view->setEnabled(item.bEnabled);
                    const int command = static_cast<int>(item.nCommand);
                    view->setData(command);
                    // The command is copied into the handler because the item it came from lasts
                    // only as long as the list being looped over.
                    QObject::connect(view, &QAction::triggered, sub,
                                     [this, command] { PostCommand(command); });
                }
                // When no view was kept, a greyed line says so in place of an empty submenu.
                if (sub->isEmpty())
                    sub->addAction("(no quick export views)")->setEnabled(false);
            }
            // The quick-export views are exports of the site's orders.
            action->setEnabled(m_bSiteAccessible &&
                               (menu.title() != kMenuExportTitle || (features & kMenuExportFeature) != 0));
            // A submenu's entry carries no command, so the command tests below don't apply to it.
            continue;
        }
        // Reads what MnFillMenu stored. A separator has no data and gives 0.
        const int command = action->data().toInt();
        // The toolbar's feature bit for this command, or 0 if it has none. Items of the Export
        // menu go by kMenuExportFeature instead: with features 0x50000, masking by 0x40000 leaves
        // 0x40000 and they are enabled; with 0x10000 it leaves 0 and they are greyed.
        const long feature = ToolBarFeature(command);
        if (!m_bSiteAccessible && NeedsSite(command))
            action->setEnabled(false);
        else if (menu.title() == kMenuExportTitle)
            action->setEnabled((features & kMenuExportFeature) != 0);
        else if (feature != 0)
            action->setEnabled((features & feature) != 0);
    }
}

// Lets the user choose, make, rename or delete sites, then moves to the chosen one by closing this
// window with a result of its own. The steps depend on their order: renames are followed first,
// then the settings are read again, the old site is closed, and the new choice is saved last.
void CWendleOrdersWnd::OnSites() {
    RunReported(kMenuErrorTitle, [&] {
        // A copy, not a reference: it must still hold the site's old name after FollowSiteRenames,
        // for the comparison that finds a rename.
        const CurrentSiteSettings current = m_orders.GetSiteSettings();
        CSitesDlg sites(this);
        sites.m_nWhere = current.bUseLocalSites ? kLocalSites : kOtherInstallation;
        sites.m_strLocalSite = current.strLastSite;
        sites.m_strRemoteSite = current.strLastRemoteSite;
        sites.m_strLocation = m_orders.GetRemotePath();
        // Only a local site can be deleted; the one open here never.
        sites.m_deletion.openSite = current.bUseLocalSites || IsThisInstallation(m_orders.GetRemotePath())
                                        ? current.SiteName()
                                        : CString();
        sites.m_deletion.backupFolder = m_orders.GetBackupSettings().sDBBPath;
        sites.m_deletion.otherUses = &COrderMove::UnfinishedMovesNaming;
        // The answer is kept and not acted on yet, because a rename made in the window counts even
        // when the user then cancels.
        const bool chose = sites.DoModal() == IDOK;
        // The sites renamed in the window: their settings went with the new names, and the window
        // follows at once, whatever was chosen, so that nothing is written under an old name.
        FollowSiteRenames(sites.GetRenames());
        // Read again because the open site may just have been given a new name.
        const CurrentSiteSettings open = m_orders.GetSiteSettings();
        const bool renamed = open.SiteName() != current.SiteName();
        if (!chose && !renamed)
            return;
        // Starts from the settings as they are after any rename, and only the chosen side's name
        // is replaced below. Choosing a site of another installation thus keeps the name of the
        // last local site, and the other way round.
        CurrentSiteSettings chosen = open;
        if (chose) {
            chosen.bUseLocalSites = sites.m_nWhere == kLocalSites;
            (chosen.bUseLocalSites ? chosen.strLastSite : chosen.strLastRemoteSite) =
                chosen.bUseLocalSites ? sites.m_strLocalSite : sites.m_strRemoteSite;
        }
        // The location matters only for a site of another installation; for a local one it counts
        // as unchanged.
        const bool sameLocation = chosen.bUseLocalSites || sites.m_strLocation == m_orders.GetRemotePath();
        // Nothing to do without a site name, or when the same site in the same place was chosen
        // and not renamed. If open site A was renamed to B and the window cancelled, chosen holds
        // B and renamed is true, so the window still goes on to close and open again under B.
        if (chosen.SiteName().IsEmpty() || (!renamed && chosen.SiteName() == current.SiteName() &&
                                            chosen.bUseLocalSites == current.bUseLocalSites && sameLocation))
            return;
        // The settings are saved under the site left; the host opens the window again on the new
        // one, whose settings, views and database are then loaded afresh.
        if (!m_orders.OnClose())
            return;
        // For a local site the remote path already held is passed back, so the last other
        // installation is not lost.
        m_orders.SaveSiteChoice(chosen,
                                chosen.bUseLocalSites ? m_orders.GetRemotePath() : sites.m_strLocation);
        // Comes last, once the choice is saved: the distinct result tells the host that the window
        // closed for a change of site, not to exit.
        EndDialog(kSiteChangedResult);
    });
}

void CWendleOrdersWnd::OnSqlServerLogin() {
    RunReported(kMenuErrorTitle, [&] {
        CEnterpriseLoginDlg login(this);
        login.DoModal();
    });
}

// Opens the templates page in a property sheet of its own, starting at the template now chosen in
// the window.
void CWendleOrdersWnd::OnEmailTemplates() {
    RunReported(kMenuErrorTitle, [&] {
        // Brings the window's controls into its data first, since the chosen template is read from
        // that data below.
        TakeDialogData();
        // Its OK writes the templates; the window's list then shows them as they are now.
        CEmailCustomersPage templates;
        // The site and the current template are filled in before the page is made from this
        // object.
        templates.m_nCurrentTemplate = static_cast<int>(m_orders.GetDocumentChoice().nEmailTemplate);
        templates.m_sSiteName = m_orders.SiteName();
        CEmailTemplatesPage page(templates);
        page.m_sDataFolder = GetDataFolder(&m_orders, true);
        CPlacedPropertySheet sheet("E-mail Templates sheet", "E-mail Templates", this);
        // Takes away the Apply button and leaves the sheet's other flags as they are, so changes
        // are accepted by OK.
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        // The sheet is given the page's address, so the page has to outlive it. Locals are
        // destroyed in reverse order, so declaring the page first ensures that.
        sheet.AddPage(&page);
        // After a cancel the window's list is left as it was.
        if (sheet.DoModal() == IDOK)
            FillEmailTemplateList(-1, m_cbEmailTemplate, true);
    });
}

void CWendleOrdersWnd::OnStockSettings() {
    RunReported(kMenuErrorTitle, [&] {
        // No product list: the window and its update cover every product of the site.
        CUpdateProductsDlg settings("", this);
        settings.DoModal();
    });
}

void CWendleOrdersWnd::OnViewFile(bool import) {
    // The views window does the import and export; it opens with the file chooser over it.
    OnSetupFields(import ? IDC_FIELDS_IMPORT : IDC_FIELDS_EXPORT);
}
