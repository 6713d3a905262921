/*
 * Turns a template's button into one that is painted here, with shaded backgrounds, icons and a
 * hover state. SubclassDlgItem reads the control's style and installs a hook that sends the
 * button's events to OnEvent, which tracks the mouse and answers paint events through DrawItem.
 * SetBackgroundShading prepares one image per state in advance, and DrawItem picks among them,
 * falling back to plain system drawing where none was made. Subclassing has to come first, since
 * the shading takes its size from the attached widget.
 */
#include "Common/Ui/HoverButton.h"

#include "Common/Ui/SysColors.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TemplateControls.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <cstring>

namespace {
// These index m_images and must keep the order of the dibs array in SetBackgroundShading.
enum { kBackground, kPressed, kDisabled, kHover, kFocusHorizontal, kFocusVertical };

QImage ToImage(const CPaletteDib& dib) {
    if (dib.IsEmpty())
        return QImage();
    // One bit per pixel becomes a mono image and anything else is taken as 8-bit indexed, so the
    // pixels can be copied without conversion.
    QImage::Format format = dib.GetBitsPerPixel() == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    QImage image(dib.GetWidth(), dib.GetHeight(), format);
    QList<QRgb> table;
    for (int index = 0; index < dib.GetPaletteEntries(); ++index) {
        COLORREF colour = dib.GetPaletteColour(index);
        table.append(qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    }
    image.setColorTable(table);
    // The two sides may pad their rows differently, so each row copies only the bytes that both
    // have.
    int bytes = std::min<int>(dib.GetStride(), static_cast<int>(image.bytesPerLine()));
    for (int y = 0; y < dib.GetHeight(); ++y)
        std::memcpy(image.scanLine(y), dib.GetRow(y), static_cast<size_t>(bytes));
    return image;
}

CPaletteDib DottedLine(int width, int height) {
    CPaletteDib line;
    if (!line.Create(std::max(1, width), std::max(1, height), 1))
        return line;
    line.SetPaletteColour(0, RGB(255, 255, 255));
    line.SetPaletteColour(1, RGB(0, 0, 0));
    for (int i = 0; i < std::max(width, height); i += 2)
        line.SetPixel(width > height ? i : 0, width > height ? 0 : i, 1);
    return line;
}
} // namespace

CHoverButton::CHoverButton()
    : m_textColour(GetSysColor(COLOR_BTNTEXT)), m_nAlignment(Qt::AlignCenter | Qt::TextSingleLine) {}

CHoverButton::~CHoverButton() {
    // The hook's callback holds a pointer to this object, so the hook must not outlive it.
    delete m_pHook.data();
}

BOOL CHoverButton::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!CWnd::SubclassDlgItem(id, parent))
        return FALSE;
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    // A control that is no button stays attached and counts as success, but gets none of the
    // special painting.
    if (!button)
        return TRUE;
    DWORD style = ControlStyleOf(button);
    // BS_AUTOCHECKBOX is 3, with both low bits set. BS_AUTORADIOBUTTON is 9, binary 1001, so it
    // fails this test and reaches the next one.
    if ((style & 0x3) == 0x3)
        m_nKind = CHECK_BOX;
    else if ((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        m_nKind = RADIO_BUTTON;
    else
        m_nKind = PUSH_BUTTON;
    m_bPushLike = m_nKind == PUSH_BUTTON || (style & BS_PUSHLIKE);
    m_nBorder = m_bPushLike ? 1 : 0;
    m_bFlat = style & BS_FLAT;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it must be compared in full and before them;
    // otherwise centred text would be taken as left-aligned.
    int horizontal = (style & BS_CENTER) == BS_CENTER ? Qt::AlignHCenter
                     : (style & BS_LEFT)              ? Qt::AlignLeft
                     : (style & BS_RIGHT)             ? Qt::AlignRight
                                                      : Qt::AlignHCenter;
    m_nAlignment = horizontal | Qt::AlignVCenter | Qt::TextSingleLine;
    m_font = button->font();
    button->setCheckable(m_nKind != PUSH_BUTTON);
    button->setCursor(Qt::PointingHandCursor);
    button->setAttribute(Qt::WA_Hover);
    // Checking or unchecking can change which of the two tooltip texts applies.
    QObject::connect(button, &QAbstractButton::toggled, button, [this] { UpdateToolTip(); });
    m_pHook = CControlHook::Install(button, [this](QEvent* event) { return OnEvent(event); });
    button->update();
    return TRUE;
}

bool CHoverButton::OnEvent(QEvent* event) {
    QWidget* button = GetWidget();
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(button);
        DrawItem(painter);
        // Reports the paint as handled, so that the button does not draw itself over the result.
        // The other cases return false and leave the normal behaviour in place.
        return true;
    }
    case QEvent::Enter:
    case QEvent::HoverEnter:
        SetHovering(true);
        return false;
    case QEvent::MouseMove:
        // Picks hovering up again when the pointer moves inside the button while tracking is off,
        // for example after a press.
        if (!m_bTracking && button->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            SetHovering(true);
        return false;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        SetHovering(false);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_bTracking = false; // a press ends hover tracking until the mouse moves again
        return false;
    default:
        return false;
    }
}

