/*
 * Runs a set of dialog pages in one window, either as tabs with OK, Cancel and Apply or as a
 * wizard whose tab bar is hidden. BuildWindow makes an empty container per page; Activate makes a
 * page's own window when it first comes to the front, after the page in front has agreed to leave.
 * Button clicks and PressButton lead to DefaultNotify, which steps, applies, resets or closes.
 * m_nActive is the agreed page, and the tab widget is brought into line with it. A null m_pTabs
 * means there is no window yet.
 */
#include "Platform/Ui/PropertySheet.h"

#include "Platform/Ui/ButtonAccessibility.h"
#include "Platform/Ui/DialogWidget.h"
#include "Platform/Ui/PropertyPage.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TemplateControls.h"
#include "Platform/Ui/WindowHandles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Beyond the tab bar's own width: the tab widget's frame and a little air after the last tab.
constexpr int kTabBarSlack = 8;

// The application's style with half its space around each tab's caption.
class CompactTabsStyle : public QProxyStyle {
public:
    explicit CompactTabsStyle(const QString& key) : QProxyStyle(key) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value / 2 : value;
    }
};

QPushButton* AddButton(QWidget* sheet, QHBoxLayout* row, const char* text, int id) {
    auto* button = new QPushButton(QString::fromUtf8(text), sheet);
    SetControlId(button, id);
    HandleOf(button);
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, button, id] {
        TakeFocusOnClick(button);
        SendCommand(sheet, id);
    });
    row->addWidget(button);
    return button;
}

// A page made after the sheet's buttons would otherwise keep Tab among its own controls: Tab
// goes through the page's controls, then the sheet's buttons.
void ChainTabOrder(CPropertySheet& sheet, QWidget* page) {
    std::vector<QWidget*> chain;
    for (QWidget* control : ControlsInOrder(page))
        if (control->focusPolicy() != Qt::NoFocus)
            chain.push_back(control);
    const int wizardButtons[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL};
    const int sheetButtons[] = {IDOK, IDCANCEL, ID_APPLY_NOW};
    // Buttons the sheet does not have are skipped, such as Apply under PSH_NOAPPLYNOW or all of
    // them on a child sheet.
    for (int id : sheet.IsWizard() ? std::vector<int>(std::begin(wizardButtons), std::end(wizardButtons))
                                   : std::vector<int>(std::begin(sheetButtons), std::end(sheetButtons)))
        if (CWnd* button = sheet.GetDlgItem(id))
            chain.push_back(button->GetWidget());
    for (size_t at = 1; at < chain.size(); ++at)
        QWidget::setTabOrder(chain[at - 1], chain[at]);
}

} // namespace

CPropertySheet::CPropertySheet(const CString& caption, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), m_strCaption(caption), m_nActive(static_cast<int>(selectPage)) {}

CPropertySheet::~CPropertySheet() {
    DestroyWindow();
}

// The sheet stores the bare pointer and does not delete pages, so the caller keeps them alive
// while the sheet uses them. Once the window exists a new page gets only an empty container,
// filled by Activate.
void CPropertySheet::AddPage(CPropertyPage* page) {
    page->m_pSheet = this;
    m_pages.push_back(page);
    if (m_pTabs) {
        auto* container = new QWidget();
        m_pTabs->addTab(container, ToQt(page->GetCaption()));
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    // Index -1 gives null, which Activate relies on when no page is in front.
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

BOOL CPropertySheet::OnHelpInfo() {
    CPropertyPage* active = GetActivePage();
    return active && active->GetSafeHwnd() && active->OnHelpInfo();
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)] == page)
            return i;
    return -1;
}

void CPropertySheet::SetTitle(const CString& caption) {
    m_strCaption = caption;
    if (QWidget* widget = GetWidget(); widget && !m_bChild)
        widget->setWindowTitle(ToQt(caption));
}

