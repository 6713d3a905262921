#include "Platform/Ui/TrayIcon.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/Wnd.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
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

// A button press or release on a window, as the X server reports it to Qt.
struct ButtonEvent {
    bool press = false;
    uint32_t button = 0;
    uint32_t window = 0;
    uint32_t time = 0;
};

// The X Input 2 device event as it comes in a generic event: its fields up to the event window
// (XIDeviceEvent on the wire; libxcb-xinput's header is not among the build's packages).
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
constexpr uint16_t kInputButtonPress = 4;
constexpr uint16_t kInputButtonRelease = 5;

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

std::optional<ButtonEvent> ButtonOf(const xcb_generic_event_t& event, uint8_t inputOpcode) {
    const uint8_t kind = event.response_type & 0x7F;
    if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
        const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
        return ButtonEvent{kind == XCB_BUTTON_PRESS, button.detail, button.event, button.time};
    }
    if (kind != XCB_GE_GENERIC || !inputOpcode)
        return std::nullopt;
    const auto& device = reinterpret_cast<const InputDeviceEvent&>(event);
    if (device.extension != inputOpcode ||
        (device.eventType != kInputButtonPress && device.eventType != kInputButtonRelease))
        return std::nullopt;
    return ButtonEvent{device.eventType == kInputButtonPress, device.detail, device.event, device.time};
}

// An icon docked in an XEmbed tray is a top-level window of Qt's own, and Qt drops every click on
// it while a modal window is up - and the program's main window is one. So the clicks on it are
// taken from the X events before Qt looks at them.
class DockedClicks : public QAbstractNativeEventFilter {
public:
    explicit DockedClicks(uint8_t inputOpcode) : m_inputOpcode(inputOpcode) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        const auto button = ButtonOf(*static_cast<const xcb_generic_event_t*>(message), m_inputOpcode);
        if (!button)
            return false;
        const QSystemTrayIcon::ActivationReason why =
            button->button == XCB_BUTTON_INDEX_1   ? QSystemTrayIcon::Trigger
            : button->button == XCB_BUTTON_INDEX_3 ? QSystemTrayIcon::Context
                                                   : QSystemTrayIcon::Unknown;
        // An open menu closes on a click outside it, the icon too: Qt does that.
        if (why == QSystemTrayIcon::Unknown || QApplication::activePopupWidget())
            return false;
        for (const auto& [key, entry] : Entries()) {
            if (!entry.dockedWindow || !entry.tray || entry.dockedWindow->internalWinId() != button->window)
                continue;
            // With X Input 2 the master pointer and the device under it both report each event.
            if (button->press) {
                m_lastPress = *button;
                m_pressOpen = true;
                return true;
            }
            // The click counts when its button comes up: a menu opened at the press would take the
            // release, which may come a while later on a busy machine, as a click outside it.
            if (!m_pressOpen || button->button != m_lastPress.button || button->window != m_lastPress.window)
                return true;
            m_pressOpen = false;
            // Not from inside Qt's reading of the X events: the window may open a menu.
            const auto [window, id] = key;
            QTimer::singleShot(0, entry.tray.data(), [window, id, why] { Deliver(window, id, why); });
            return true;
        }
        return false;
    }

private:
    uint8_t m_inputOpcode;
    ButtonEvent m_lastPress;
    // A press on an icon whose release has not come yet.
    bool m_pressOpen = false;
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
    if (data.uFlags & NIF_ICON)
        entry.state.icon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        entry.state.tip = CString(data.szTip, static_cast<int>(strnlen(data.szTip, sizeof(data.szTip) - 1)));
    if (data.uFlags & NIF_MESSAGE)
        entry.state.callbackMessage = data.uCallbackMessage;
    if (entry.tray) {
        entry.tray->setIcon(IconOf(entry.state.icon));
        entry.tray->setToolTip(ToQt(entry.state.tip));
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
