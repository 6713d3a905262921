#include "Platform/Ui/TrayIcon.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/Wnd.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

struct TrayEntry {
    TrayIconState state;
    QPointer<QSystemTrayIcon> tray;
    // The icon's own window in an XEmbed tray (X11 without a StatusNotifierItem host).
    QPointer<QWidget> dockedWindow;
};

// Window thread only, like the windows themselves.
std::map<std::pair<HWND, UINT>, TrayEntry>& Entries() {
    static std::map<std::pair<HWND, UINT>, TrayEntry> entries;
    return entries;
}

std::atomic<bool> g_allowed{true};

bool IsTrayWanted() {
    return g_allowed.load() && IsDisplayWanted() && QSystemTrayIcon::isSystemTrayAvailable();
}

UINT MouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    default:
        return 0;
    }
}

// Tells the window of a click on its icon.
void Deliver(HWND window, UINT id, QSystemTrayIcon::ActivationReason why) {
    auto entry = Entries().find(std::make_pair(window, id));
    CWnd* owner = CWnd::FromHandlePermanent(window);
    const UINT mouse = MouseMessage(why);
    if (entry == Entries().end() || !owner || !mouse || !entry->second.state.callbackMessage)
        return;
    CNotify notify;
    notify.id = static_cast<int>(id);
    notify.code = entry->second.state.callbackMessage;
    notify.item = static_cast<int>(mouse);
    owner->Notify(notify);
}

// What the pointer did over a window, as the X server reports it to Qt.
struct PointerEvent {
    enum class Kind { Press, Release, Motion, Enter, Leave } kind = Kind::Motion;
    uint32_t button = 0;
    uint32_t window = 0;
};

// The X Input 2 device event as it comes in a generic event: its fields up to the event window
// (XIDeviceEvent on the wire; libxcb-xinput's header is not among the build's packages). An enter
// or leave event has its window at the same place.
struct InputDeviceEvent {
    uint8_t responseType;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType;
    uint16_t deviceId;
    uint32_t time;
    uint32_t detail;
    uint32_t root;
    uint32_t event;
};

// The major opcode of the X Input extension on the application's connection, 0 without one. Qt
// takes the mouse from it when the server has version 2.2 or later, and core events otherwise.
uint8_t InputExtensionOpcode() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return 0;
    static constexpr char kName[] = "XInputExtension";
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof(kName) - 1, kName), nullptr);
    const uint8_t opcode = reply && reply->present ? reply->major_opcode : 0;
    free(reply);
    return opcode;
}

// The core events of the pointer and those of X Input 2 have the same numbers: 4 press, 5 release,
// 6 motion, 7 enter, 8 leave.
std::optional<PointerEvent::Kind> KindOf(uint16_t code) {
    using Kind = PointerEvent::Kind;
    switch (code) {
    case XCB_BUTTON_PRESS:
        return Kind::Press;
    case XCB_BUTTON_RELEASE:
        return Kind::Release;
    case XCB_MOTION_NOTIFY:
        return Kind::Motion;
    case XCB_ENTER_NOTIFY:
        return Kind::Enter;
    case XCB_LEAVE_NOTIFY:
        return Kind::Leave;
    default:
        return std::nullopt;
    }
}

std::optional<PointerEvent> PointerOf(const xcb_generic_event_t& event, uint8_t inputOpcode) {
    // The detail field is the button only in a press or release.
    const auto make = [](PointerEvent::Kind kind, uint32_t detail, uint32_t window) {
        const bool button = kind == PointerEvent::Kind::Press || kind == PointerEvent::Kind::Release;
        return PointerEvent{kind, button ? detail : 0, window};
    };
    const uint8_t code = event.response_type & 0x7F;
    if (const auto kind = KindOf(code)) {
        // Up to the event window they share the layout of a button press.
        const auto& core = reinterpret_cast<const xcb_button_press_event_t&>(event);
        return make(*kind, core.detail, core.event);
    }
    if (code != XCB_GE_GENERIC || !inputOpcode)
        return std::nullopt;
    const auto& device = reinterpret_cast<const InputDeviceEvent&>(event);
    const auto kind = device.extension == inputOpcode ? KindOf(device.eventType) : std::nullopt;
    if (!kind)
        return std::nullopt;
    return make(*kind, device.detail, device.event);
}

