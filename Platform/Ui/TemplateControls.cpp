/*
 * Builds Qt widgets from the controls of a dialog template and turns their signals and events into
 * Windows notification codes. CreateTemplateControls first makes every widget through
 * CreateTemplateControl, which picks a maker by window class and then applies id, style, order and
 * geometry. A second pass links neighbours: radio groups, label buddies and up-down buddies. At
 * run time the handlers end in SendNotify, which passes the code to the CWnd of the control's
 * parent widget. Style and order stay on the widget as properties, where ControlStyleOf and
 * ControlsInOrder read them.
 */
#include "Platform/Ui/TemplateControls.h"

#include "Platform/Ui/ButtonAccessibility.h"
#include "Platform/Ui/DialogUnits.h"
#include "Platform/Ui/EditLimit.h"
#include "Platform/Ui/EditReadOnly.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/WinUser.h"
#include "Platform/Ui/WindowHandles.h"
#include "Platform/Ui/Wnd.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QShortcutEvent>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kStyleProperty = "vqStyle";
constexpr const char* kOrderProperty = "vqOrder";

// Focus and click notifications that Qt gives as events rather than signals.
class EventNotifier : public QObject {
public:
    // The control to report for is the QObject parent, so the filter is deleted with it and the
    // watched widget may be a different one. A focus code of 0 means none, but STN_CLICKED is
    // itself 0, so an unwanted click is marked by UINT(-1) instead.
    EventNotifier(QObject* parent, UINT setFocus, UINT killFocus, UINT clicked)
        : QObject(parent), m_setFocus(setFocus), m_killFocus(killFocus), m_clicked(clicked) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(parent());
        if (event->type() == QEvent::FocusIn && m_setFocus)
            SendNotify(control, m_setFocus);
        else if (event->type() == QEvent::FocusOut && m_killFocus)
            SendNotify(control, m_killFocus);
        else if (event->type() == QEvent::MouseButtonRelease && m_clicked != UINT(-1))
            SendNotify(control, m_clicked);
        // The event is only observed: the base filter returns false, so the widget still handles
        // it.
        return QObject::eventFilter(watched, event);
    }

private:
    UINT m_setFocus, m_killFocus, m_clicked;
};

// A check box or radio button changes at once when its underlined letter is pressed, as on
// Windows: Qt's own handling changes it only a moment later, so a quick Enter after Alt+D closed
// the window with the box as it was.
class MnemonicClicksAtOnce : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut)
            return QObject::eventFilter(watched, event);
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Two controls sharing the letter: Qt moves the focus between them, as Windows does.
        if (!button || !button->isEnabled() || static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return QObject::eventFilter(watched, event);
        // The focus moves before the click, so the control losing it reports that before
        // BN_CLICKED goes out.
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        // Swallowing the event keeps Qt from clicking the button a second time, which would undo a
        // check box's change.
        return true;
    }
};

void WatchEvents(QWidget* control, QWidget* source, UINT setFocus, UINT killFocus, UINT clicked = UINT(-1)) {
    source->installEventFilter(new EventNotifier(control, setFocus, killFocus, clicked));
}

QWidget* MakeButton(const DialogTemplate::Control& control, QWidget* parent) {
    QString text = ToQt(control.text);
    // The button type is a number in the low bits, not a set of flags: BS_AUTORADIOBUTTON is 9 and
    // shares a bit with BS_DEFPUSHBUTTON, which is 1. It has to be masked out and compared whole.
    DWORD type = control.style & BS_TYPEMASK;
    QAbstractButton* button = nullptr;
    switch (type) {
    case BS_GROUPBOX:
        // A group box is no QAbstractButton and returns early, without the click connection below.
        return new QGroupBox(text, parent);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(text, parent);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(false); // groups follow WS_GROUP, set up after all controls exist
        button = radio;
        break;
    }
    default: {
        auto* push = new QPushButton(text, parent);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    // Qt emits clicked for the user's click and for click(), but not for setChecked, so a state
    // set by the program sends no BN_CLICKED.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        TakeFocusOnClick(button);
        SendNotify(button, BN_CLICKED);
    });
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        button->installEventFilter(new MnemonicClicksAtOnce(button));
    return button;
}

