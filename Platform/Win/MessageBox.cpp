/*
 * Keeps one process-wide handler behind a mutex, so one thread can swap it while another shows a
 * box, and works out the unattended answer from the style bits alone.
 */
#include "Platform/Win/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_handlerLock;
MessageBoxHandler g_handler;

int WriteToStandardError(HWND, const char* text, const char* caption, UINT type) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return DefaultMessageBoxAnswer(type);
}

} // namespace

int DefaultMessageBoxAnswer(UINT type) {
    // Rows follow the numeric order of the MB_ styles. Shorter styles repeat their last button, so
    // MB_YESNO with MB_DEFBUTTON3 still gives IDNO.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},            // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > MB_RETRYCANCEL)
        kind = MB_OK;
    UINT button = (type & MB_DEFMASK) >> 8;
    if (button > 2)
        button = 0;
    return buttons[kind][button];
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Copied under the lock but called outside it: a handler that shows another box or calls
    // SetMessageBoxHandler would otherwise lock the non-recursive mutex twice.
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerLock);
        handler = g_handler;
    }
    if (handler)
        return handler(owner, text ? text : "", caption ? caption : "", type);
    return WriteToStandardError(owner, text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_handlerLock);
    MessageBoxHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}
