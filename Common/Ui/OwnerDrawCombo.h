#pragma once
// COwnerDrawCombo: a combo box whose items, in the list and in the closed box's selection field,
// are drawn by the derived class's DrawItem, as CBS_OWNERDRAWFIXED boxes were.
#include "Common/Ui/ControlHook.h"
#include "Platform/Ui/ComboBox.h"

class QPainter;
class QRect;

class COwnerDrawCombo : public CComboBox {
public:
    ~COwnerDrawCombo() override;

    // Takes over the dialog's combo box: its items are drawn here from now on.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    virtual int GetItemHeight() const = 0;
    virtual void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected,
                          bool focused) const = 0;

protected:
    // fieldSelectedWithFocus: the closed box draws its item as selected while it has the focus.
    explicit COwnerDrawCombo(bool fieldSelectedWithFocus)
        : m_bFieldSelectedWithFocus(fieldSelectedWithFocus) {}

    // The least width of an item in the list; the style's own width counts when it is larger.
    virtual int GetMinItemWidth() const { return 0; }
    void DrawFocusRect(QPainter& painter, const QRect& rect) const;

private:
    class ItemDelegate;

    bool m_bFieldSelectedWithFocus;
    QPointer<CControlHook> m_pHook;
};
