#pragma once
// What subclassing a control's window procedure did on Windows: a control object sees the
// events of a template's widget first (painting, mouse, keys) and may keep them from the widget.
// The hook lives as a child of the widget, so it goes with it; the control deletes it when the
// control goes first.
#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
class QWidget;

class CControlHook : public QObject {
public:
    // True from the filter: the widget does not see the event.
    using Filter = std::function<bool(QEvent* event)>;

    static QPointer<CControlHook> Install(QWidget* widget, Filter filter);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CControlHook(QWidget* widget, Filter filter);
    QWidget* m_pWidget;
    Filter m_filter;
};