// An icon docked in an XEmbed tray is a top-level window of Qt's own, and Qt drops every click on
// it, and the pointer's moves that would bring up its tip, while a modal window is up - and the
// program's main window is one. So the clicks and the hovering are taken from the X events before
// Qt looks at them.
class DockedClicks : public QAbstractNativeEventFilter {
public:
    explicit DockedClicks(uint8_t inputOpcode) : m_inputOpcode(inputOpcode) {
        m_tipTimer.setSingleShot(true);
        QObject::connect(&m_tipTimer, &QTimer::timeout, [this] { ShowTip(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        const auto pointer = PointerOf(*static_cast<const xcb_generic_event_t*>(message), m_inputOpcode);
        if (!pointer)
            return false;
        using Kind = PointerEvent::Kind;
        const auto docked = DockedAt(pointer->window);
        if (pointer->kind == Kind::Motion || pointer->kind == Kind::Enter || pointer->kind == Kind::Leave) {
            Hover(docked && pointer->kind != Kind::Leave ? pointer->window : 0);
            return false;
        }
        Hover(0);
        const QSystemTrayIcon::ActivationReason why =
            pointer->button == XCB_BUTTON_INDEX_1   ? QSystemTrayIcon::Trigger
            : pointer->button == XCB_BUTTON_INDEX_3 ? QSystemTrayIcon::Context
                                                    : QSystemTrayIcon::Unknown;
        // An open menu closes on a click outside it, the icon too: Qt does that.
        if (!docked || why == QSystemTrayIcon::Unknown || QApplication::activePopupWidget())
            return false;
        // With X Input 2 the master pointer and the device under it both report each event.
        if (pointer->kind == Kind::Press) {
            m_lastPress = *pointer;
            m_pressOpen = true;
            return true;
        }
        // The click counts when its button comes up: a menu opened at the press would take the
        // release, which may come a while later on a busy machine, as a click outside it.
        if (!m_pressOpen || pointer->button != m_lastPress.button || pointer->window != m_lastPress.window)
            return true;
        m_pressOpen = false;
        // Not from inside Qt's reading of the X events: the window may open a menu.
        const auto [window, id] = *docked;
        QTimer::singleShot(0, Entries().at(*docked).tray.data(),
                           [window, id, why] { Deliver(window, id, why); });
        return true;
    }

private:
    // The icon whose docked window this is.
    static std::optional<std::pair<HWND, UINT>> DockedAt(uint32_t window) {
        for (const auto& [key, entry] : Entries())
            if (entry.dockedWindow && entry.tray && entry.dockedWindow->internalWinId() == window)
                return key;
        return std::nullopt;
    }

    // The pointer rests on a docked icon (its window) or left them all (0): its tip comes after
    // the usual delay and goes when the pointer leaves or clicks.
    void Hover(uint32_t window) {
        if (window && window == m_hovered)
            return;
        m_hovered = window;
        m_tipTimer.stop();
        if (m_tipShown) {
            QToolTip::hideText();
            m_tipShown = false;
        }
        if (window)
            m_tipTimer.start(kTipDelayMs);
    }

    void ShowTip() {
        const auto docked = DockedAt(m_hovered);
        if (!docked)
            return;
        const TrayEntry& entry = Entries().at(*docked);
        if (entry.state.tip.IsEmpty())
            return;
        QToolTip::showText(QCursor::pos(), ToQt(entry.state.tip), entry.dockedWindow.data());
        m_tipShown = true;
    }

    static constexpr int kTipDelayMs = 700;
    uint8_t m_inputOpcode;
    PointerEvent m_lastPress;
    // A press on an icon whose release has not come yet.
    bool m_pressOpen = false;
    uint32_t m_hovered = 0;
    bool m_tipShown = false;
    QTimer m_tipTimer;
};

// Installed once with each application that shows docked icons. Never deleted: it may outlive its
// application.
void WatchDockedClicks() {
    static QPointer<QCoreApplication> watched;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || watched == application)
        return;
    application->installNativeEventFilter(new DockedClicks(InputExtensionOpcode()));
    watched = application;
}

std::set<QWidget*> TopLevelWidgets() {
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return std::set<QWidget*>(widgets.begin(), widgets.end());
}

void Apply(const NOTIFYICONDATAA& data, TrayEntry& entry) {
    const QString tipBefore = ToQt(entry.state.tip);
    if (data.uFlags & NIF_ICON)
        entry.state.icon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        entry.state.tip = CString(data.szTip, static_cast<int>(strnlen(data.szTip, sizeof(data.szTip) - 1)));
    if (data.uFlags & NIF_MESSAGE)
        entry.state.callbackMessage = data.uCallbackMessage;
    if (entry.tray) {
        entry.tray->setIcon(IconOf(entry.state.icon));
        entry.tray->setToolTip(ToQt(entry.state.tip));
        // A docked icon's tip on the screen follows the state as the pointer rests on it.
        const QString tip = ToQt(entry.state.tip);
        if (entry.dockedWindow && tip != tipBefore && QToolTip::isVisible() && QToolTip::text() == tipBefore)
            QToolTip::showText(QCursor::pos(), tip, entry.dockedWindow.data());
    }
}

} // namespace

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
    if (!data)
        return FALSE;
    auto& entries = Entries();
    const auto key = std::make_pair(data->hWnd, data->uID);
    auto found = entries.find(key);
    switch (message) {
    case NIM_ADD: {
        if (found != entries.end())
            return FALSE;
        TrayEntry& entry = entries[key];
        if (IsTrayWanted()) {
            auto* tray = new QSystemTrayIcon();
            const HWND window = data->hWnd;
            const UINT id = data->uID;
            // A tray host of its own (StatusNotifierItem) reports clicks this way.
            QObject::connect(
                tray, &QSystemTrayIcon::activated,
                [window, id](QSystemTrayIcon::ActivationReason why) { Deliver(window, id, why); });
            entry.tray = tray;
        }
        Apply(*data, entry);
        if (entry.tray) {
            // Qt makes the window of an icon docked in an XEmbed tray when the icon is shown.
            const std::set<QWidget*> before = TopLevelWidgets();
            entry.tray->show();
            entry.state.shown = true;
            for (QWidget* widget : TopLevelWidgets())
                if (!before.count(widget) && widget->objectName() == "QSystemTrayIconSys")
                    entry.dockedWindow = widget;
            if (entry.dockedWindow && QGuiApplication::platformName() == "xcb")
                WatchDockedClicks();
        }
        return TRUE;
    }
    case NIM_MODIFY:
        if (found == entries.end())
            return FALSE;
        Apply(*data, found->second);
        return TRUE;
    case NIM_DELETE:
        if (found == entries.end())
            return FALSE;
        if (found->second.tray) {
            found->second.tray->hide();
            delete found->second.tray.data();
        }
        entries.erase(found);
        return TRUE;
    default:
        return FALSE;
    }
}

std::optional<TrayIconState> GetTrayIconState(HWND window, UINT id) {
    auto found = Entries().find(std::make_pair(window, id));
    if (found == Entries().end())
        return std::nullopt;
    return found->second.state;
}

void AllowTrayIcons(bool allow) {
    g_allowed = allow;
}
