// The order-list window's life as a window: what its start does after the list is set up (the
// site check, the toolbar, the start filters, the database brought up to date and the list
// filled, the order-edit lock, the tips, the batch start), the caption's close, the system
// commands, and the order details sheet, the add-order wizard and the product manager it opens.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Files/LockFile.h"
#include "Common/Helpers/ScopedValue.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/CompactRepair.h"
#include "Common/Sites/Sites.h"
#include "Common/Transfers/HelpFileCheck.h"
#include "Common/Ui/LogListBox.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/ProgressWindow.h"
#include "Common/Ui/RepairDlg.h"
#include "Main/Ui/catalog/OutOfStockProducts.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/mail/Wizard97Sheet.h"
#include "Main/Ui/orderlist/FeaturesDlg.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/AddOrderWizard.h"
#include "Main/Ui/orders/DetailsCustomPage.h"
#include "Main/Ui/orders/DetailsCustomerPage.h"
#include "Main/Ui/orders/DetailsMemoPage.h"
#include "Main/Ui/orders/DetailsOrders.h"
#include "Main/Ui/orders/DetailsShippingPage.h"
#include "Main/Ui/orders/HighlightColoursDlg.h"
#include "Main/Ui/orders/OrderDetailsPages.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/OrderLinesEditor.h"
#include "Main/orders/OrderListBatchStart.h"
#include "Main/orders/OrderListCriteria.h"
#include "Main/orders/OrderListExport.h"
#include "Main/orders/OrderListSort.h"
#include "Main/orders/OrderListStart.h"
#include "Main/orders/OrderListState.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/WindowHandles.h"
#include "Platform/Win/MessageBox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontInfo>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

constexpr char kLifecycleTitle[] = "Fennick Order Processing Error";
constexpr char kLifecycleCaption[] = "Fennick Order Processing";
constexpr int kStartLockRetries = 10;
constexpr int kRunLogLimit = 5000;
// The list's timer: its refresh and notice cycle.
constexpr unsigned kStartTimerId = 1;
constexpr unsigned kStartTimerPeriod = 2000;
// The new-order and changed-order indicators' tips.
constexpr char kNewOrdersTip[] =
    "New orders have arrived since the list was last refreshed: View > Refresh lists them";
constexpr char kChangedOrdersTip[] =
    "Other programs or PCs have changed orders since the list was last refreshed: View > Refresh "
    "shows the changes";
// The start with no site in the program folder: what is missing and how to make it, once.
constexpr char kNoSiteYet[] =
    "There is no site yet in %s. A site holds the orders of one shop.\n\n"
    "To make one, choose File > Sites..., press New..., type the site's name and press OK, then OK "
    "in the Sites window to open it.";
constexpr char kNoSiteCaption[] = "no site yet";
// The start's progress bar runs to the end of the field catalogue's reading.
constexpr int kStartProgressEnd = 523;

struct ToolBarButton {
    int command;
    QStyle::StandardPixmap icon;
    const char* tip;
    // The feature bit that enables it; 0 for always.
    long feature;
};

// Command 0 is a separator; 32783 (export menu) and 32862 (customers) are the window's other
// commands. The bar's two positions without a command (32879 and 1021) are left out: a button there
// would do nothing.
const ToolBarButton kToolBarButtons[] = {
    {ID_ORDERS_ADD_ORDER, QStyle::SP_FileIcon, "Add an order", 0},
    {0, QStyle::SP_CustomBase, nullptr, 0},
    {ID_ORDERS_IMPORT_ORDERS, QStyle::SP_DialogOpenButton, "Import orders", 0},
    {32783, QStyle::SP_DialogSaveButton, "Export orders", 0x40000},
    {0, QStyle::SP_CustomBase, nullptr, 0},
    {ID_ORDERS_OPTIONS, QStyle::SP_FileDialogDetailedView, "Options", 0x400},
    {ID_ORDERS_SETUP_FIELDS, QStyle::SP_FileDialogListView, "Customize the current view", 0x80000},
    {32862, QStyle::SP_DirHomeIcon, "Customers", 0},
    {ID_ORDERS_PRODUCT_MANAGER, QStyle::SP_DriveHDIcon, "Product manager", 0x2},
};

