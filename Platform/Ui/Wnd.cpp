/*
 * Carries out the CWnd window calls on Qt widgets. A CWnd keeps a handle and looks the widget up
 * again when it needs it, so a call made after the widget is gone finds null instead of a dead
 * pointer. Register ties a handle to a lasting object; FromHandle makes a temporary one for a
 * handle that has none. Notifications reach Notify, which picks a handler by control id and code.
 * A modal run starts in RunModalLoop and ends through EndModalLoop, which DestroyWindow also
 * calls.
 */
#include "Platform/Ui/Wnd.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/WindowHandles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace {

// Objects registered for a handle. The map does not own them, so Unregister has to take an object
// out before it dies; g_temporary below does own its wrappers.
std::unordered_map<HWND, CWnd*> g_permanent;
std::unordered_map<HWND, std::unique_ptr<CWnd>> g_temporary;
CWnd::ModalHook g_modalHook;

bool IsMultiLine(const QWidget* widget) {
    return qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

void SetWidgetText(QWidget* widget, const CString& text) {
    QString qtext = ToQt(text);
    if (widget->isWindow()) {
        widget->setWindowTitle(qtext);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qtext);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(qtext);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(qtext);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        multi->setPlainText(qtext.remove(QLatin1Char('\r'))); // Windows keeps CR LF, Qt a line feed
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(qtext);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A list-only combo cannot hold free text, so the matching item is selected, ignoring
        // case. Without a match findText gives -1, which clears the selection.
        if (combo->isEditable())
            combo->setEditText(qtext);
        else
            combo->setCurrentIndex(combo->findText(qtext, Qt::MatchFixedString));
    } else {
        widget->setWindowTitle(qtext);
    }
}

CString WidgetText(const QWidget* widget) {
    if (widget->isWindow())
        return FromQt(widget->windowTitle());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return FromQt(button->text());
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return FromQt(label->text());
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return FromQt(edit->text());
    if (IsMultiLine(widget)) {
        // Reverses the change made in SetWidgetText: the three characters a, line feed, b come
        // back as four, so lengths count both CR and LF.
        QString text = static_cast<const QPlainTextEdit*>(widget)->toPlainText();
        return FromQt(text.replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    }
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return FromQt(group->title());
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return FromQt(combo->currentText());
    if (auto* date = qobject_cast<const QDateTimeEdit*>(widget))
        return FromQt(date->text());
    return FromQt(widget->windowTitle());
}

} // namespace

CWnd::~CWnd() {
    // Timers go first because their callbacks hold this object's address. A QPointer whose timer
    // died with its widget is null, and deleting null does nothing.
    for (auto& [id, timer] : m_timers)
        delete timer.data();
    if (m_bOwnsWidget)
        ReleaseWidget();
    Unregister();
}

QWidget* CWnd::GetWidget() const {
    return WidgetOf(m_hWnd);
}

void CWnd::Register(HWND handle) {
    m_hWnd = handle;
    if (handle) {
        g_permanent[handle] = this;
        g_temporary.erase(handle);
    }
}

void CWnd::Unregister() {
    auto found = g_permanent.find(m_hWnd);
    // Another object may have registered the same handle since, and a temporary wrapper never puts
    // itself in this map; neither may remove someone else's entry.
    if (found != g_permanent.end() && found->second == this)
        g_permanent.erase(found);
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND handle) {
    auto found = g_permanent.find(handle);
    return found == g_permanent.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND handle) {
    if (!handle)
        return nullptr;
    if (CWnd* permanent = FromHandlePermanent(handle))
        return permanent;
    // Wrappers whose widgets are gone are dropped here, so a returned pointer is fit for immediate
    // use, not for keeping.
    for (auto it = g_temporary.begin(); it != g_temporary.end();)
        it = WidgetOf(it->first) ? std::next(it) : g_temporary.erase(it);
    auto& temporary = g_temporary[handle];
    // The subscript leaves an empty entry for a new handle. The handle is then written directly,
    // because Register would make the wrapper permanent and erase it from this map.
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        temporary->m_hWnd = handle;
    }
    return temporary.get();
}

