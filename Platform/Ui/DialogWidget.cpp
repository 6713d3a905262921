/*
 * Hands Enter, Escape and close requests to the owning CWnd as button clicks, so that the owner
 * decides whether the dialog ends.
 */
#include "Platform/Ui/DialogWidget.h"

#include "Platform/Ui/WindowHandles.h"
#include "Platform/Ui/Wnd.h"

#include <QKeyEvent>

void SendCommand(QWidget* window, int id) {
    if (CWnd* owner = CWnd::FromHandlePermanent(HandleOf(window))) {
        CNotify notify;
        notify.id = id;
        notify.code = BN_CLICKED;
        owner->Notify(notify);
    }
}

DialogWidget::DialogWidget(QWidget* parent, bool child) : QDialog(parent), m_child(child) {
    // QDialog is a top-level window by default; this flag embeds a page in its parent.
    if (child)
        setWindowFlags(Qt::Widget);
}

void DialogWidget::reject() {
    // QDialog::reject is not called, so the window stays open until the owner ends it.
    if (!m_child)
        SendCommand(this, IDCANCEL);
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
    if (m_child) {
        event->ignore(); // the owner of the page decides
        return;
    }
    if (event->key() == Qt::Key_Escape)
        SendCommand(this, IDCANCEL);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        OnEnter();
    else
        QDialog::keyPressEvent(event);
}

void DialogWidget::OnEnter() {
    SendCommand(this, IDOK);
}