// What a batch start runs, over this window and its object.
class WindowBatchSteps : public IOrderListBatchSteps {
public:
    WindowBatchSteps(CWendleOrdersWnd& window, CWendleOrdersDlg& orders)
        : m_window(window), m_orders(orders) {}

    void Log(const CString& line) override { g_Log.AddLine(line); }
    void TickAllOrders() override { m_orders.TickAllOrders(); }
    long TickedCount() override { return m_orders.GetOrderList().GetCheckedCount(); }
    // The export asks nothing, so the batch flags change nothing in it.
    void ExportTickedOrders(bool, bool, bool) override {
        std::vector<const CListRowData*> rows;
        for (int row = 0; row < m_window.GetRowCount(); ++row)
            rows.push_back(m_window.GetRowData(row));
        const CBaseWendleOrders& list = m_orders.GetOrderList();
        CString problem;
        const CString file = OrderListExport::ExportOrders(list, list.m_nCurrentView, rows, problem);
        if (file.IsEmpty() && !problem.IsEmpty())
            g_Log.AddLine(problem);
    }
    std::vector<CString> EmailTemplateNames() override {
        const CEmailCustomersPage templates;
        std::vector<CString> names;
        for (int i = 0; i < templates.m_nTemplates; ++i)
            names.push_back(templates.m_Templates[static_cast<size_t>(i)].Name);
        return names;
    }
    void SetEmailTemplate(long index) override {
        COrderDocumentChoice choice = m_orders.GetDocumentChoice();
        choice.nEmailTemplate = index;
        m_orders.SetDocumentChoice(choice);
    }
    // The document engine's mail run over the ticked orders.
    void EmailTickedOrders() override { m_orders.EmailTickedOrders(); }
    void PrintInvoices() override { m_orders.PrintInvoices(); }
    void ShipOrders() override { m_orders.ShipOrders(); }
    void EndWindow(int result) override { m_window.EndDialog(result); }

private:
    CWendleOrdersWnd& m_window;
    CWendleOrdersDlg& m_orders;
};

} // namespace

// The caption's close, and the run log shown in the window's log list while it lives.
class CWendleOrdersWnd::LifecycleEvents : public QObject {
public:
    explicit LifecycleEvents(CWendleOrdersWnd& window) : m_window(window) {}
    ~LifecycleEvents() override {
        // Help is no longer this window's once it goes.
        if (m_hMainWindow && g_hMainWindow == m_hMainWindow)
            g_hMainWindow = nullptr;
        m_logAttachment.reset();
        if (QWidget* widget = m_window.GetWidget())
            widget->removeEventFilter(this);
    }

    void OwnHelp(HWND window) {
        m_hMainWindow = window;
        g_hMainWindow = window;
    }

    // Hints stay quiet in a batch start while the window lives, and as they were after it.
    void QuietHints(bool quiet) { m_quietHints.emplace(g_bSuppressAssistantMessages, quiet); }

    void AttachRunLog() {
        if (m_logAttachment || !m_window.m_lbLog.GetSafeHwnd())
            return;
        m_logBox.Attach(m_window.m_lbLog);
        m_logAttachment.emplace(g_Log, &m_logBox, kRunLogLimit, std::nullopt);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* dialog = m_window.GetWidget();
        if (watched != dialog)
            return false;
        if (event->type() == QEvent::ContextMenu) {
            // The window's own background stands in for the system menu; the controls keep theirs.
            const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            if (dialog->childAt(menuEvent->pos()))
                return false;
            m_window.ShowSystemMenu(menuEvent->globalPos().x(), menuEvent->globalPos().y());
            return true;
        }
        if (event->type() != QEvent::Close)
            return false;
        if (m_window.m_nModalResult != -1 || m_window.m_bModalEnded)
            return false;
        event->ignore();
        m_window.OnClose();
        return true;
    }

private:
    CWendleOrdersWnd& m_window;
    HWND m_hMainWindow = nullptr;
    CLogListBox m_logBox;
    std::optional<CLogListAttachment> m_logAttachment;
    std::optional<CScopedValue<bool>> m_quietHints;
};

