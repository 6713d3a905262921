/*
 * Restores a property sheet's last placement when it opens and writes it back whenever the user
 * changes it. The constructor names the stored placement, OnInitDialog reads and applies it, and
 * from then on an event filter on the sheet's widget calls SavePlacement.
 */
#include "Common/Ui/PlacedPropertySheet.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

class CPlacedPropertySheet::Watcher : public QObject {
public:
    explicit Watcher(CPlacedPropertySheet& sheet) : m_sheet(sheet) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* widget = m_sheet.GetWidget();
        // Comparing with the watched object first also rules out a null widget before it is used.
        // Changes to a hidden sheet, such as those made while it is being built, are not saved.
        if (watched != widget || !widget->isVisible())
            return false;
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
            event->type() == QEvent::WindowStateChange)
            m_sheet.SavePlacement();
        // The filter only listens: false lets the event go on to the widget.
        return false;
    }

private:
    CPlacedPropertySheet& m_sheet;
};

CPlacedPropertySheet::CPlacedPropertySheet(const CString& placementName, const CString& caption, CWnd* parent,
                                           UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
    m_placement.SignAs(placementName);
}

CPlacedPropertySheet::~CPlacedPropertySheet() {
    if (QWidget* widget = GetWidget(); widget && m_pWatcher)
        widget->removeEventFilter(m_pWatcher.get());
}

BOOL CPlacedPropertySheet::OnInitDialog() {
    CPropertySheet::OnInitDialog();
    QWidget* widget = GetWidget();
    if (!widget)
        return TRUE;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect opened = widget->geometry();
    // The size the sheet was built with goes in as the fallback for a placement not yet stored.
    const SavedPlacement saved =
        m_placement.ReadPlacement(area.width(), area.height(), opened.width(), opened.height());
    // Nothing saved yet reads as the window's own size and place, centred: it stays as built.
    if (CResizableLayout::IsPlacementUsable(saved, area.width(), area.height()))
        widget->setGeometry(static_cast<int>(saved.x), static_cast<int>(saved.y), static_cast<int>(saved.w),
                            static_cast<int>(saved.h));
    // Maximized comes after the normal geometry, so that the window has a rectangle to return to
    // when it is restored.
    if (saved.p == SW_SHOWMAXIMIZED)
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    // Installed last, so that applying the stored placement does not itself cause a save.
    m_pWatcher = std::make_unique<Watcher>(*this);
    widget->installEventFilter(m_pWatcher.get());
    return TRUE;
}

void CPlacedPropertySheet::SavePlacement() {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    const int state = widget->isMinimized()   ? SW_SHOWMINIMIZED
                      : widget->isMaximized() ? SW_SHOWMAXIMIZED
                                              : SW_SHOWNORMAL;
    const QRect window = widget->geometry();
    // The edges are left plus width and top plus height, because QRect::right() is one less: left
    // 100 and width 400 give 500 here, not 499.
    m_placement.WritePlacement(
        state, {window.left(), window.top(), window.left() + window.width(), window.top() + window.height()});
}