BOOL CWnd::Attach(HWND handle) {
    if (!handle || m_hWnd)
        return FALSE;
    Register(handle);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND handle = m_hWnd;
    Unregister();
    m_bOwnsWidget = false;
    return handle;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    QWidget* control = parent ? FindControl(parent->GetWidget(), static_cast<int>(id)) : nullptr;
    return control ? Attach(HandleOf(control)) : FALSE;
}

void CWnd::TakeWidget(QWidget* widget) {
    Register(HandleOf(widget));
    m_bOwnsWidget = true;
}

void CWnd::ReleaseWidget() {
    QWidget* widget = GetWidget();
    m_bOwnsWidget = false;
    if (!widget)
        return;
    ForgetHandle(m_hWnd);
    // Deletion is deferred, so descendants would otherwise still be found by handle until then.
    // HandleOf gives a number to a child that had none, and it is forgotten at once.
    for (QWidget* child : widget->findChildren<QWidget*>())
        ForgetHandle(HandleOf(child));
    widget->hide();
    // Later, not now: the window may be closing from inside one of its own handlers.
    widget->deleteLater();
}

CWnd* CWnd::GetDlgItem(int id) const {
    QWidget* control = FindControl(GetWidget(), id);
    return control ? FromHandle(HandleOf(control)) : nullptr;
}

int CWnd::GetDlgCtrlID() const {
    return ControlIdOf(GetWidget());
}

CWnd* CWnd::GetParent() const {
    QWidget* widget = GetWidget();
    return widget && widget->parentWidget() ? FromHandle(HandleOf(widget->parentWidget())) : nullptr;
}

void CWnd::SetWindowText(const CString& text) {
    if (QWidget* widget = GetWidget())
        SetWidgetText(widget, text);
}

CString CWnd::GetWindowText() const {
    QWidget* widget = GetWidget();
    return widget ? WidgetText(widget) : CString();
}

void CWnd::SetDlgItemText(int id, const CString& text) {
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    CWnd* item = GetDlgItem(id);
    text = item ? item->GetWindowText() : CString();
    return text.GetLength();
}

CString CWnd::GetDlgItemText(int id) const {
    CString text;
    GetDlgItemText(id, text);
    return text;
}

// Trims the text, then demands that the whole of it be a number in range; otherwise it returns 0,
// which only translated tells apart from a real 0. " 42 " gives 42, "42a" fails at the a, and a
// signed "-5" returns 4294967291, to be cast back to int.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    CString text = GetDlgItemText(id);
    text.Trim();
    const char* start = text.GetString();
    char* end = nullptr;
    errno = 0;
    long long value =
        isSigned ? std::strtoll(start, &end, 10) : static_cast<long long>(std::strtoull(start, &end, 10));
    // An unsigned "-1" is wrapped by strtoull to its largest value, which the cast turns into -1,
    // and value >= 0 rejects it.
    bool ok = !text.IsEmpty() && end && *end == '\0' && errno == 0 &&
              (isSigned ? value >= INT32_MIN && value <= INT32_MAX : value >= 0 && value <= UINT32_MAX);
    if (translated)
        *translated = ok;
    return ok ? static_cast<UINT>(value) : 0;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    CString text;
    if (isSigned)
        text.Format("%d", static_cast<int>(value));
    else
        text.Format("%u", value);
    SetDlgItemText(id, text);
}

void CWnd::CheckDlgButton(int id, UINT check) {
    auto* button = qobject_cast<QAbstractButton*>(FindControl(GetWidget(), id));
    if (!button || !button->isCheckable())
        return;
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        box->setCheckState(check == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : check                    ? Qt::Checked
                                                      : Qt::Unchecked);
        return;
    }
    bool exclusive = button->group() && button->group()->exclusive();
    if (exclusive)
        button->group()->setExclusive(false); // an exclusive group refuses to clear its last button
    button->setChecked(check != BST_UNCHECKED);
    if (exclusive)
        button->group()->setExclusive(true);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(FindControl(GetWidget(), id));
    if (!button)
        return BST_UNCHECKED;
    if (auto* box = qobject_cast<QCheckBox*>(button))
        return box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
               : box->isChecked()                        ? BST_CHECKED
                                                         : BST_UNCHECKED;
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// With 10 to 12 and checkId 11, buttons 10 and 12 are cleared, then 11 is set. checkId is checked
// even when it lies outside the range.
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (id != checkId)
            CheckDlgButton(id, BST_UNCHECKED);
    CheckDlgButton(checkId, BST_CHECKED);
}