CWendleOrdersWnd::LifecycleEvents& CWendleOrdersWnd::Lifecycle() const {
    return static_cast<LifecycleEvents&>(*m_pLifecycleEvents);
}

void CWendleOrdersWnd::BindLifecycle() {
    m_pLifecycleEvents = std::make_unique<LifecycleEvents>(*this);
    On(BN_CLICKED, ID_ORDERS_SHOW_DETAILS, [this] { ShowOrderDetails(); });
    On(BN_CLICKED, ID_ORDERS_CLICKED_DETAILS, [this] { ShowOrderDetails(); });
    On(NM_DBLCLK, IDC_ORDER_LIST, [this](const CNotify& notify) {
        m_orders.GetControls().nClickedItem = notify.item;
        m_orders.GetControls().nClickedSubItem = notify.subItem;
        ShowOrderDetails();
    });
    On(BN_CLICKED, ID_ORDERS_ADD_ORDER, [this] { OnAddOrder(); });
    On(BN_CLICKED, ID_ORDERS_IMPORT_ORDERS, [this] { OnImportOrders(); });
    On(BN_CLICKED, ID_ORDERS_PRODUCT_MANAGER, [this] { OnProductManager(); });
    On(BN_CLICKED, IDC_ORDERS_HIGHLIGHT_COLOURS, [this] { OnHighlightColours(); });
    On(BN_CLICKED, ID_ORDERS_SYS_FEATURES, [this] { OnSysCommand(0x20); });
    On(BN_CLICKED, ID_ORDERS_SYS_MESSAGES, [this] { OnSysCommand(0xA0); });
}

// ---- Start-up ------------------------------------------------------------------------------------