BOOL CPropertySheet::BuildWindow(QWidget* parentWidget, bool child) {
    if (GetWidget() || m_pages.empty())
        return FALSE;
    m_bChild = child;
    auto* sheet = new DialogWidget(parentWidget, child);
    if (!child)
        sheet->setWindowTitle(ToQt(m_strCaption));
    TakeWidget(sheet);
    auto* layout = new QVBoxLayout(sheet);
    if (IsWizard() && (m_psh.dwFlags & PSH_HEADER)) {
        m_pHeader = new QWidget(sheet);
        m_pHeader->setObjectName("wizardHeader");
        m_pHeader->setAutoFillBackground(true);
        QPalette palette = m_pHeader->palette();
        palette.setColor(QPalette::Window, Qt::white);
        m_pHeader->setPalette(palette);
        auto* headerLayout = new QVBoxLayout(m_pHeader);
        auto* title = new QLabel(m_pHeader);
        title->setObjectName("wizardHeaderTitle");
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto* subTitle = new QLabel(m_pHeader);
        subTitle->setObjectName("wizardHeaderSubTitle");
        subTitle->setIndent(16);
        headerLayout->addWidget(title);
        headerLayout->addWidget(subTitle);
        layout->addWidget(m_pHeader);
    }
    m_pTabs = new QTabWidget(sheet);
    if (IsWizard())
        m_pTabs->tabBar()->hide();
    layout->addWidget(m_pTabs);
    for (CPropertyPage* page : m_pages)
        m_pTabs->addTab(new QWidget(), ToQt(page->GetCaption()));
    // Child sheets get no button row. The row is built before Activate so that the first page can
    // be chained to the buttons in Tab order and its OnSetActive can already set the wizard
    // buttons.
    if (!child && IsWizard()) {
        auto* row = new QHBoxLayout();
        row->addStretch();
        AddWizardButtons(sheet, row);
        layout->addLayout(row);
    } else if (!child) {
        auto* row = new QHBoxLayout();
        row->addStretch();
        AddButton(sheet, row, SheetButtonCaptions::kOk, IDOK)->setDefault(true);
        AddButton(sheet, row, SheetButtonCaptions::kCancel, IDCANCEL);
        if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
            AddButton(sheet, row, SheetButtonCaptions::kApply, ID_APPLY_NOW)->setEnabled(false);
        layout->addLayout(row);
    }
    // The constructor takes the starting page unchecked, as no pages exist then; a bad index falls
    // back to the first page here.
    if (m_nActive < 0 || m_nActive >= GetPageCount())
        m_nActive = 0;
    int wanted = m_nActive;
    // With no page in front, Activate asks nobody to leave when it opens the first one.
    m_nActive = -1;
    Activate(wanted);
    {
        QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(m_nActive);
    }
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, sheet, [this](int index) {
        if (index == m_nActive)
            return;
        int previous = m_nActive;
        // Qt has already switched tabs when the signal arrives, so a refusal must turn the tab
        // back.
        if (!Activate(index)) {
            QSignalBlocker quiet(m_pTabs);
            m_pTabs->setCurrentIndex(previous);
        }
    });
    sheet->adjustSize();
    if (!child && !IsWizard()) {
        // Wide enough for every tab's caption, as far as the screen allows: a sheet sized by its
        // pages alone hides the later tabs behind the tab bar's arrows.
        const QMargins margins = layout->contentsMargins();
        const auto wantedFor = [&] {
            return m_pTabs->tabBar()->sizeHint().width() + margins.left() + margins.right() + kTabBarSlack;
        };
        // For example, the captions need 1400 and the screen offers 1280: the compact style is
        // tried, and if the need drops to 1200 the sheet takes 1200. If it is still above 1280,
        // the sheet stops at 1280.
        int wanted = wantedFor();
        if (const QScreen* screen = sheet->screen()) {
            const int room = screen->availableGeometry().width();
            if (wanted > room) {
                // Narrower tabs before arrows: the style's own tabs, with less space around each caption.
                auto* compact = new CompactTabsStyle(QApplication::style()->name());
                // A widget does not own the style set on it, so the tab bar is made its parent and
                // the style goes with the bar. Built by name, the proxy wraps a style of its own
                // and does not take over the application's.
                compact->setParent(m_pTabs->tabBar());
                m_pTabs->tabBar()->setStyle(compact);
                wanted = wantedFor();
            }
            wanted = std::min(wanted, room);
        }
        if (wanted > sheet->width())
            sheet->resize(wanted, sheet->height());
    }
    if (!child)
        CenterWindow();
    m_bModalEnded = false;
    m_nModalResult = -1;
    OnInitDialog();
    return TRUE;
}

