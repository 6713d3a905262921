/*
 * Offers a widget's events to a filter function first; a true answer ends the event there.
 */
#include "Common/Ui/ControlHook.h"

#include <QEvent>
#include <QWidget>

CControlHook::CControlHook(QWidget* widget, Filter filter)
    : QObject(widget), m_pWidget(widget), m_filter(std::move(filter)) {
    widget->installEventFilter(this);
}

QPointer<CControlHook> CControlHook::Install(QWidget* widget, Filter filter) {
    if (!widget)
        return nullptr;
    return new CControlHook(widget, std::move(filter));
}

bool CControlHook::eventFilter(QObject* watched, QEvent* event) {
    // With an empty filter the events pass on to the widget as usual.
    if (watched == m_pWidget && m_filter && m_filter(event))
        return true;
    return QObject::eventFilter(watched, event);
}
