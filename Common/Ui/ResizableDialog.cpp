/*
 * Gives a dialog controls that follow its size, a remembered placement and a size grip.
 * OnInitDialog calls WatchWindow, which installs an event filter; the derived class then calls
 * InitLayout, which records each control's rectangle and anchors in m_layout and applies the saved
 * placement. From then on resize and move events reach OnSize and OnMove, which rearrange the
 * controls and save. Until a layout is recorded, those handlers neither move controls nor save, so
 * events during set-up do no harm to the stored values.
 */
#include "Common/Ui/ResizableDialog.h"

#include "Common/Settings/RegistryKey.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The values that WM_SIZE passes for the kind of resize, as OnSize expects them.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;
constexpr int kGripSize = 16;

QRect PrimaryScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

int ShowStateOf(const QWidget* widget) {
    // Minimized is tested first, since Qt can hold both flags for a window minimized while
    // maximized.
    if (widget->isMinimized())
        return SW_SHOWMINIMIZED;
    if (widget->isMaximized())
        return SW_SHOWMAXIMIZED;
    return SW_SHOWNORMAL;
}

// The dots of the grip, drawn by a small child that stays in the bottom-right corner and lets the
// mouse through to the window's frame.
class SizeGrip : public QWidget {
public:
    // The name is what PlaceGrip searches for, so the two must stay the same.
    explicit SizeGrip(QWidget* parent) : QWidget(parent) {
        setObjectName("SizeGrip");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(kGripSize, kGripSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int right = width(), bottom = height();
        auto dots = [&](const QColor& colour, int offset) {
            painter.setPen(QPen(colour, 2));
            // Distances from the bottom-right corner: three dots in the lowest row, then two, then
            // one, which makes a triangle.
            const int places[][2] = {{2, 2}, {6, 2}, {10, 2}, {2, 6}, {6, 6}, {2, 10}};
            for (const auto& place : places) {
                // In a 16 by 16 grip, place {2, 2} gives the point 14,14 with offset 0 and 13,13
                // with offset 1.
                QPoint dot(right - place[0] - offset, bottom - place[1] - offset);
                painter.drawLine(dot, dot - QPoint(1, 0));
                painter.drawLine(dot - QPoint(1, 0), dot);
            }
        };
        // White goes first and the darker colour on top, one pixel up and left, so the white shows
        // as a highlight along the dots' lower right edge.
        dots(QColor(255, 255, 255), 0);
        dots(QColor(184, 180, 163), 1);
    }
};

} // namespace

class CResizableDialog::EventWatcher : public QObject {
public:
    explicit EventWatcher(CResizableDialog& dialog) : m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget != m_dialog.GetWidget())
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            // The grip is moved even when no layout has been recorded, as it does not depend on
            // one.
            m_dialog.PlaceGrip();
            m_dialog.OnSize(widget->isMinimized()   ? SIZE_MINIMIZED
                            : widget->isMaximized() ? SIZE_MAXIMIZED
                                                    : SIZE_RESTORED,
                            widget->width(), widget->height());
            break;
        case QEvent::Move:
            m_dialog.OnMove(widget->x(), widget->y());
            break;
        case QEvent::WindowStateChange:
            // A change of state need not bring a resize or a move, so it is saved here as well.
            if (m_dialog.IsLayoutRecorded())
                m_dialog.SavePlacement();
            break;
        default:
            break;
        }
        // The events are only observed; the widget still handles them itself.
        return false;
    }

private:
    CResizableDialog& m_dialog;
};

CResizableDialog::CResizableDialog(UINT templateId, CWnd* parent, bool minimumFromInitialSize,
                                   bool keepShowState, bool noSizeGrip)
    : CDialog(templateId, parent), m_bMinimumFromInitialSize(minimumFromInitialSize),
      m_bKeepShowState(keepShowState), m_bNoSizeGrip(noSizeGrip) {}

CResizableDialog::~CResizableDialog() {
    // The widget may already be gone here, and then there is no filter to remove.
    if (QWidget* widget = GetWidget(); widget && m_pWatcher)
        widget->removeEventFilter(m_pWatcher.get());
}

BOOL CResizableDialog::OnInitDialog() {
    BOOL result = CDialog::OnInitDialog();
    WatchWindow();
    return result;
}

void CResizableDialog::WatchWindow() {
    // OnInitDialog and InitLayout both call this; for a window already watched the second call
    // changes nothing.
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // A window made again (DoModal twice) starts from a fresh layout.
    if (m_pWatcher && m_hWatched == m_hWnd)
        return;
    // The handle tells a window made again from the one already watched, for which the layout must
    // not be reset.
    m_hWatched = m_hWnd;
    m_layout.Reset();
    m_pWatcher = std::make_unique<EventWatcher>(*this);
    widget->installEventFilter(m_pWatcher.get());
    if (!m_bNoSizeGrip) {
        // Qt deletes the grip with the window, its parent, so no pointer to it is kept.
        auto* grip = new SizeGrip(widget);
        grip->show();
        PlaceGrip();
    }
}

void CResizableDialog::PlaceGrip() {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    if (auto* grip = widget->findChild<QWidget*>("SizeGrip", Qt::FindDirectChildrenOnly)) {
        grip->move(widget->width() - grip->width(), widget->height() - grip->height());
        // Raised so that a control moved into the corner does not cover the grip.
        grip->raise();
    }
}