void CWendleOrdersWnd::StartUp() {
    RunReported(kLifecycleTitle, [&] {
        Lifecycle().OwnHelp(GetSafeHwnd());
        Lifecycle().QuietHints(g_bBatchCommand);
        if (QWidget* widget = GetWidget())
            widget->installEventFilter(&Lifecycle());
        Lifecycle().AttachRunLog();
        // The settings came with the object; the bar covers the rest of the start.
        std::unique_ptr<CProgressWindow> progress(OpenProgressWindow(
            this, IDD_DOWNLOAD_PROGRESS, "Please wait while the current settings are loaded", false,
            kLifecycleCaption));
        progress->SetProgressRange(kStartProgressEnd, IDC_PROGRESS_BAR);
        g_pSaveProgress = progress.get();
        // Never left pointing at the window, whatever stops the start.
        struct ProgressRelease {
            ~ProgressRelease() { g_pSaveProgress = nullptr; }
        } release;
        CreateToolBar();
        m_orders.UpdateDateCaption();
        m_bSiteAccessible = CheckSiteAccess();
        EnableFeatureButtons();
        if (m_orders.GetControls().nShopToFilterOn < 0)
            m_orders.GetControls().nShopToFilterOn = 0;
        m_OrderList.SetExtendedStyle(m_OrderList.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES |
                                     LVS_EX_FULLROWSELECT);
        // The views are read under the bar, which moves a step a field, unless the host read them.
        if (m_orders.GetOrderList().m_arrViewFields.empty())
            m_orders.LoadViewsChecked();
        FillStartFilters();
        progress->SetProgressPos(kStartProgressEnd, IDC_PROGRESS_BAR);

        if (m_bSiteAccessible) {
            UpgradeOrderDatabase();
            ClearConnectionNameCache();
        }
        if (g_bBatchCommand) {
            // The batch ticks the rows the start's filters give, so they are filled now, not
            // once the start has returned.
            m_orders.LoadColourList();
            FillColourList(m_cbHighlightFilter);
            OnRefillList();
        } else {
            m_orders.RefreshOrderList(false, false, nullptr);
        }
        LoadListFont();
        FillEmailTemplateList(OrderListState::Load().nEmailTemplate, m_cbEmailTemplate, false);
        g_pSaveProgress = nullptr;
        progress->EndDialog(IDOK);
        progress->DestroyWindow();
        progress.reset();
        g_nAutoRefreshTimer = StartTimer(kStartTimerId, kStartTimerPeriod);

        CLockFile lock(kOrderLockFileName, COrderEditLock::kMaxSlots, COrderEditLock::kQuickChecks);
        TakeStartLock(lock);
        g_Log.SetListLimit(kRunLogLimit);
        m_lblColour1.SetTextColour(RGB(255, 0, 0));
        m_lblColour2.SetTextColour(RGB(255, 0, 0));
        // The labels are short to fit beside the count; their tips say it whole.
        for (auto [label, tip] :
             {std::pair{&m_lblColour1, kNewOrdersTip}, std::pair{&m_lblColour2, kChangedOrdersTip}})
            if (QWidget* widget = label->GetWidget())
                widget->setToolTip(tip);
        if (m_bReloadOptionPagesAtStart && m_bSiteAccessible)
            m_orders.ReloadOptionPages();
        // Without a site the box that said so is the start's one word: the tips are about orders.
        if (!g_bBatchCommand && m_bSiteAccessible && !RunFirstTimeSetup())
            ShowStartTips();
        for (CHoverButton& button : m_ActionButtons)
            button.SetBackgroundShading(CHoverButton::SOFT_BUMP, 8, 20, 5, 0xFF0000);
        GreyButtonsWithoutSite();

        CBaseWendleOrders& list = m_orders.GetOrderList();
        if (list.m_nViewSortColumn != -99) {
            const long position = std::labs(list.m_nViewSortColumn) - 1;
            if (position >= 0) {
                if (g_ColumnSortAscending.size() <= static_cast<size_t>(position))
                    g_ColumnSortAscending.resize(static_cast<size_t>(position) + 1, true);
                g_ColumnSortAscending[static_cast<size_t>(position)] = list.m_nViewSortColumn >= 0;
            }
        }
        if (!g_bBatchCommand &&
            CRegistryKey().ReadBool(RegKeyOrderProcessing, "", "CheckForViewsOnStart", true))
            PostCommand(ID_ORDERS_CHECK_NEW_VIEWS);
        if (g_bBatchCommand)
            RunBatchStart();
        // The empty key dropped this PC's order locks left from before; the slot goes now.
        lock.SyncSlot("", "", false, true, false);
    });
}

bool CWendleOrdersWnd::CheckSiteAccess() {
    const CString site = m_orders.SiteName();
    const CString dataFolder = GetDataFolder(&m_orders, false);
    CSiteSession session = MakeSiteSession(site, dataFolder);
    const bool safeName = !site.IsEmpty() && IsSafeSiteName(site);
    if (g_bCompactAtStart && safeName) {
        // The compaction at start takes the database "LastDatabaseUsed" names: this site's.
        CRegistryKey().WriteString(RegKeyOrderProcessing, "", "LastDatabaseUsed", session.GetDatabasePath());
        CompactOrderDatabaseAtStart();
    }
    const bool accessible = safeName && session.EnsureSiteDSN();
    if (!accessible) {
        if (g_bBatchCommand) {
            const bool localSites = m_orders.GetSiteSettings().bUseLocalSites;
            CStringArray sites;
            if (localSites)
                ListSites(sites);
            const CString refusal = BatchSiteRefusal(site, localSites, sites);
            g_Log.WriteFileLine(refusal, true);
            std::fprintf(stderr, "%s\n", refusal.GetString());
            std::fflush(stderr);
            std::_Exit(-1);
        }
        // A new installation, or a new home over a program folder where nobody made a site: the
        // name is the settings' default, no site the user knows.
        const bool noSiteYet = m_orders.GetSiteSettings().bUseLocalSites && SitesWithDatabase().empty();
        CString text;
        if (noSiteYet)
            text.Format(kNoSiteYet, GetSitesFolder().GetString());
        else
            text.Format("A %s site can't be accessed, please create a new site or select another",
                        m_orders.GetSiteSettings().bUseLocalSites ? "Local" : "Remote");
        if (noSiteYet)
            SetWindowText(CString(kLifecycleCaption) + " - " + kNoSiteCaption);
        m_strNoSiteText = text;
        MessageBoxA(GetSafeHwnd(), text, kLifecycleCaption, MB_OK);
        return false;
    }
    // The compact-at-start mode of the next start works on this file.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "", "LastDatabaseUsed", session.GetDatabasePath());
    // The host may have made the site current already (a test, a program working on one site);
    // otherwise the window's connections go to this one while it lives.
    if (CSiteSession::Current().GetSite().IsEmpty()) {
        m_Site.emplace(session);
        m_SiteCurrent.emplace(*m_Site);
    }
    return true;
}

