/*
 * Numbers widgets and finds them again by number. The number is kept on the widget as a property
 * and in a map from number to widget, so lookup works both ways. The map entry goes when the
 * widget is destroyed or ForgetHandle is called. Control ids are a separate property, searched
 * among a parent's direct children.
 */
#include "Platform/Ui/WindowHandles.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

constexpr const char* kHandleProperty = "vqHandle";
constexpr const char* kIdProperty = "vqControlId";

// Guards the map and the counter below; widget properties are touched outside it.
std::mutex g_windowHandlesLock;
std::unordered_map<std::uintptr_t, QPointer<QWidget>> g_widgets;
std::uintptr_t g_nextHandle = 0x1000;

} // namespace

HWND HandleOf(QWidget* widget) {
    if (!widget)
        return nullptr;
    QVariant known = widget->property(kHandleProperty);
    if (known.isValid())
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(known.toULongLong()));
    std::uintptr_t handle;
    {
        std::lock_guard<std::mutex> lock(g_windowHandlesLock);
        handle = g_nextHandle;
        g_nextHandle += 4; // aligned like real handles, never zero
        g_widgets[handle] = widget;
    }
    widget->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(handle));
    // The lambda captures only the number, as the widget is already being destroyed. Erasing a
    // number that ForgetHandle removed earlier does nothing.
    QObject::connect(widget, &QObject::destroyed, [handle] {
        std::lock_guard<std::mutex> lock(g_windowHandlesLock);
        g_widgets.erase(handle);
    });
    return reinterpret_cast<HWND>(handle);
}

HWND ExistingHandleOf(const QWidget* widget) {
    if (!widget)
        return nullptr;
    QVariant known = widget->property(kHandleProperty);
    return known.isValid() ? reinterpret_cast<HWND>(static_cast<std::uintptr_t>(known.toULongLong()))
                           : nullptr;
}

QWidget* WidgetOf(HWND handle) {
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_windowHandlesLock);
    auto found = g_widgets.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == g_widgets.end() ? nullptr : found->second.data();
}

// The property stays on the widget, so HandleOf still returns the old number while WidgetOf gives
// null.
void ForgetHandle(HWND handle) {
    std::lock_guard<std::mutex> lock(g_windowHandlesLock);
    g_widgets.erase(reinterpret_cast<std::uintptr_t>(handle));
}

BOOL IsWindow(HWND handle) {
    return WidgetOf(handle) != nullptr;
}

void SetControlId(QWidget* widget, int id) {
    // The widget must not be null here.
    widget->setProperty(kIdProperty, id);
}

int ControlIdOf(const QWidget* widget) {
    QVariant id = widget ? widget->property(kIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

QWidget* FindControl(QWidget* parent, int id) {
    if (!parent)
        return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ControlIdOf(child) == id)
            return child;
    return nullptr;
}
