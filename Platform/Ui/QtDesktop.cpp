/*
 * Answers questions about the program's windows and clipboard by going from HWND to widget with
 * WidgetOf and back with HandleOf. Window lists leave out handles that IsWindow rejects. The class
 * keeps no state of its own, so each call asks Qt afresh.
 */
#include "Platform/Ui/QtDesktop.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/WindowHandles.h"
#include "Platform/Ui/Wnd.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

std::vector<HWND> CQtDesktop::TopLevelWindows() {
    std::vector<HWND> windows;
    if (!QApplication::instance())
        return windows;
    // A widget marked vqDestroyed is skipped although Qt still lists it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!widget->property("vqDestroyed").toBool() && widget->windowType() != Qt::Desktop)
            if (HWND handle = HandleOf(widget); IsWindow(handle))
                windows.push_back(handle);
    return windows;
}

std::vector<HWND> CQtDesktop::ChildWindows(HWND parent) {
    std::vector<HWND> windows;
    // The search takes in the whole subtree, so grandchildren are returned too.
    if (QWidget* widget = WidgetOf(parent))
        for (QWidget* child : widget->findChildren<QWidget*>())
            if (HWND handle = HandleOf(child); IsWindow(handle))
                windows.push_back(handle);
    return windows;
}

CString CQtDesktop::WindowTitle(HWND window) {
    CWnd* wnd = CWnd::FromHandle(window);
    return wnd && IsWindow(window) ? wnd->GetWindowText() : CString();
}

HWND CQtDesktop::ParentWindow(HWND window) {
    QWidget* widget = WidgetOf(window);
    // A dialog with a Qt parent is still a window itself, so it gives null here.
    return widget && !widget->isWindow() ? HandleOf(widget->parentWidget()) : nullptr;
}

void CQtDesktop::RepaintWindow(HWND window) {
    if (QWidget* widget = WidgetOf(window))
        widget->repaint();
}

bool CQtDesktop::SetClipboardText(const CString& text) {
    if (!QApplication::instance())
        return false;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(ToQt(text));
    // setText returns nothing, so reading the text back tells whether it arrived.
    return clipboard->text() == ToQt(text);
}

HWND CQtDesktop::ActiveWindow() {
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    return active ? HandleOf(active) : nullptr;
}
