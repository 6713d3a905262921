#pragma once
// CColourLabel: a label with its own text and background colours and its own font, or an icon
// in place of its text.
#include "Common/Ui/ControlHook.h"
#include "Platform/Ui/Static.h"

#include <QFont>
#include <QPixmap>

class QPainter;

class CColourLabel : public CStatic {
public:
    CColourLabel();
    ~CColourLabel() override;

    // Takes over the dialog's label; its font then is the one the later font changes start from.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Each redraws the label at once when redraw is set.
    void SetTextColour(COLORREF colour, BOOL redraw = TRUE);
    void SetBkColour(COLORREF colour, BOOL redraw = TRUE);
    // A face of at most 31 characters, or none for the window's present font; size in points.
    void SetFontFace(const char* face, int points, BOOL redraw = TRUE);
    void SetBold(BOOL bold, BOOL redraw = TRUE);
    void SetItalic(BOOL italic, BOOL redraw = TRUE);
    // The height grows by the units (shrinks for negative units).
    void GrowFont(int units, BOOL redraw = TRUE);
    // A null pixmap shows the text again.
    void SetIcon(const QPixmap& icon, BOOL redraw = TRUE);
    void SetTextOffset(int x, int y) { m_nOffsetX = x, m_nOffsetY = y; }

    COLORREF GetTextColour() const { return m_textColour; }
    COLORREF GetBkColour() const { return m_bkColour; }
    const QFont& GetLabelFont() const { return m_font; }

    // Paints the whole label into the painter at the label's size.
    void DrawItem(QPainter& painter) const;

private:
    void ApplyFont(QFont font, BOOL redraw);
    void Redraw(BOOL redraw);

    QFont m_font;
    QFont m_dialogFont;
    COLORREF m_textColour;
    COLORREF m_bkColour;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    QPixmap m_icon;
    bool m_bBold = false;
    QPointer<CControlHook> m_pHook;
};
