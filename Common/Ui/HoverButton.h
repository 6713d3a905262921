#pragma once
// CHoverButton: a shaded button that lights up under the mouse, as a push button, a check box or
// a radio button (following the template's style), with optional icons and a tooltip that can
// differ while the button is checked.
#include "Common/Helpers/PaletteDib.h"
#include "Common/Ui/ControlHook.h"
#include "Platform/Ui/Button.h"
#include "Platform/Ui/ToolTipCtrl.h"

#include <QFont>
#include <QImage>
#include <QPixmap>

class QPainter;

class CHoverButton : public CButton {
public:
    enum Kind { PUSH_BUTTON = 0, CHECK_BOX = 2, RADIO_BUTTON = 4 };
    enum Effect {
        NOISE,
        DIAGONAL_SHADE,
        HORIZONTAL_SHADE,
        VERTICAL_SHADE,
        HORIZONTAL_BUMP,
        VERTICAL_BUMP,
        SOFT_BUMP,
        HARD_BUMP,
        METAL
    };

    CHoverButton();
    ~CHoverButton() override;

    // Takes over the dialog's button: its kind, push-like look, flatness and alignment come from
    // the template's style, and it is drawn here from now on.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Builds the shaded images for the button's present size: the palette ramps from the button
    // shadow through the face to the highlight colour, blended towards the colour by the
    // colouring percent; the hover image is lit towards the highlight colour by its percent.
    void SetBackgroundShading(int effect, int noise, int highlightPercent, int colouringPercent,
                              COLORREF colour);
    // The previous text colour.
    COLORREF SetTextColour(COLORREF colour);
    // The first call creates the tooltip; later calls change its texts.
    void SetToolTipText(const CString& text, const CString& checkedText = CString());
    void SetIcons(const QPixmap& normal, const QPixmap& hover = QPixmap(),
                  const QPixmap& pressed = QPixmap());

    int GetKind() const { return m_nKind; }
    bool IsPushLike() const { return m_bPushLike; }
    bool IsFlat() const { return m_bFlat; }
    int GetBorder() const { return m_nBorder; }
    bool IsHovering() const { return m_bHovering; }
    // A push button never reports checked.
    int GetCheck() const;
    // The tooltip text shown now: the checked text while checked (when there is one).
    CString GetToolTipShown() const;
    bool HasShading() const { return !m_background.IsEmpty(); }
    const CPaletteDib& GetBackgroundImage() const { return m_background; }
    const CPaletteDib& GetHoverImage() const { return m_hover; }
    const CPaletteDib& GetPressedImage() const { return m_pressed; }
    const CPaletteDib& GetDisabledImage() const { return m_disabled; }

    void DrawItem(QPainter& painter) const;

private:
    bool OnEvent(QEvent* event);
    void UpdateToolTip();
    void SetHovering(bool hovering);

    QFont m_font;
    CString m_strToolTip;
    CString m_strToolTipChecked;
    bool m_bPushLike = true;
    int m_nKind = PUSH_BUTTON;
    CPaletteDib m_background, m_pressed, m_disabled, m_hover, m_focusHorizontal, m_focusVertical;
    QImage m_images[6];
    bool m_bHovering = false;
    bool m_bTracking = false;
    bool m_bToolTipCreated = false;
    CToolTipCtrl m_toolTip;
    WORD m_nFocusMargin = 4;
    COLORREF m_textColour;
    int m_nBorder = 1;
    QPixmap m_icon, m_iconHover, m_iconPressed;
    int m_nAlignment;
    bool m_bFlat = false;
    QPointer<CControlHook> m_pHook;
};
