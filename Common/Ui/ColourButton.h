#pragma once
// CColourButton: a button that shows a colour swatch; a click opens the colour dialog (while
// picking is enabled) and then reaches the parent as an ordinary click.
#include "Common/Ui/ControlHook.h"
#include "Platform/Ui/Button.h"

class QPainter;

class CColourButton : public CButton {
public:
    CColourButton() = default;
    ~CColourButton() override;

    // Takes over the dialog's button: it is drawn here from now on.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    void SetColour(COLORREF colour);
    COLORREF GetColour() const { return m_colour; }
    void EnablePicking(BOOL enable) { m_bPickingEnabled = enable != FALSE; }
    // The outline in the 3D dark shadow colour instead of the button face.
    void SetDarkBorder(BOOL dark) { m_bDarkBorder = dark != FALSE; }
    // The caller's 16 custom colours, kept for the colour dialog.
    void SetCustomColours(COLORREF* colours) { m_pCustomColours = colours; }
    // Opens the colour dialog at the present colour; true when the user chose a different one.
    BOOL PickColour();

    // Paints the whole button into the painter at the button's size.
    void DrawItem(QPainter& painter) const;

private:
    void OnClicked();

    COLORREF m_colour = 0;
    bool m_bPickingEnabled = true;
    bool m_bDarkBorder = false;
    COLORREF* m_pCustomColours = nullptr;
    QPointer<CControlHook> m_pHook;
};
