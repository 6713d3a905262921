/*
 * Paints a dialog's label in chosen colours and font, or as an icon. The setters store their value
 * and, if asked, redraw; the hook set by SubclassDlgItem answers the paint event with DrawItem,
 * which reads the stored values. The font setters all end in ApplyFont, which adds the bold state.
 * Fonts must be set after SubclassDlgItem, since it resets m_font to the dialog's font.
 */
#include "Common/Ui/ColourLabel.h"

#include "Common/Ui/SysColors.h"
#include "Platform/Ui/DialogUnits.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TemplateControls.h"

#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

namespace {
// Icons are scaled to this many pixels each way, whatever the pixmap's size.
constexpr int kSystemIconSize = 32;

} // namespace

CColourLabel::CColourLabel()
    : m_textColour(GetSysColor(COLOR_BTNTEXT)), m_bkColour(GetSysColor(COLOR_BTNFACE)) {}

CColourLabel::~CColourLabel() {
    delete m_pHook.data();
}

BOOL CColourLabel::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!CWnd::SubclassDlgItem(id, parent))
        return FALSE;
    QWidget* label = GetWidget();
    m_dialogFont = label->font();
    m_font = m_dialogFont;
    m_pHook = CControlHook::Install(label, [this](QEvent* event) {
        if (event->type() != QEvent::Paint)
            return false;
        QPainter painter(GetWidget());
        DrawItem(painter);
        return true;
    });
    label->update();
    return TRUE;
}

void CColourLabel::Redraw(BOOL redraw) {
    if (redraw)
        UpdateWindow();
}

void CColourLabel::SetTextColour(COLORREF colour, BOOL redraw) {
    m_textColour = colour;
    Redraw(redraw);
}

void CColourLabel::SetBkColour(COLORREF colour, BOOL redraw) {
    m_bkColour = colour;
    Redraw(redraw);
}

void CColourLabel::ApplyFont(QFont font, BOOL redraw) {
    font.setWeight(m_bBold ? QFont::Bold : QFont::Normal);
    m_font = font;
    if (QWidget* label = GetWidget())
        label->setFont(m_font);
    Redraw(redraw);
}

void CColourLabel::SetFontFace(const char* face, int points, BOOL redraw) {
    QWidget* label = GetWidget();
    QFont font = label ? label->font() : m_font;
    if (face && *face)
        font.setFamily(ToQt(CutText(face, 31)));
    int dpi = label ? label->logicalDpiY() : 96;
    // Points become pixels at the screen's resolution: 12 points at 96 dpi are 12 * 96 / 72 = 16
    // pixels. The size never falls below 1.
    font.setPixelSize(std::max(1, MulDiv(points, dpi, 72)));
    ApplyFont(font, redraw);
}

void CColourLabel::SetBold(BOOL bold, BOOL redraw) {
    m_bBold = bold != FALSE;
    // Starts again from the dialog's font, which drops an earlier face, size or italic. Bold
    // itself lasts through later font changes, because ApplyFont reads m_bBold.
    ApplyFont(m_dialogFont, redraw);
}

void CColourLabel::SetItalic(BOOL italic, BOOL redraw) {
    QFont font = m_dialogFont;
    font.setItalic(italic != FALSE);
    ApplyFont(font, redraw);
}

void CColourLabel::GrowFont(int units, BOOL redraw) {
    QFont font = m_dialogFont;
    // QFontInfo gives the real pixel size even when the font was set in points. Calls do not add
    // up: from 13 pixels, growing by 2 twice gives 15, not 17.
    font.setPixelSize(std::max(1, QFontInfo(m_dialogFont).pixelSize() + units));
    ApplyFont(font, redraw);
}

void CColourLabel::SetIcon(const QPixmap& icon, BOOL redraw) {
    m_icon = icon;
    Redraw(redraw);
}

void CColourLabel::DrawItem(QPainter& painter) const {
    QWidget* label = GetWidget();
    if (!label)
        return;
    QRect client = label->rect();
    painter.fillRect(client, ToColor(m_bkColour));
    if (!m_icon.isNull()) {
        QRect place(0, 0, kSystemIconSize, kSystemIconSize);
        place.moveCenter(client.center());
        painter.drawPixmap(place, m_icon);
        return;
    }
    DWORD style = ControlStyleOf(label);
    DWORD type = style & SS_TYPEMASK;
    int flags = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (style & SS_CENTERIMAGE) ? (Qt::AlignVCenter | Qt::TextSingleLine)
                                      : (Qt::AlignTop | Qt::TextWordWrap);
    QString text = label->property("text").toString();
    // Drops the mark and keeps the character after it: "&Name" becomes "Name" and "A && B" becomes
    // "A & B".
    if (!(style & SS_NOPREFIX)) // an ampersand marks an access key
        text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    painter.setFont(m_font);
    painter.setPen(ToColor(m_textColour));
    // Only the left and top edges move, so an x offset of 10 shifts left-aligned text by 10 pixels
    // but centred text by 5.
    painter.drawText(client.adjusted(m_nOffsetX, m_nOffsetY, 0, 0), flags, text);
}
