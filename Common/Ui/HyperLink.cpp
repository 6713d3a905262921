/*
 * Draws a label's text as an underlined blue link by handling the events of the widget behind it:
 * painting is done here, mouse moves set the cursor, and a left press inside the text hands the
 * address to xdg-open. The font and the text's size are worked out on first use and kept while
 * their flags are set. The size depends on the font, so a change of font has to clear both flags,
 * a change of text only the size's.
 */
#include "Common/Ui/HyperLink.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Win/Process.h"
#include "Platform/Win/System.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

CHyperLink::~CHyperLink() {
    // The hook's callback captures this object, so the hook must not outlive it. If the hook is
    // already gone the QPointer holds null, and deleting null does nothing.
    delete m_pHook.data();
}

BOOL CHyperLink::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!CWnd::SubclassDlgItem(id, parent))
        return FALSE;
    QWidget* label = GetWidget();
    m_strText = GetWindowText();
    m_bFontCreated = m_bExtentMeasured = false;
    // Without tracking, Qt sends mouse moves only while a button is held, and the cursor would not
    // change on hovering.
    label->setMouseTracking(true);
    m_pHook = CControlHook::Install(label, [this](QEvent* event) { return OnEvent(event); });
    label->update();
    return TRUE;
}

void CHyperLink::SetLinkText(const CString& text) {
    m_strText = text;
    m_bExtentMeasured = false;
    SetWindowText(text);
    Invalidate();
}

void CHyperLink::SetBold(BOOL bold) {
    m_bBold = bold != FALSE;
    m_bFontCreated = m_bExtentMeasured = false;
    Invalidate();
}

const QFont& CHyperLink::LinkFont() {
    if (!m_bFontCreated) {
        QWidget* label = GetWidget();
        QWidget* parent = label ? label->parentWidget() : nullptr;
        m_font = parent ? parent->font() : (label ? label->font() : QFont());
        m_font.setUnderline(true);
        if (m_bBold) {
            m_font.setWeight(QFont::Bold);
            // QFontInfo gives the pixel size really in use, because a font set in points has no
            // pixel size of its own. A 13 pixel font becomes 15.
            m_font.setPixelSize(QFontInfo(m_font).pixelSize() + 2);
        }
        m_bFontCreated = true;
    }
    return m_font;
}

CSize CHyperLink::GetTextExtent() {
    if (!m_bExtentMeasured) {
        QSize size = QFontMetrics(LinkFont()).size(Qt::TextSingleLine, ToQt(m_strText));
        m_extent = CSize(size.width(), size.height());
        m_bExtentMeasured = true;
    }
    return m_extent;
}

void CHyperLink::DrawItem(QPainter& painter) {
    QWidget* label = GetWidget();
    if (!label)
        return;
    painter.setFont(LinkFont());
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(label->rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQt(m_strText));
}

bool CHyperLink::OnEvent(QEvent* event) {
    QWidget* label = GetWidget();
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(label);
        DrawItem(painter);
        return true;
    }
    case QEvent::MouseMove: {
        CSize extent = GetTextExtent();
        QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (!m_bMouseOver)
            m_bMouseOver = true; // Qt tells of the leave without being asked
        else
            label->setCursor(at.x() < extent.cx && at.y() < extent.cy ? Qt::PointingHandCursor
                                                                      : Qt::ArrowCursor);
        return false;
    }
    case QEvent::Leave:
        m_bMouseOver = false;
        label->setCursor(Qt::ArrowCursor);
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        CSize extent = GetTextExtent();
        QPoint at = mouse->position().toPoint();
        // The text is drawn from the label's top left corner, so the position compares directly
        // with the extent. With an extent of 80 by 16, a press at (79, 15) opens the address and
        // one at (80, 15) does not.
        if (mouse->button() == Qt::LeftButton && at.x() >= 0 && at.y() >= 0 && at.x() < extent.cx &&
            at.y() < extent.cy && !m_strURL.IsEmpty())
            OpenURL(m_strURL);
        return false;
    }
    default:
        return false;
    }
}

bool CHyperLink::OpenURL(const CString& url) {
    HANDLE process = StartProgram("xdg-open", {url});
    if (!process)
        return false;
    // xdg-open hands the address on and ends; collecting it later leaves no zombie behind.
    auto* poll = new QTimer();
    // The lambda holds only the timer and the handle, so the link object may go away meanwhile. A
    // failed query also ends the polling and closes the handle.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, process] {
        DWORD code = 0;
        if (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE)
            return;
        CloseHandle(process);
        // The timer is still emitting its own signal here, so it is deleted later from the event
        // loop.
        poll->deleteLater();
    });
    poll->start(200);
    return true;
}