void CWendleOrdersWnd::CreateToolBar() {
    QWidget* dialog = GetWidget();
    CWnd* place = GetDlgItem(IDC_ORDERS_INFO);
    if (!dialog || !place || m_pToolBarWnd)
        return;
    m_pToolBarWnd = new QToolBar(dialog);
    m_pToolBarWnd->setObjectName(QString::number(IDC_ORDERS_TOOLBAR));
    m_pToolBarWnd->setIconSize(QSize(20, 20));
    m_pToolBarWnd->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle* style = dialog->style();
    for (const ToolBarButton& button : kToolBarButtons) {
        if (button.command == 0) {
            m_pToolBarWnd->addSeparator();
            continue;
        }
        const QIcon icon = button.icon == QStyle::SP_CustomBase ? QIcon() : style->standardIcon(button.icon);
        // Without a text Qt shows no tip.
        QAction* action = m_pToolBarWnd->addAction(icon, button.tip ? button.tip : "");
        if (button.tip)
            action->setToolTip(button.tip);
        action->setData(button.command);
        const int command = button.command;
        QObject::connect(action, &QAction::triggered, m_pToolBarWnd,
                         [this, command] { PostCommand(command); });
    }
    // The toolbar takes the left of the info line's place; the text keeps the rest of it.
    QWidget* info = place->GetWidget();
    const QRect area = info->geometry();
    const QSize size = m_pToolBarWnd->sizeHint();
    const int top = area.center().y() - size.height() / 2;
    m_pToolBarWnd->setGeometry(area.left(), top, size.width(), size.height());
    info->setGeometry(area.left() + size.width() + 4, area.top(),
                      std::max(0, area.width() - size.width() - 4), area.height());
    m_pToolBarWnd->show();
}

long CWendleOrdersWnd::ToolBarFeature(int command) {
    for (const ToolBarButton& button : kToolBarButtons)
        if (button.command == command)
            return button.feature;
    return 0;
}

void CWendleOrdersWnd::EnableFeatureButtons() {
    if (!m_pToolBarWnd)
        return;
    const long features = m_orders.GetFeatures().nFeaturesAvailable;
    for (QAction* action : m_pToolBarWnd->actions()) {
        for (const ToolBarButton& button : kToolBarButtons)
            if (button.command != 0 && action->data().toInt() == button.command)
                action->setEnabled((m_bSiteAccessible || !NeedsSite(button.command)) &&
                                   (button.feature == 0 || (features & button.feature) != 0));
    }
}

