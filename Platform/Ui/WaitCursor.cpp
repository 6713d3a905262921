/*
 * Pushes a wait cursor onto Qt's override stack and pops the top one on destruction.
 */
#include "Platform/Ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

CWaitCursor::CWaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor() {
    QApplication::restoreOverrideCursor();
}

bool CWaitCursor::IsShowing() {
    const QCursor* cursor = QApplication::overrideCursor();
    // Only the topmost override counts.
    return cursor && cursor->shape() == Qt::WaitCursor;
}