bool CPropertySheet::Activate(int index) {
    CPropertyPage* next = GetPage(index);
    if (!next)
        return false;
    // The leaving page is asked first and may refuse, for instance when its values fail the check.
    // Returning here or at CreatePage leaves m_nActive as it was, so callers can still put the tab
    // back.
    if (CPropertyPage* current = GetPage(m_nActive); current && !current->OnKillActive())
        return false;
    QWidget* container = m_pTabs->widget(index);
    const bool created = !next->GetWidget();
    if (!next->CreatePage(container))
        return false;
    if (created)
        ChainTabOrder(*this, next->GetWidget());
    if (QWidget* page = next->GetWidget()) {
        // The page is placed by hand, not by a layout, so the container must be told its size or
        // the tab area would not make room for it.
        container->setMinimumSize(page->size());
        page->move(0, 0);
        page->show();
    }
    m_nActive = index;
    ShowHeader(next);
    next->OnSetActive();
    // A wizard's new page takes the keys at its first box, not on the button that brought it.
    if (IsWizard())
        if (QWidget* page = next->GetWidget())
            for (QWidget* control : ControlsInOrder(page))
                if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
                    control->isVisibleTo(page)) {
                    control->setFocus(Qt::TabFocusReason);
                    break;
                }
    return true;
}

void CPropertySheet::AddWizardButtons(QWidget* sheet, QHBoxLayout* row) {
    AddButton(sheet, row, SheetButtonCaptions::kBack, ID_WIZBACK);
    AddButton(sheet, row, SheetButtonCaptions::kNext, ID_WIZNEXT)->setDefault(true);
    AddButton(sheet, row, SheetButtonCaptions::kFinish, ID_WIZFINISH);
    AddButton(sheet, row, SheetButtonCaptions::kCancel, IDCANCEL);
    // Last, because the flags can only be put on buttons that exist; it applies those set before
    // the window was built.
    SetWizardButtons(m_dwWizardButtons);
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
    m_dwWizardButtons = flags;
    if (CWnd* back = GetDlgItem(ID_WIZBACK))
        back->EnableWindow((flags & PSWIZB_BACK) != 0);
    if (CWnd* next = GetDlgItem(ID_WIZNEXT))
        next->EnableWindow((flags & PSWIZB_NEXT) != 0);
    if (CWnd* finish = GetDlgItem(ID_WIZFINISH))
        finish->EnableWindow((flags & PSWIZB_FINISH) != 0 && !(flags & PSWIZB_DISABLEDFINISH));
}

void CPropertySheet::ShowHeader(CPropertyPage* page) {
    if (!m_pHeader)
        return;
    CString title;
    CString subTitle;
    const bool shown = page->GetWizardHeader(title, subTitle);
    m_pHeader->findChild<QLabel*>("wizardHeaderTitle")->setText(ToQt(title));
    m_pHeader->findChild<QLabel*>("wizardHeaderSubTitle")->setText(ToQt(subTitle));
    m_pHeader->setVisible(shown);
}

void CPropertySheet::WizardStep(int direction) {
    CPropertyPage* current = GetActivePage();
    if (!current)
        return;
    const LRESULT answer = direction < 0 ? current->OnWizardBack() : current->OnWizardNext();
    if (answer == -1)
        return;
    // On a three-page wizard, Next on index 2 gives 3, which GetPage rejects below, so nothing
    // happens.
    int target = m_nActive + direction;
    if (answer != 0) {
        // Any other answer is a template id. No match leaves -1 and the wizard stays; with the
        // same id on several pages the last one is taken.
        target = -1;
        for (int i = 0; i < GetPageCount(); ++i)
            if (const DialogTemplate* page = GetPage(i)->GetTemplate(); page && page->id == answer)
                target = i;
    }
    if (!GetPage(target))
        return;
    SetActivePage(target);
}

// OnKillActive comes before OnWizardFinish so that the page's values are in its members when it
// does the final work. OnApply is not called on this way out.
void CPropertySheet::WizardFinish() {
    CPropertyPage* current = GetActivePage();
    if (current && !current->OnKillActive())
        return;
    if (current && !current->OnWizardFinish())
        return;
    EndDialog(ID_WIZFINISH);
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (!GetPage(index))
        return FALSE;
    if (!m_pTabs) {
        // No window yet: the index is only remembered as the page BuildWindow opens first.
        m_nActive = index;
        return TRUE;
    }
    int previous = m_nActive;
    if (!Activate(index))
        return FALSE;
    if (index != previous) {
        QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(index);
    }
    return TRUE;
}