void CHoverButton::SetHovering(bool hovering) {
    m_bTracking = hovering;
    // Repaints only on a real change. After a press the hover look is still on, so the next move
    // restores tracking without another paint.
    if (m_bHovering != hovering) {
        m_bHovering = hovering;
        Invalidate();
    }
}

void CHoverButton::SetBackgroundShading(int effect, int noise, int highlightPercent, int colouringPercent,
                                        COLORREF colour) {
    QWidget* button = GetWidget();
    if (!button)
        return;
    // The images are made for the present size and later drawn unscaled, so this has to run again
    // after the button is resized.
    int width = button->width(), height = button->height();
    if (!m_background.Create(width, height, 8))
        return;
    m_background.RampPalette(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE),
                             GetSysColor(COLOR_BTNHIGHLIGHT));
    m_background.BlendPalette(colour, colouringPercent);
    m_background.FillEffect(effect, noise);
    // The copies are taken after the effect is filled in, so all states share one pixel pattern
    // and the hover image differs only in its palette. The pressed image equals the hover one; the
    // sunken border tells them apart.
    m_disabled = m_background;
    m_hover = m_background;
    m_hover.BlendPalette(GetSysColor(COLOR_BTNHIGHLIGHT), highlightPercent);
    m_pressed = m_hover;
    // The lines leave the margin free at both ends: at a width of 80 and a margin of 4 the line is
    // 72 long.
    m_focusHorizontal = DottedLine(width - 2 * m_nFocusMargin, 1);
    m_focusVertical = DottedLine(1, height - 2 * m_nFocusMargin);
    const CPaletteDib* dibs[] = {&m_background, &m_pressed,         &m_disabled,
                                 &m_hover,      &m_focusHorizontal, &m_focusVertical};
    for (int i = 0; i < 6; ++i)
        m_images[i] = ToImage(*dibs[i]);
    button->update();
}

COLORREF CHoverButton::SetTextColour(COLORREF colour) {
    // The old colour goes back to the caller, who can use it to restore the former look.
    COLORREF previous = m_textColour;
    m_textColour = colour;
    Invalidate();
    return previous;
}

void CHoverButton::SetToolTipText(const CString& text, const CString& checkedText) {
    m_strToolTip = text;
    m_strToolTipChecked = checkedText;
    // The tooltip window is made on the first call; later calls only change its text.
    if (!m_bToolTipCreated) {
        m_bToolTipCreated = m_toolTip.Create(this) != FALSE;
        m_toolTip.Activate(TRUE);
    }
    UpdateToolTip();
}

void CHoverButton::UpdateToolTip() {
    // The toggled signal can arrive before any tooltip text was set.
    if (m_bToolTipCreated)
        m_toolTip.UpdateTipText(GetToolTipShown(), this);
}

CString CHoverButton::GetToolTipShown() const {
    // A checked button without a text of its own for that state keeps the normal text.
    return GetCheck() && !m_strToolTipChecked.IsEmpty() ? m_strToolTipChecked : m_strToolTip;
}

void CHoverButton::SetIcons(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed) {
    m_icon = normal;
    // A missing hover or pressed picture is replaced by the normal one, so the icon does not
    // vanish when the state changes.
    m_iconHover = hover.isNull() ? normal : hover;
    m_iconPressed = pressed.isNull() ? normal : pressed;
    Invalidate();
}

