/*
 * Decides from the run mode, the environment and the Qt platform whether windows may be shown; an
 * atomic flag settles the offscreen case.
 */
#include "Platform/Ui/UiDisplay.h"

#include <QGuiApplication>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<bool> g_offscreenRequested{false};
}

bool IsDisplayWanted() {
    if (IsUnattendedRun())
        return false;
    // VQ_NO_DISPLAY=1 refuses a display; unset, empty or 0 does not.
    const char* off = std::getenv("VQ_NO_DISPLAY");
    if (off && *off && std::strcmp(off, "0") != 0)
        return false;
    if (!QGuiApplication::instance())
        return false;
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QGuiApplication::platformName() == QLatin1String("minimal"))
        return g_offscreenRequested.load();
    return true;
}

bool HasDisplayForWindows() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

bool RequestOffscreenDisplay(bool request) {
    // The old value comes back in the same atomic step, so a caller can restore it.
    return g_offscreenRequested.exchange(request);
}