void CWendleOrdersWnd::GreyButtonsWithoutSite() {
    QWidget* dialog = GetWidget();
    if (!dialog)
        return;
    for (QPushButton* button : dialog->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (GreyedWithoutSite(ControlIdOf(button)))
            button->setEnabled(false);
}

bool CWendleOrdersWnd::GreyedWithoutSite(int id) const {
    // The words are there only once the start has said it reached no site.
    if (m_bSiteAccessible || m_strNoSiteText.IsEmpty() || !NeedsSite(id))
        return false;
    CWnd* control = GetDlgItem(id);
    return control && qobject_cast<QPushButton*>(control->GetWidget());
}

void CWendleOrdersWnd::FillStartFilters() {
    const OrderListState state = OrderListState::Load();
    CBaseWendleOrders& list = m_orders.GetOrderList();
    m_cbView.ResetContent();
    for (int view = 0; view < list.m_arrViewNames.GetSize(); ++view)
        m_cbView.AddString(list.m_arrViewNames[view]);
    m_cbView.SetCurSel(static_cast<int>(list.m_nCurrentView));
    BuildListColumns();
    m_cbFilterField.SetCurSel(0);

    m_cbRecordType.ResetContent();
    for (const RecordTypeEntry& entry : RecordTypeEntries())
        m_cbRecordType.SetItemData(m_cbRecordType.AddString(entry.text), static_cast<DWORD_PTR>(entry.code));
    m_cbShopFilter.ResetContent();
    m_cbShopFilter.SetItemData(m_cbShopFilter.AddString("All"), 0);
    const auto& listed = m_orders.GetControls().bShopTypeListed;
    for (int type = 1; type <= 13; ++type)
        if (listed[static_cast<size_t>(type)])
            m_cbShopFilter.SetItemData(m_cbShopFilter.AddString(GetOrderTypeName(type)),
                                       static_cast<DWORD_PTR>(type));
    m_cbShopFilter.SetCurSel(static_cast<int>(
        std::min<long>(m_orders.GetControls().nShopToFilterOn, m_cbShopFilter.GetCount() - 1)));
    if (state.nFilterField >= 0 && state.nFilterField < m_cbFilterField.GetCount())
        m_cbFilterField.SetCurSel(static_cast<int>(state.nFilterField));
    m_cbRecordType.SetCurSel(static_cast<int>(state.nRecordType));

    UpdateData(FALSE);
    OnFilterFieldChange();

    // The stored choice is an index into the site's colours: they are read first, or an empty list
    // would clear it.
    if (m_bSiteAccessible)
        m_orders.LoadColourList();
    m_orders.GetControls().nHighlightFilter = state.nHighlightFilter;
    FillColourList(m_cbHighlightFilter);
    // Without a stored mask of date choices every choice is offered.
    const long mask = m_orders.GetListSettings().nMasterDateCriteria;
    m_cbDateChoice.ResetContent();
    for (const CriterionItem& item :
         OrderListCriteria::DateChoices(mask != 0 ? mask : OrderListCriteria::kDefaultDateMask, true))
        m_cbDateChoice.SetItemData(m_cbDateChoice.AddString(item.strText),
                                   static_cast<DWORD_PTR>(item.nCode));
    m_cbDateChoice.SetCurSel(static_cast<int>(
        OrderListStart::ClampDateChoice(state.nDateChoiceFilter, m_cbDateChoice.GetCount())));
}

void CWendleOrdersWnd::TakeStartLock(CLockFile& lock) {
    const CString dataFolder = GetDataFolder(&m_orders, true);
    int status = lock.SyncSlot(dataFolder, "", false, false, false);
    for (int retry = 0; status == CLockFile::kSyncKeyHeld && retry < kStartLockRetries; ++retry) {
        afx::SleepFor(std::chrono::milliseconds(500));
        status = lock.SyncSlot(dataFolder, "", false, false, false);
    }
}

void CWendleOrdersWnd::LoadListFont() {
    QWidget* list = m_OrderList.GetWidget();
    if (!list)
        return;
    // The defaults are the font the list really shows, so that the options page offers that face
    // and size, and a close without a change writes them and nothing else.
    const QFontInfo shown(list->font());
    CString height, weight;
    height.Format("%ld", static_cast<long>(shown.pixelSize()));
    weight.Format("%ld", static_cast<long>(shown.weight()));
    CRegistryKey registry;
    COrderListSettings settings = m_orders.GetListSettings();
    settings.sListFontSize = registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LSize", height);
    settings.sListFontWeight = registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LWeight", weight);
    settings.sListFontName =
        registry.ReadString(RegKeyOrderProcessing, "\\OrderViews", "LFont", FromQt(shown.family()));
    m_orders.SetListSettings(settings);
    ApplyListFont();
}

void CWendleOrdersWnd::ApplyListFont() {
    QWidget* list = m_OrderList.GetWidget();
    if (!list)
        return;
    const COrderListSettings& settings = m_orders.GetListSettings();
    QFont font = list->font();
    if (!settings.sListFontName.IsEmpty())
        font.setFamily(QString::fromUtf8(settings.sListFontName.GetString()));
    const long size = std::atol(settings.sListFontSize.GetString());
    if (size != 0)
        font.setPixelSize(static_cast<int>(std::labs(size)));
    const long weight = std::atol(settings.sListFontWeight.GetString());
    // Stored as the 100 to 900 of a Windows font.
    if (weight >= 100 && weight <= 900)
        font.setWeight(static_cast<QFont::Weight>(weight));
    list->setFont(font);
}

void CWendleOrdersWnd::ShowStartTips() {
    OrderListStart::ShowStartTips([](const char* tip) { return !::ShowAssistantMessage(tip); });
}

bool CWendleOrdersWnd::RunFirstTimeSetup() {
    const CString site = m_orders.SiteName();
    // A site that cannot be reached has nothing to set up or import into yet.
    if (g_bBatchCommand || !m_bSiteAccessible || !OrderListStart::IsFirstStart(site))
        return false;
    CString text;
    text.Format("This is the first time Fennick Order Processing has been started for the site \"%s\".\n\n"
                "Would you like to run the Quick Setup Wizard now to enter your company details and set up "
                "your documents and e-mail?",
                site.GetString());
    if (MessageBoxA(GetSafeHwnd(), text, kLifecycleCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
        RunQuickSetupWizard();
    // Once the window is up and its list filled, as the user's own command would run it.
    if (MessageBoxA(GetSafeHwnd(), "Would you like to import orders now?", kLifecycleCaption,
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
        PostCommand(ID_ORDERS_IMPORT_ORDERS);
    OrderListStart::RecordFirstStartDone(site);
    return true;
}

void CWendleOrdersWnd::RunQuickSetupWizard() {
    RunReported(kLifecycleTitle, [&] {
        CWizard97Sheet wizard(static_cast<DWORD>(m_orders.GetFeatures().nFeaturesAvailable2),
                              m_orders.SiteName(), "Quick Setup Wizard");
        wizard.DoModal();
        m_orders.ReloadOptionPages();
    });
}

void CWendleOrdersWnd::RunBatchStart() {
    // Started by a scheduled task: nobody is there to answer what its steps would ask.
    CLogFile::ScopedUnattended unattended(g_Log);
    WindowBatchSteps steps(*this, m_orders);
    RunOrderListBatchStart(steps);
    // The object ticked the rows itself; the count line follows them.
    OnUpdateOrderCount();
}

// ---- Lifecycle -----------------------------------------------------------------------------------

void CWendleOrdersWnd::OnClose() {
    RunReported(kLifecycleTitle, [&] { FollowPostedSiteRenames(); });
    if (!m_orders.OnClose())
        return;
    // The settings are saved; the cancel command may end the window now.
    OnCancel();
}

void CWendleOrdersWnd::OnCancel() {
    if (!m_orders.IsClosing())
        return;
    CResizableDialog::OnCancel();
}

void CWendleOrdersWnd::OnSysCommand(UINT command) {
    RunReported(kLifecycleTitle, [&] {
        switch (command & ~0xFu) {
        case 0x20: {
            COrderFeatures features = m_orders.GetFeatures();
            CFeaturesDlg dialog(features.nFeaturesAvailable, features.nFeaturesAvailable2, this);
            if (dialog.DoModal() != IDOK)
                break;
            features.nFeaturesAvailable = dialog.m_nFeaturesAvailable;
            features.nFeaturesAvailable2 = dialog.m_nFeaturesAvailable2;
            m_orders.SetFeatures(features);
            m_orders.UpdateActionButtons();
            EnableFeatureButtons();
            break;
        }
        case 0xA0:
            ShowManageMessagesDlg();
            break;
        default:
            break;
        }
    });
}

void CWendleOrdersWnd::ShowSystemMenu(int x, int y) {
    RunReported(kLifecycleTitle, [&] {
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_ORDERS_SYS_FEATURES, "Setup Available &Features...");
        menu.AppendMenu(MF_STRING, ID_ORDERS_SYS_MESSAGES, "&Manage assistant messages...");
        if (const UINT chosen = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, this))
            PostCommand(static_cast<int>(chosen));
    });
}

// ---- Order details, the add-order wizard, products, colours ------------------------------------

void CWendleOrdersWnd::ShowOrderDetails() {
    RunReported(kLifecycleTitle, [&] {
        const CListRowData* row = GetRowData(static_cast<int>(m_orders.GetControls().nClickedItem));
        if (!row || row->m_nOrderSeq == -1)
            return;
        TakeDialogData();
        COrderDetailsPages details(m_orders, row->m_nOrderSeq, row->m_bRefund);
        const bool ok = details.DoModal() == IDOK;
        // What a page wrote at once (mark paid, mark shipped...) stays written after Cancel too.
        const bool storedAtOnce = details.StoredAtOnce();
        if (!ok && !storedAtOnce)
            return;
        // A renamed caption renames a column: the view again, with its rows.
        if (ok && g_bCustomCaptionsChanged) {
            ApplyCurrentView(false);
            return;
        }
        const CDetailsOrdersPage& lines = details.Lines();
        const bool saved = ok && (g_bMemoPageChanged || g_bOrderLinesPageChanged || g_bCustomerPageChanged ||
                                  g_bCustomValuesChanged || g_bShippingPageChanged);
        if (saved || storedAtOnce) {
            CDBAccess database;
            // The object's end of an update stamps the order and tells the other programs.
            m_orders.EndOrderUpdate(true, details.OrderCondition(), &database, false, true, nullptr);
            m_orders.RefreshOrderList(!(saved && lines.m_Order.m_bLinesChanged), false, nullptr);
        }
    });
}

void CWendleOrdersWnd::OnAddOrder() {
    RunReported(kLifecycleTitle, [&] {
        const COrderFeatures& features = m_orders.GetFeatures();
        CAddOrderWizard wizard(&m_orders, &m_orders.GetPrivateNotices(), m_orders.SiteName(),
                               GetDataFolder(&m_orders, true), m_orders.GetCurrencySymbol(), 0,
                               static_cast<DWORD>(features.nFeaturesAvailable),
                               static_cast<DWORD>(features.nFeaturesAvailable2), "Add Order",
                               m_orders.GetOtherSettings().bCentralisedIDs, this);
        if (wizard.DoModal() != ID_WIZFINISH)
            return;
        CString outOfStock;
        if (wizard.AddOrder(outOfStock) < 0)
            return;
        m_orders.NotifyOrdersChanged();
        OfferOutOfStockProducts(outOfStock, this, kLifecycleCaption);
        m_orders.RefreshOrderList(false, false, nullptr);
    });
}

void CWendleOrdersWnd::OnProductManager() {
    RunReported(kLifecycleTitle, [&] {
        CDBAccess database;
        CDBProductDetails products(&database.GetDatabase());
        products.Open();
        CProductManagerDlg manager(&products, &database, true, this);
        manager.DoModal();
    });
}

void CWendleOrdersWnd::OnHighlightColours() {
    RunReported(kLifecycleTitle, [&] {
        CHighlightColoursDlg colours;
        if (colours.DoModal() == IDOK)
            m_orders.RefreshOrderList(false, false, nullptr);
    });
}