int CHoverButton::GetCheck() const {
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    // Push buttons count as unchecked, so their pressed look comes from being held down alone.
    if (!button || m_nKind == PUSH_BUTTON)
        return BST_UNCHECKED;
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CHoverButton::DrawItem(QPainter& painter) const {
    auto* button = qobject_cast<QAbstractButton*>(GetWidget());
    if (!button)
        return;
    QRect rect = button->rect();
    bool disabled = !button->isEnabled();
    // A checked box or radio button is painted like a button that is held down.
    bool pressed = button->isDown() || GetCheck() == BST_CHECKED;
    bool hovering = m_bHovering && !disabled;
    auto* push = qobject_cast<QPushButton*>(button);
    bool isDefault = push && push->isDefault();
    QPalette palette = button->palette();

    const QImage* background = nullptr;
    QPixmap icon;
    // The order sets the priority: disabled wins over pressed, and pressed over hovering.
    if (disabled) {
        background = &m_images[kDisabled];
        if (!m_icon.isNull()) {
            QStyleOption option;
            option.initFrom(button);
            icon = button->style()->generatedIconPixmap(QIcon::Disabled, m_icon, &option);
        }
    } else if (pressed) {
        background = &m_images[kPressed];
        icon = m_iconPressed;
    } else {
        background = hovering ? &m_images[kHover] : &m_images[kBackground];
        icon = hovering ? m_iconHover : m_icon;
    }
    // Without shading the background is null and the plain button face is used.
    if (background->isNull())
        painter.fillRect(rect, ToColor(GetSysColor(COLOR_BTNFACE)));
    else
        painter.drawImage(rect.topLeft(), *background);

    if (m_nBorder) {
        if (disabled) {
            if (!m_bFlat)
                qDrawWinButton(&painter, rect, palette, false);
        } else if (pressed) {
            qDrawWinButton(&painter, rect, palette, true);
        } else if (hovering || !m_bFlat) {
            // A default button gets a one pixel frame outside, and the raised edge moves in by
            // one: 80 by 24 leaves 78 by 22 for it. A flat button reaches this branch only while
            // hovering.
            if (isDefault) {
                qDrawShadeRect(&painter, rect, palette, true, 1);
                qDrawWinButton(&painter, rect.adjusted(1, 1, -1, -1), palette, false);
            } else {
                qDrawWinButton(&painter, rect, palette, false);
            }
        }
    }

    QRect textRect = rect.adjusted(4, 2, -4, -2);
    if (!icon.isNull()) {
        // Without text the icon is centred in height; with text it sits 2 pixels below the top of
        // the text area. That area starts at 2, so a 16 pixel icon takes rows 4 to 19 and the text
        // begins at 20.
        int top = textRect.top() + (button->text().isEmpty() ? (textRect.height() - icon.height()) / 2 : 2);
        painter.drawPixmap(rect.left() + (rect.width() - icon.width()) / 2, top, icon);
        textRect.setTop(top + icon.height());
    }
    // The dotted lines exist only after shading was set; without them the style draws its own
    // focus frame.
    if (button->hasFocus() && !m_images[kFocusHorizontal].isNull()) {
        int margin = m_nFocusMargin;
        painter.drawImage(margin, margin, m_images[kFocusHorizontal]);
        painter.drawImage(margin, rect.height() - margin - 1, m_images[kFocusHorizontal]);
        painter.drawImage(margin, margin, m_images[kFocusVertical]);
        painter.drawImage(rect.width() - margin - 1, margin, m_images[kFocusVertical]);
    } else if (button->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        focus.rect = rect.adjusted(m_nFocusMargin, m_nFocusMargin, -m_nFocusMargin, -m_nFocusMargin);
        button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, button);
    }

    QString text = button->text();
    if (text.isEmpty())
        return;
    painter.setFont(m_font);
    // The text moves with the sunken edge, so a button without a border keeps it in place.
    if (pressed && m_nBorder)
        textRect.translate(1, 1);
    // Gives an engraved look: the light copy goes down first, then the grey one is drawn over it,
    // one pixel up and to the left.
    if (disabled) {
        painter.setPen(ToColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
        painter.drawText(textRect, m_nAlignment | Qt::TextShowMnemonic, text);
        painter.setPen(ToColor(GetSysColor(COLOR_GRAYTEXT)));
        painter.drawText(textRect.translated(-1, -1), m_nAlignment | Qt::TextShowMnemonic, text);
        return;
    }
    painter.setPen(ToColor(m_textColour));
    painter.drawText(textRect, m_nAlignment | Qt::TextShowMnemonic, text);
}
