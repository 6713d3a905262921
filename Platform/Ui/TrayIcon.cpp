#include "Platform/Ui/TrayIcon.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/Wnd.h"

#include <QPointer>
#include <QSystemTrayIcon>

#include <atomic>
#include <cstring>
#include <map>
#include <utility>

namespace {

struct TrayEntry {
    TrayIconState state;
    QPointer<QSystemTrayIcon> tray;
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
            QObject::connect(
                tray, &QSystemTrayIcon::activated, [window, id](QSystemTrayIcon::ActivationReason why) {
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
                });
            entry.tray = tray;
        }
        Apply(*data, entry);
        if (entry.tray) {
            entry.tray->show();
            entry.state.shown = true;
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