// The lowest checked id wins. A result of 0 means none, so a button with id 0 cannot be told apart
// from no choice.
int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    return 0;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    BOOL wasDisabled = !widget->isEnabled();
    widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* widget = GetWidget();
    return widget && widget->isEnabled();
}

BOOL CWnd::ShowWindow(int command) {
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    // isHidden reads the widget's own state, so a shown child of a hidden parent counts as visible
    // here, while IsWindowVisible also needs its ancestors shown.
    BOOL wasVisible = !widget->isHidden();
    switch (command) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        widget->isWindow() ? widget->showNormal() : widget->show();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* widget = GetWidget();
    return widget && widget->isVisible();
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    if (widget->isWindow()) {
        // A top-level window's rectangle includes its frame; Qt sizes the inside.
        QSize frame = widget->frameGeometry().size() - widget->size();
        // With 16 by 39 pixels of frame, a request for 400 by 300 makes the inside 384 by 261. A
        // request smaller than the frame is held at 0.
        widget->move(x, y);
        widget->resize(std::max(0, width - frame.width()), std::max(0, height - frame.height()));
    } else {
        widget->setGeometry(x, y, width, height);
    }
    if (repaint)
        widget->update();
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    QWidget* owner = alternateOwner ? alternateOwner->GetWidget() : widget->parentWidget();
    QRect area = owner ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size())
                       : (widget->screen() ? widget->screen()->availableGeometry() : QRect());
    QRect frame = widget->frameGeometry();
    // For a 400 by 300 frame in an 800 by 600 area at the origin, QRect::center is (399, 299), so
    // the corner lands at (199, 149).
    QPoint topLeft = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
    if (!widget->isWindow() && widget->parentWidget())
        topLeft = widget->parentWidget()->mapFromGlobal(topLeft);
    widget->move(topLeft);
}

void CWnd::GetClientRect(CRect* rect) const {
    QWidget* widget = GetWidget();
    *rect = widget ? CRect(0, 0, widget->width(), widget->height()) : CRect();
}

void CWnd::GetWindowRect(CRect* rect) const {
    QWidget* widget = GetWidget();
    if (!widget) {
        *rect = CRect();
        return;
    }
    if (widget->isWindow()) {
        // Right and bottom are computed from the size because QRect::right() is left + width - 1,
        // one short of the exclusive edge a Windows rectangle uses.
        QRect frame = widget->frameGeometry();
        *rect = CRect(frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height());
        return;
    }
    QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    *rect = CRect(origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height());
}

void CWnd::ScreenToClient(CPoint* point) const {
    if (QWidget* widget = GetWidget()) {
        QPoint local = widget->mapFromGlobal(QPoint(point->x, point->y));
        *point = CPoint(local.x(), local.y());
    }
}

