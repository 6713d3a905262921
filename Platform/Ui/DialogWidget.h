#pragma once
// The Qt window of a dialog or property sheet: Enter, Escape and closing the window reach the
// owner as IDOK and IDCANCEL, as on Windows. As a child (a page) it leaves the keys to its owner.
#include <QDialog>

// Sends BN_CLICKED of the id to the CWnd that owns the window.
void SendCommand(QWidget* window, int id);

class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent, bool child);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Enter or Return; sends IDOK.
    virtual void OnEnter();

private:
    bool m_child;
};