QWidget* MakeEdit(const DialogTemplate::Control& control, QWidget* parent) {
    bool border = (control.style & WS_BORDER) || (control.exStyle & WS_EX_CLIENTEDGE);
    if (control.style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(parent);
        SetEditReadOnly(edit, control.style & ES_READONLY);
        // Long lines wrap only when the template asks for no sideways scrolling; either
        // ES_AUTOHSCROLL or WS_HSCROLL turns wrapping off.
        edit->setLineWrapMode((control.style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                              : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((control.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
        if (!border)
            edit->setFrameShape(QFrame::NoFrame);
        // The template's text goes in before the signal is connected, so building the dialog sends
        // no EN_CHANGE for it. The single-line edit below gets the same effect by taking its text
        // in the constructor.
        edit->setPlainText(ToQt(control.text));
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { SendNotify(edit, EN_CHANGE); });
        WatchEvents(edit, edit->viewport(), EN_SETFOCUS, EN_KILLFOCUS);
        return edit;
    }
    auto* edit = new QLineEdit(ToQt(control.text), parent);
    edit->setFrame(border);
    if (control.style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    SetEditReadOnly(edit, control.style & ES_READONLY);
    if (control.style & ES_NUMBER)
        SetEditLimit(edit, 0, true);
    if (control.style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (control.style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Windows tells of every change of an edit's text, also one the program makes.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { SendNotify(edit, EN_CHANGE); });
    WatchEvents(edit, edit, EN_SETFOCUS, EN_KILLFOCUS);
    return edit;
}

QWidget* MakeStatic(const DialogTemplate::Control& control, QWidget* parent) {
    // As with buttons, the static type is a number under a mask; SS_NOTIFY, SS_CENTERIMAGE and
    // SS_SUNKEN are separate flags and are tested on the full style.
    DWORD type = control.style & SS_TYPEMASK;
    auto frame = [&](QFrame::Shape shape, QFrame::Shadow shadow) {
        auto* line = new QFrame(parent);
        line->setFrameShape(shape);
        line->setFrameShadow(shadow);
        return line;
    };
    switch (type) {
    case SS_ETCHEDHORZ:
        return frame(QFrame::HLine, QFrame::Sunken);
    case SS_ETCHEDVERT:
        return frame(QFrame::VLine, QFrame::Sunken);
    case SS_ETCHEDFRAME:
        return frame(QFrame::Box, QFrame::Sunken);
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        return frame(QFrame::Box, QFrame::Plain);
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        return frame(QFrame::Panel, QFrame::Plain);
    default:
        break;
    }
    auto* label = new QLabel(parent);
    // Plain text keeps Qt from reading a caption with angle brackets as rich text.
    label->setTextFormat(Qt::PlainText);
    // For an icon or bitmap the template's text names the picture, so it must not appear as a
    // caption.
    if (type != SS_ICON && type != SS_BITMAP)
        label->setText(ToQt(control.text));
    // Only these three types break lines; others, such as SS_LEFTNOWORDWRAP, run on and are cut at
    // the edge.
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    Qt::Alignment horizontal = type == SS_CENTER  ? Qt::AlignHCenter
                               : type == SS_RIGHT ? Qt::AlignRight
                                                  : Qt::AlignLeft;
    label->setAlignment(horizontal | ((control.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    if (control.style & SS_SUNKEN)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (control.style & SS_NOTIFY)
        WatchEvents(label, label, 0, 0, STN_CLICKED);
    return label;
}

QWidget* MakeListBox(const DialogTemplate::Control& control, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSortingEnabled(control.style & LBS_SORT);
    // The order of the tests decides when several styles are set: LBS_NOSEL wins over the rest,
    // and LBS_EXTENDEDSEL over LBS_MULTIPLESEL.
    if (control.style & LBS_NOSEL)
        list->setSelectionMode(QAbstractItemView::NoSelection);
    else if (control.style & LBS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (control.style & LBS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy((control.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    if (!(control.style & WS_BORDER) && !(control.exStyle & WS_EX_CLIENTEDGE))
        list->setFrameShape(QFrame::NoFrame);
    // Without LBS_NOTIFY the parent hears of neither selection changes nor double clicks.
    if (control.style & LBS_NOTIFY) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                         [list] { SendNotify(list, LBN_SELCHANGE); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                         [list] { SendNotify(list, LBN_DBLCLK); });
    }
    return list;
}

QWidget* MakeComboBox(const DialogTemplate::Control& control, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    // The low two bits hold the kind as a number: CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST
    // 3. Only the last has no edit field.
    DWORD kind = control.style & 0x3;
    combo->setEditable(kind != CBS_DROPDOWNLIST);
    if (combo->isEditable())
        combo->setCompleter(nullptr); // Windows does not complete what is typed
    // By default Qt adds typed text to the list on Enter; here the list changes only through the
    // program.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Both activated and textEdited fire for the user's actions only, so selecting an item or
    // setting the text from code sends nothing, as on Windows.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] { SendNotify(combo, CBN_SELCHANGE); });
    if (combo->lineEdit())
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                         [combo] { SendNotify(combo, CBN_EDITCHANGE); });
    WatchEvents(combo, combo, CBN_SETFOCUS, CBN_KILLFOCUS);
    return combo;
}

QWidget* MakeListView(const DialogTemplate::Control& control, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    // QTreeWidget starts with one column of its own; dropping it leaves just the columns added
    // later.
    list->setColumnCount(0);
    list->setHeaderHidden(control.style & LVS_NOCOLUMNHEADER);
    // LVS_NOSORTHEADER makes the sections unclickable, and with that the LVN_COLUMNCLICK
    // connection below stays silent.
    list->header()->setSectionsClickable(!(control.style & LVS_NOSORTHEADER));
    list->header()->setStretchLastSection(false);
    list->setSelectionMode((control.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                           : QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Windows tells old and new states of each row, selection and focus, as a row gives them up
    // before another takes them; Qt only that something changed.
    auto selected = std::make_shared<QSet<int>>();
    // The last reported selection and focused row (-1 for none) are shared between the two
    // handlers below. They are held by shared pointers because the handlers outlive this function
    // and must see each other's updates.
    auto focused = std::make_shared<int>(-1);
    auto send = [list](int row, UINT oldState, UINT newState) {
        CNotify notify;
        notify.item = row;
        notify.subItem = 0;
        notify.oldState = oldState;
        notify.newState = newState;
        SendNotify(list, LVN_ITEMCHANGED, notify);
    };
    auto currentRow = [list] {
        return list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
    };
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, list, [=] {
        QSet<int> now;
        for (QTreeWidgetItem* item : list->selectedItems())
            now.insert(list->indexOfTopLevelItem(item));
        // Comparing the old and new sets gives the rows to report. If rows 1 and 3 give way to row
        // 5 while the focus stays on 3, row 1 goes from selected to nothing, row 3 from selected
        // and focused to focused, and row 5 from nothing to selected.
        QList<int> lost, gained;
        for (int row : *selected)
            if (!now.contains(row))
                lost.append(row);
        for (int row : now)
            if (!selected->contains(row))
                gained.append(row);
        // A QSet has no fixed order; sorting makes the notifications run from the top row down.
        std::sort(lost.begin(), lost.end());
        std::sort(gained.begin(), gained.end());
        *selected = now;
        // Both shared records are brought up to date before the first notification goes out. A
        // handler that changes the selection or focus in reply is then compared with the new
        // state, and nothing is reported twice.
        const int wasFocused = *focused;
        const int current = currentRow();
        *focused = current;
        auto focus = [](int row, int at) { return row == at ? LVIS_FOCUSED : 0u; };
        for (int row : lost)
            send(row, LVIS_SELECTED | focus(row, wasFocused), focus(row, current));
        for (int row : gained)
            send(row, focus(row, wasFocused), LVIS_SELECTED | focus(row, current));
    });
    // The focus moving without the selection (a mouse press before it selects, Ctrl with the arrows).
    QObject::connect(list, &QTreeWidget::currentItemChanged, list, [=] {
        const int wasFocused = *focused;
        const int current = currentRow();
        // The selection handler above may already have reported this move of the focus.
        if (current == wasFocused)
            return;
        *focused = current;
        auto state = [&](int row) { return selected->contains(row) ? LVIS_SELECTED : 0u; };
        // The row that had the focus may have been removed since, so its number is checked against
        // the current count before it is reported.
        if (wasFocused >= 0 && wasFocused < list->topLevelItemCount())
            send(wasFocused, state(wasFocused) | LVIS_FOCUSED, state(wasFocused));
        if (current >= 0)
            send(current, state(current), state(current) | LVIS_FOCUSED);
    });
    QObject::connect(list, &QTreeWidget::itemChanged, list, [list](QTreeWidgetItem* item, int column) {
        // itemChanged also fires for text and other data, so the last reported check state is kept
        // in a role of the item and compared. An item with nothing recorded yet is reported
        // whatever its state.
        constexpr int kLastCheck = Qt::UserRole + 1;
        if (column != 0 || !(item->flags() & Qt::ItemIsUserCheckable))
            return;
        bool now = item->checkState(0) == Qt::Checked;
        QVariant last = item->data(0, kLastCheck);
        if (last.isValid() && last.toBool() == now)
            return;
        // Storing the role makes Qt emit itemChanged again from inside this call. The nested call
        // finds the recorded state equal to the current one and returns, so this must come before
        // the notification and must not be skipped.
        item->setData(0, kLastCheck, now);
        CNotify notify;
        notify.item = list->indexOfTopLevelItem(item);
        notify.subItem = 0;
        // The whole state, as Windows gives it: the row's selection and focus stay as they are.
        const UINT kept =
            (item->isSelected() ? LVIS_SELECTED : 0u) | (list->currentItem() == item ? LVIS_FOCUSED : 0u);
        // State image 1 is the empty box and 2 the checked one, shifted into bits 12 and up:
        // checking a row sends old 0x1000 and new 0x2000, each with the kept bits added.
        notify.oldState = INDEXTOSTATEIMAGEMASK(now ? 1 : 2) | kept;
        notify.newState = INDEXTOSTATEIMAGEMASK(now ? 2 : 1) | kept;
        SendNotify(list, LVN_ITEMCHANGED, notify);
    });
    // Makes one handler for each code, since single and double clicks differ in nothing else.
    auto click = [list](UINT code) {
        return [list, code](QTreeWidgetItem* item, int column) {
            CNotify notify;
            notify.item = list->indexOfTopLevelItem(item);
            notify.subItem = column;
            SendNotify(list, code, notify);
        };
    };
    QObject::connect(list, &QTreeWidget::itemClicked, list, click(NM_CLICK));
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list, click(NM_DBLCLK));
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list, [list](int column) {
        CNotify notify;
        notify.subItem = column;
        SendNotify(list, LVN_COLUMNCLICK, notify);
    });
    return list;
}

QWidget* MakeTreeView(const DialogTemplate::Control& control, QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(control.style & TVS_LINESATROOT);
    // The signal follows the current item, so a selection made by the program is reported as well.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [tree] { SendNotify(tree, TVN_SELCHANGED); });
    return tree;
}

QWidget* MakeDateTime(const DialogTemplate::Control& control, QWidget* parent) {
    auto* picker = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    // DTS_TIMEFORMAT is 0x9 and includes the bit of DTS_UPDOWN, which is 0x1. A plain bit test
    // would take a date picker with arrows for a time picker, so the whole value is compared.
    if ((control.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    } else {
        picker->setDisplayFormat(QLocale::system().dateFormat(
            (control.style & DTS_LONGDATEFORMAT) ? QLocale::LongFormat : QLocale::ShortFormat));
        picker->setCalendarPopup(!(control.style & DTS_UPDOWN));
    }
    QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, picker,
                     [picker] { SendNotify(picker, DTN_DATETIMECHANGE); });
    return picker;
}

QWidget* MakeProgress(const DialogTemplate::Control& control, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    // A new QProgressBar has no valid value until one is set; 0 gives an empty bar.
    bar->setValue(0);
    bar->setTextVisible(false);
    if (control.style & PBS_VERTICAL)
        bar->setOrientation(Qt::Vertical);
    return bar;
}

QWidget* MakeUpDown(const DialogTemplate::Control& control, QWidget* parent) {
    // A scroll bar without room for its slider is an up-down control: two arrows and a value.
    auto* arrows = new QScrollBar((control.style & UDS_HORZ) ? Qt::Horizontal : Qt::Vertical, parent);
    arrows->setRange(0, 100);
    arrows->setPageStep(1);
    arrows->setInvertedAppearance(true); // the up arrow counts up
    arrows->setInvertedControls(false);
    QObject::connect(arrows, &QScrollBar::valueChanged, arrows, [arrows](int value) {
        // The style is read when the value changes because CreateTemplateControl stores it only
        // after this function has returned. The buddy is looked up just as late, since it is
        // linked in the second pass or by SetBuddy.
        if (ControlStyleOf(arrows) & UDS_SETBUDDYINT) {
            auto buddy = static_cast<quintptr>(arrows->property("vqBuddy").toULongLong());
            // Only a single-line edit is filled in. Its textChanged signal sends EN_CHANGE before
            // the UDN_DELTAPOS below.
            if (auto* edit = qobject_cast<QLineEdit*>(WidgetOf(reinterpret_cast<HWND>(buddy))))
                edit->setText(QString::number(value));
        }
        SendNotify(arrows, UDN_DELTAPOS);
    });
    return arrows;
}

} // namespace

// Overwrites id, code and from in the details, so callers fill in only what belongs to their code,
// such as row and column. A control without a parent widget, or whose parent has no permanent
// CWnd, sends nothing.
void SendNotify(QWidget* control, UINT code, CNotify details) {
    if (!control || !control->parentWidget())
        return;
    CWnd* parent = CWnd::FromHandlePermanent(HandleOf(control->parentWidget()));
    if (!parent)
        return;
    details.id = ControlIdOf(control);
    details.code = code;
    details.from = HandleOf(control);
    parent->Notify(details);
}

// A null widget, or one not made from a template, gives 0, so every style test on it fails.
DWORD ControlStyleOf(const QWidget* widget) {
    QVariant style = widget ? widget->property(kStyleProperty) : QVariant();
    return style.isValid() ? static_cast<DWORD>(style.toUInt()) : 0;
}

std::vector<QWidget*> ControlsInOrder(QWidget* parent) {
    std::vector<QWidget*> controls;
    if (!parent)
        return controls;
    // Raising or lowering a widget reorders Qt's child list, so the template's order is taken from
    // the stored number. Children without one, which did not come from a template, are left out.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->property(kOrderProperty).isValid())
            controls.push_back(child);
    std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
        return a->property(kOrderProperty).toInt() < b->property(kOrderProperty).toInt();
    });
    return controls;
}

QWidget* CreateTemplateControl(const DialogTemplate::Control& control, QWidget* parent, CSize baseUnits) {
    QWidget* widget;
    if (control.Is("BUTTON"))
        widget = MakeButton(control, parent);
    else if (control.Is("EDIT"))
        widget = MakeEdit(control, parent);
    else if (control.Is("STATIC"))
        widget = MakeStatic(control, parent);
    else if (control.Is("LISTBOX"))
        widget = MakeListBox(control, parent);
    else if (control.Is("COMBOBOX"))
        widget = MakeComboBox(control, parent);
    else if (control.Is("SysListView32"))
        widget = MakeListView(control, parent);
    else if (control.Is("SysTreeView32"))
        widget = MakeTreeView(control, parent);
    else if (control.Is("SysDateTimePick32"))
        widget = MakeDateTime(control, parent);
    else if (control.Is("msctls_progress32"))
        widget = MakeProgress(control, parent);
    else if (control.Is("msctls_updown32"))
        widget = MakeUpDown(control, parent);
    else {
        // Controls without a stand-in yet (a browser, a rich edit) keep their place as an empty frame.
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        widget = frame;
    }
    SetControlId(widget, control.id);
    widget->setProperty(kStyleProperty, static_cast<uint>(control.style));
    // The new widget is already among the children, so the first in an empty parent gets 1 and the
    // next 2. If a child is deleted between two creations, numbers can repeat; the stable sort in
    // ControlsInOrder then keeps Qt's order for them.
    widget->setProperty(kOrderProperty,
                        static_cast<int>(parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()));
    // Corners are converted rather than sizes: x 7 with cx 50 goes in as 7 to 57, and the width is
    // the difference afterwards.
    CRect pixels =
        MapDialogRect(CRect(control.x, control.y, control.x + control.cx, control.y + control.cy), baseUnits);
    int height = pixels.Height();
    // A combo box's template height is that of its open list; the closed box is as high as its font needs.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        height = combo->sizeHint().height();
        // What the template's height leaves below the closed box is divided into text lines: 120
        // pixels less a box of 24, at 16 a line, shows 6 rows. A height smaller than the box still
        // gives one row, and the inner minimum prevents division by zero.
        combo->setMaxVisibleItems(
            std::max(1, (pixels.Height() - height) / std::max(1, combo->fontMetrics().height())));
    }
    widget->setGeometry(pixels.left, pixels.top, pixels.Width(), height);
    widget->setEnabled(!(control.style & WS_DISABLED));
    // Hiding explicitly matters: a child that was never hidden would appear when its parent is
    // shown.
    widget->setVisible(control.style & WS_VISIBLE);
    // In effect this changes buttons alone: without WS_TABSTOP they take the focus by mouse but
    // are passed over by Tab. Other widgets are given the policy they already have.
    if (!(control.style & WS_TABSTOP) && !qobject_cast<QLabel*>(widget) && !qobject_cast<QFrame*>(widget))
        widget->setFocusPolicy(qobject_cast<QAbstractButton*>(widget) ? Qt::ClickFocus
                                                                      : widget->focusPolicy());
    HandleOf(widget);
    return widget;
}

void CreateTemplateControls(const DialogTemplate& dialog, QWidget* parent, CSize baseUnits) {
    std::vector<QWidget*> widgets;
    for (const DialogTemplate::Control& control : dialog.controls)
        widgets.push_back(CreateTemplateControl(control, parent, baseUnits));

    QButtonGroup* group = nullptr;
    for (size_t i = 0; i < widgets.size(); ++i) {
        // Widgets were added in template order, so one index serves both lists.
        const DialogTemplate::Control& control = dialog.controls[i];
        if (i == 0 || (control.style & WS_GROUP))
            group = nullptr;
        // A group runs from one WS_GROUP control to the next, and is created only when a radio
        // button turns up in it. Radio buttons A and B followed by C with WS_GROUP and D form two
        // groups, so choosing D clears C but leaves A and B alone. Controls of other kinds in
        // between do not end a group.
        if (auto* radio = qobject_cast<QRadioButton*>(widgets[i])) {
            if (!group) {
                group = new QButtonGroup(parent);
                group->setExclusive(true);
            }
            group->addButton(radio);
        }
        // A label's access key moves the focus to the control after it.
        if (auto* label = qobject_cast<QLabel*>(widgets[i]); label && i + 1 < widgets.size())
            if (!(control.style & SS_NOPREFIX) && control.text.Find('&') >= 0)
                label->setBuddy(widgets[i + 1]);
        // An up-down control with UDS_AUTOBUDDY takes the control just before it in the template.
        // Its handle is stored as a number, in the form that GetBuddy and the valueChanged handler
        // read back.
        if (auto* arrows = qobject_cast<QScrollBar*>(widgets[i]);
            arrows && i > 0 && (control.style & UDS_AUTOBUDDY))
            arrows->setProperty("vqBuddy", QVariant::fromValue<qulonglong>(
                                               reinterpret_cast<quintptr>(HandleOf(widgets[i - 1]))));
    }
}