void CResizableDialog::InitLayout(const ResizeAnchor* pairs, UINT count) {
    // Makes sure the watcher is there and any layout of an earlier window is cleared before this
    // one is recorded.
    WatchWindow();
    QWidget* widget = GetWidget();
    if (!widget)
        return;

    // The window manager's frame is not known before a window is shown (and differs between
    // desktops), so sizes and positions are those of the window inside its frame; saved values
    // then come back exactly, whenever they are read.
    QRect window = widget->geometry();
    CPoint origin(window.x(), window.y());
    // The rectangles recorded below belong to this window size, so both are taken before the saved
    // placement changes anything.
    m_layout.Begin(window.width(), window.height(), origin.x + window.width(), origin.y + window.height(), 0);
    for (UINT index = 0; index < count; ++index) {
        CWnd* control = GetDlgItem(static_cast<int>(pairs[index].id));
        QWidget* controlWidget = control ? control->GetWidget() : nullptr;
        LayoutRect rect;
        if (controlWidget) {
            QRect place = controlWidget->geometry();
            rect = {place.left(), place.top(), place.left() + place.width(), place.top() + place.height()};
        }
        // A control the template lacks is still added, marked as absent, with an empty rectangle
        // and a null handle.
        m_layout.Add(pairs[index].id, pairs[index].flags, controlWidget != nullptr, rect,
                     controlWidget ? control->GetSafeHwnd() : nullptr);
    }
    m_layout.Finish(GetStorefrontVersion());
    // The minimum is set before the saved size is applied, so Qt holds that size to it as well.
    ApplyMinimumSize();

    QRect screen = PrimaryScreen();
    // The current size serves as the fallback when nothing is stored.
    SavedPlacement saved =
        m_layout.ReadPlacement(screen.width(), screen.height(), window.width(), window.height());
    if (CResizableLayout::IsPlacementUsable(saved, screen.width(), screen.height()))
        widget->setGeometry(saved.x, saved.y, saved.w, saved.h);
    if (!m_bKeepShowState) {
        // As the system does with a placement, a normal rectangle wholly off the screen is brought
        // back onto it.
        QRect normal(saved.x, saved.y, saved.w, saved.h);
        // On a 1920 by 1080 screen at 0,0, a window 400 wide saved at x 2500 moves to 1919 - 400 =
        // 1519. For a window wider than the screen, std::max keeps the upper bound from falling
        // below the lower, which std::clamp does not allow.
        if (!normal.intersects(screen))
            normal.moveTo(std::clamp<int>(normal.x(), screen.left(),
                                          std::max(screen.left(), screen.right() - normal.width())),
                          std::clamp<int>(normal.y(), screen.top(),
                                          std::max(screen.top(), screen.bottom() - normal.height())));
        // The state is cleared first so that the rectangle is set on a normal window; minimized or
        // maximized is added afterwards and the window can return to that rectangle.
        widget->setWindowState(widget->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        widget->setGeometry(normal);
        if (saved.p == SW_SHOWMINIMIZED)
            widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
        else if (saved.p == SW_SHOWMAXIMIZED)
            widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    }
    // A hidden window hears of its new size only when shown; the controls go to their places now.
    for (const CResizableLayout::Placed& placed :
         m_layout.Arrange(widget->width(), widget->height(), m_bWindows2000))
        if (CWnd* control = CWnd::FromHandle(placed.window))
            control->MoveWindow(placed.rect.left, placed.rect.top, placed.rect.Width(), placed.rect.Height(),
                                FALSE);
    PlaceGrip();
}

void CResizableDialog::ApplyMinimumSize() {
    QWidget* widget = GetWidget();
    LONG width = 0, height = 0;
    m_layout.GetMinTrackSize(m_bMinimumFromInitialSize, width, height);
    // Zero for both means that the layout asks for no minimum, so the widget keeps its own.
    if (!widget || (width == 0 && height == 0))
        return;
    widget->setMinimumSize(static_cast<int>(width), static_cast<int>(height));
}

CSize CResizableDialog::GetMinTrackSize() const {
    LONG width = 0, height = 0;
    m_layout.GetMinTrackSize(m_bMinimumFromInitialSize, width, height);
    return CSize(width, height);
}

void CResizableDialog::OnSize(UINT /*type*/, int clientWidth, int clientHeight) {
    // Resizes that come before InitLayout have no recorded rectangles to work from.
    if (!m_layout.IsRecorded())
        return;
    // Each control is moved without a repaint, and the single Invalidate at the end redraws the
    // window once. A handle that no longer belongs to a control is skipped.
    for (const CResizableLayout::Placed& placed : m_layout.Arrange(clientWidth, clientHeight, m_bWindows2000))
        if (CWnd* control = CWnd::FromHandle(placed.window))
            control->MoveWindow(placed.rect.left, placed.rect.top, placed.rect.Width(), placed.rect.Height(),
                                FALSE);
    SavePlacement();
    Invalidate(TRUE);
}

void CResizableDialog::OnMove(int /*x*/, int /*y*/) {
    if (m_layout.IsRecorded())
        SavePlacement();
}

void CResizableDialog::SavePlacement() {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // The rectangle inside the frame, the same kind that InitLayout hands to setGeometry; saving
    // the outer frame would shift the window at each opening.
    QRect window = widget->geometry();
    m_layout.WritePlacement(ShowStateOf(widget), {window.left(), window.top(), window.left() + window.width(),
                                                  window.top() + window.height()});
}