// The page in front hands over its values first, then the pages that were made apply theirs in
// order. The first refusal stops the round: earlier pages stay applied, and the modified marks and
// the Apply button are not cleared.
bool CPropertySheet::ApplyAll() {
    if (CPropertyPage* current = GetActivePage(); current && !current->OnKillActive())
        return false;
    for (CPropertyPage* page : m_pages)
        if (page->GetWidget() && !page->OnApply())
            return false;
    for (CPropertyPage* page : m_pages)
        page->m_bModified = FALSE;
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(FALSE);
    return true;
}

void CPropertySheet::PageModified() {
    bool any = false;
    // Counted over all pages, so one page clearing its mark does not disable Apply while another
    // still has changes.
    for (CPropertyPage* page : m_pages)
        any = any || page->m_bModified;
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(any);
}

void CPropertySheet::DefaultNotify(const CNotify& notify) {
    if (notify.code != BN_CLICKED)
        return;
    if (IsWizard() && (notify.id == ID_WIZBACK || notify.id == ID_WIZNEXT)) {
        WizardStep(notify.id == ID_WIZBACK ? -1 : 1);
        return;
    }
    if (IsWizard() && notify.id == ID_WIZFINISH) {
        WizardFinish();
        return;
    }
    // A wizard has no OK: Enter goes on, or finishes where there is no page to go on to.
    if (IsWizard() && notify.id == IDOK) {
        if (m_dwWizardButtons & PSWIZB_NEXT)
            WizardStep(1);
        else if ((m_dwWizardButtons & PSWIZB_FINISH) && !(m_dwWizardButtons & PSWIZB_DISABLEDFINISH))
            WizardFinish();
        return;
    }
    if (notify.id == IDOK || notify.id == ID_APPLY_NOW) {
        if (ApplyAll() && notify.id == IDOK)
            EndDialog(IDOK);
    } else if (notify.id == IDCANCEL) {
        // Only the page in front can veto the cancel. After that each page that was made is reset;
        // pages never shown have nothing to undo.
        if (CPropertyPage* current = GetActivePage(); current && !current->OnQueryCancel())
            return;
        for (CPropertyPage* page : m_pages)
            if (page->GetWidget())
                page->OnReset();
        EndDialog(IDCANCEL);
    }
}

BOOL CPropertySheet::PressButton(int button) {
    int id = button == PSBTN_OK         ? IDOK
             : button == PSBTN_CANCEL   ? IDCANCEL
             : button == PSBTN_APPLYNOW ? ID_APPLY_NOW
                                        : 0;
    // A wizard uses its own table, so PSBTN_OK or PSBTN_APPLYNOW there ends as 0 and FALSE.
    if (IsWizard())
        id = button == PSBTN_BACK     ? ID_WIZBACK
             : button == PSBTN_NEXT   ? ID_WIZNEXT
             : button == PSBTN_FINISH ? ID_WIZFINISH
             : button == PSBTN_CANCEL ? IDCANCEL
                                      : 0;
    if (!id || !GetWidget())
        return FALSE;
    // Sent as a click, so it is handled like one from the real button. The button's enabled state
    // is not looked at, and TRUE says only that the click was sent.
    CNotify notify;
    notify.id = id;
    notify.code = BN_CLICKED;
    Notify(notify);
    return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
    QWidget* parent = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    if (!BuildWindow(parent ? parent->window() : nullptr, false))
        return -1;
    int result = RunModalLoop();
    // The page windows go but the page objects stay, so the caller can read their members after
    // DoModal, and a later DoModal makes the windows afresh.
    for (CPropertyPage* page : m_pages)
        page->DestroyWindow();
    DestroyWindow();
    // Both widgets were children of the sheet's window. Null tells AddPage, SetActivePage and
    // ShowHeader that there is no window to update.
    m_pTabs = nullptr;
    m_pHeader = nullptr;
    return result;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style) {
    if (parent)
        m_pParentWnd = parent;
    QWidget* parentWidget = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    // WS_CHILD counts only with a parent widget; without one the sheet becomes a top-level window
    // with its own buttons.
    bool child = (style & WS_CHILD) && parentWidget;
    if (!BuildWindow(child ? parentWidget : (parentWidget ? parentWidget->window() : nullptr), child))
        return FALSE;
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}
