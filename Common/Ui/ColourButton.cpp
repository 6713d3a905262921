/*
 * Turns a dialog's button into a colour swatch. SubclassDlgItem reroutes the click and hooks
 * painting; a click goes through OnClicked to PickColour, which stores a new colour with
 * SetColour, and only then reaches the parent. DrawItem works from the outside in: face, focus
 * frame, outline, button edge, swatch and text.
 */
#include "Common/Ui/ColourButton.h"

#include "Common/Ui/SysColors.h"
#include "Platform/Ui/ColorDialog.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TemplateControls.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

CColourButton::~CColourButton() {
    // If the widget went first it took the hook along, the QPointer is null and this does nothing.
    delete m_pHook.data();
}

BOOL CColourButton::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!CWnd::SubclassDlgItem(id, parent))
        return FALSE;
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    // Without a Qt button behind the control, neither clicks nor painting are taken over, yet the
    // call succeeds.
    if (!button)
        return TRUE;
    // The colour is picked before the parent hears of the click, as a reflected notification is.
    QObject::disconnect(button, &QAbstractButton::clicked, button, nullptr);
    QObject::connect(button, &QAbstractButton::clicked, button, [this, button] {
        OnClicked();
        SendNotify(button, BN_CLICKED);
    });
    m_pHook = CControlHook::Install(button, [this](QEvent* event) {
        if (event->type() != QEvent::Paint)
            return false;
        QPainter painter(GetWidget());
        DrawItem(painter);
        return true;
    });
    button->update();
    return TRUE;
}

void CColourButton::OnClicked() {
    if (m_bPickingEnabled)
        PickColour();
}

void CColourButton::SetColour(COLORREF colour) {
    m_colour = colour;
    Invalidate();
}

BOOL CColourButton::PickColour() {
    // Qt's colour dialog keeps its own custom colours; the caller's array is not handed over.
    CColorDialog dialog(m_colour, 0, this);
    if (dialog.DoModal() != IDOK || dialog.GetColor() == m_colour)
        return FALSE;
    SetColour(dialog.GetColor());
    return TRUE;
}

void CColourButton::DrawItem(QPainter& painter) const {
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    if (!button)
        return;
    QRect rect = button->rect();
    bool selected = button->isDown();
    bool disabled = !button->isEnabled();
    QColor face = ToColor(GetSysColor(COLOR_BTNFACE));

    painter.fillRect(rect, face);
    if (button->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        focus.rect = rect.adjusted(1, 1, -1, -1);
        focus.backgroundColor = face;
        button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, button);
    }

    // Each part lies inside the one before: a 40 by 20 button has an outline of 36 by 16, an edge
    // of 34 by 14 and a swatch of 30 by 10.
    QRect outline = rect.adjusted(2, 2, -2, -2);
    painter.setPen(ToColor(GetSysColor(m_bDarkBorder ? COLOR_3DDKSHADOW : COLOR_BTNFACE)));
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // hence the -1.
    painter.drawRect(outline.adjusted(0, 0, -1, -1));

    QRect frame = outline.adjusted(1, 1, -1, -1);
    QPalette palette = button->palette();
    if (disabled)
        palette.setCurrentColorGroup(QPalette::Disabled);
    qDrawWinButton(&painter, frame, palette, selected);

    QRect swatch = frame.adjusted(2, 2, -2, -2);
    painter.fillRect(swatch, ToColor(m_colour));
    if (disabled) {
        painter.setPen(face);
        // Dots the face colour wherever x + y is even, a checkerboard over the swatch: with left
        // at 5, row 5 starts at x = 5 and row 6 at x = 6.
        for (int y = swatch.top(); y <= swatch.bottom(); ++y)
            for (int x = swatch.left() + ((swatch.left() + y) % 2 != 0); x <= swatch.right(); x += 2)
                painter.drawPoint(x, y);
    }

    QString text = button->text();
    if (text.isEmpty())
        return;
    QRect textRect = swatch;
    // Two more pixels at the right and bottom move the centred text by one, so it sinks with the
    // pressed button.
    if (selected)
        textRect.adjust(0, 0, 2, 2);
    text = button->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    painter.setFont(button->font());
    if (disabled) {
        painter.setPen(ToColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
        // The highlight copy, one pixel down and right, goes under the grey text and makes it look
        // engraved.
        painter.drawText(textRect.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, text);
        painter.setPen(ToColor(GetSysColor(COLOR_GRAYTEXT)));
    } else {
        painter.setPen(ToColor(GetSysColor(COLOR_BTNTEXT)));
    }
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
}
