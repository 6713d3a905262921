#pragma once
// The notification-area icon of a window. The record is kept for every window that adds one, so
// its picture and tip can be read back on any platform; a real tray icon is shown only when a
// display is wanted and the desktop has a tray. Clicks reach the window as a notification with
// code = the callback message, id = the icon id and item = the mouse message.
#include "Platform/Afx/String.h"
#include "Platform/Ui/Icons.h"

#include <optional>

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;

struct NOTIFYICONDATAA {
    DWORD cbSize = sizeof(NOTIFYICONDATAA);
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = 0;
    char szTip[64] = {};
};

// FALSE when adding an icon that exists or changing or deleting one that does not.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

// What the tray holds for a window's icon.
struct TrayIconState {
    HICON icon = 0;
    CString tip;
    UINT callbackMessage = 0;
    // A real tray icon shows it.
    bool shown = false;
};
std::optional<TrayIconState> GetTrayIconState(HWND window, UINT id);

// Programs without a person in front of them show no tray icon whatever the platform offers.
void AllowTrayIcons(bool allow);
