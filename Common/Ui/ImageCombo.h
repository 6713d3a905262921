#pragma once
// CImageCombo: a combo box with a picture before each item's text (or a picture alone). Items
// are added only with their picture; the plain text operations are refused.
#include "Common/Ui/OwnerDrawCombo.h"
#include "Platform/Ui/Size.h"

#include <QPixmap>

class QPainter;
class QRect;

class CImageCombo : public COwnerDrawCombo {
public:
    CImageCombo() : COwnerDrawCombo(true) {}

    int AddItem(const CString& text, const QPixmap& bitmap);
    // The position of the new item, or CB_ERR.
    int InsertItem(int index, const QPixmap& bitmap, const CString& text);
    int AddString(const CString&) { return -1; }
    int InsertString(int, const CString&) { return -1; }

    // A null pixmap for an item without one.
    QPixmap GetItemBitmap(int index) const;
    int GetWidestBitmap() const { return m_nWidest; }
    int GetTallestBitmap() const { return m_nTallest; }
    int GetItemHeight() const override { return m_nTallest + 6; }
    CSize MeasureItem() const { return CSize(m_nWidest + 2, m_nTallest + 2); }

    // Draws item 'index' into the rectangle: its background (unless the control is disabled),
    // then its picture and text.
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected,
                  bool focused) const override;

protected:
    int GetMinItemWidth() const override { return m_nWidest + 2; }

private:
    int m_nWidest = 0;
    int m_nTallest = 0;
};