void CWnd::ScreenToClient(CRect* rect) const {
    CPoint topLeft = rect->TopLeft(), bottomRight = rect->BottomRight();
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *rect = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void CWnd::ClientToScreen(CPoint* point) const {
    if (QWidget* widget = GetWidget()) {
        QPoint global = widget->mapToGlobal(QPoint(point->x, point->y));
        *point = CPoint(global.x(), global.y());
    }
}

void CWnd::ClientToScreen(CRect* rect) const {
    CPoint topLeft = rect->TopLeft(), bottomRight = rect->BottomRight();
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    *rect = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

// update() only queues a paint, and several requests may merge into one; UpdateWindow paints at
// once through repaint().
void CWnd::Invalidate(BOOL) {
    if (QWidget* widget = GetWidget())
        widget->update();
}

void CWnd::UpdateWindow() {
    if (QWidget* widget = GetWidget())
        widget->repaint();
}

CWnd* CWnd::SetFocus() {
    CWnd* previous = GetFocus();
    if (QWidget* widget = GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? FromHandle(HandleOf(focus)) : nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (!GetWidget())
        return FALSE;
    for (auto& [id, timer] : m_timers)
        delete timer.data();
    m_timers.clear();
    // Comes before ReleaseWidget and Unregister because EndModalLoop hides the widget through the
    // handle they take away. A waiting RunModalLoop then returns IDCANCEL.
    if (m_pModalLoop)
        EndModalLoop(IDCANCEL);
    ReleaseWidget();
    Unregister();
    return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT milliseconds) {
    QWidget* widget = GetWidget();
    if (!widget)
        return 0;
    QPointer<QTimer>& timer = m_timers[id];
    // An id already in use keeps its timer, which start() restarts with the new interval. The
    // timer is a child of the widget and dies with it; the QPointer then reads null and a new
    // timer is made.
    if (!timer) {
        timer = new QTimer(widget);
        QObject::connect(timer.data(), &QTimer::timeout, widget, [this, id] { OnTimer(id); });
    }
    timer->start(static_cast<int>(milliseconds));
    return id == 0 ? 1 : id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto found = m_timers.find(id);
    if (found == m_timers.end())
        return FALSE;
    bool existed = !found->second.isNull();
    delete found->second.data();
    m_timers.erase(found);
    return existed;
}

void CWnd::On(UINT code, int id, Handler handler) {
    m_handlers[{id, code}] = [handler = std::move(handler)](const CNotify&) { handler(); };
}

void CWnd::On(UINT code, int id, NotifyHandler handler) {
    m_handlers[{id, code}] = std::move(handler);
}

void CWnd::Notify(const CNotify& notify) {
    auto found = m_handlers.find({notify.id, notify.code});
    if (found != m_handlers.end()) {
        // A notification that Admits turns down is dropped; it does not fall through to
        // DefaultNotify.
        if (!Admits(notify))
            return;
        NotifyHandler handler = found->second; // a handler may register others meanwhile
        handler(notify);
        return;
    }
    DefaultNotify(notify);
}

void CWnd::PostCommand(int id, UINT code) {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    HWND self = m_hWnd;
    // The widget is the timer's context, so the call is cancelled if the widget is destroyed
    // first. The handle is looked up again in case the CWnd went away meanwhile; a temporary
    // wrapper is not found and gets nothing.
    QTimer::singleShot(0, widget, [self, id, code] {
        if (CWnd* window = FromHandlePermanent(self)) {
            CNotify notify;
            notify.id = id;
            notify.code = code;
            window->Notify(notify);
        }
    });
}

int CWnd::RunModalLoop() {
    QWidget* widget = GetWidget();
    // EndModalLoop may have run before this call; its result is then returned without showing the
    // window.
    if (m_bModalEnded || !widget)
        return m_nModalResult;
    if (!IsDisplayWanted() && !g_modalHook) {
        // Work already queued, such as a PostCommand, gets a chance to end the window. If it does
        // not, the window is logged and cancelled instead of waiting in a loop for input.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (!m_bModalEnded) {
            WriteUnattendedLine("Window not shown in an unattended run: " + GetWindowText());
            EndModalLoop(IDCANCEL);
        }
        return m_nModalResult;
    }
    widget->setWindowModality(Qt::ApplicationModal);
    widget->show();
    widget->activateWindow();
    if (g_modalHook) {
        ModalHook hook = g_modalHook;
        HWND self = m_hWnd;
        // The zero timer fires once events are processed again, normally inside loop.exec below,
        // so the hook meets a running loop that EndModalLoop can quit.
        QTimer::singleShot(0, widget, [hook, self] {
            if (CWnd* window = FromHandlePermanent(self))
                hook(*window);
        });
    }
    QEventLoop loop;
    m_pModalLoop = &loop;
    // Showing the window can run handlers that end it. m_pModalLoop was still null then, so
    // nothing would quit a loop entered now.
    if (!m_bModalEnded)
        loop.exec(QEventLoop::DialogExec);
    // The loop lives on the stack, so the pointer must not survive it. The CWnd itself has to
    // outlive the loop, as its result is read next.
    m_pModalLoop = nullptr;
    return m_nModalResult;
}

// Works with or without a running loop: result and flag are stored first, then a loop that exists
// is told to quit. A later call overwrites the result.
void CWnd::EndModalLoop(int result) {
    m_nModalResult = result;
    m_bModalEnded = true;
    if (QWidget* widget = GetWidget())
        widget->hide();
    if (m_pModalLoop)
        m_pModalLoop->quit();
}

// The caller keeps the returned hook to put it back afterwards; passing an empty one turns hooking
// off.
CWnd::ModalHook CWnd::SetModalHook(ModalHook hook) {
    ModalHook previous = std::move(g_modalHook);
    g_modalHook = std::move(hook);
    return previous;
}
