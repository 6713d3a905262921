/*
 * Stores a picture with each combo item under a data role of its own and draws the items by hand.
 * Inserting a picture raises the widest and tallest sizes, which set the text's left edge and the
 * item height for the whole list. Nothing here lowers them again.
 */
#include "Common/Ui/ImageCombo.h"

#include "Common/Ui/SysColors.h"
#include "Platform/Ui/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>

namespace {
// Qt leaves the roles from UserRole upwards to applications; InsertItem writes and GetItemBitmap
// reads under this one.
constexpr int kBitmapRole = Qt::UserRole + 7;

} // namespace

int CImageCombo::AddItem(const CString& text, const QPixmap& bitmap) {
    return InsertItem(GetCount(), bitmap, text);
}

int CImageCombo::InsertItem(int index, const QPixmap& bitmap, const CString& text) {
    int position = CComboBox::InsertString(index, text);
    QComboBox* combo = GetComboWidget();
    if (position == CB_ERR || !combo)
        return CB_ERR;
    // The picture goes to the position InsertString reports, not the index asked for, so it stays
    // with its text.
    combo->setItemData(position, bitmap, kBitmapRole);
    if (!bitmap.isNull()) {
        m_nWidest = std::max(m_nWidest, bitmap.width());
        m_nTallest = std::max(m_nTallest, bitmap.height());
        // Every item and the selection field take the height of the tallest picture.
        if (combo->height() < GetItemHeight())
            combo->resize(combo->width(), GetItemHeight());
        combo->view()->doItemsLayout();
    }
    return position;
}

QPixmap CImageCombo::GetItemBitmap(int index) const {
    QComboBox* combo = GetComboWidget();
    if (!combo || index < 0 || index >= combo->count())
        return QPixmap();
    return combo->itemData(index, kBitmapRole).value<QPixmap>();
}

void CImageCombo::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected,
                           bool focused) const {
    QComboBox* combo = GetComboWidget();
    if (!combo || index < 0 || index >= combo->count())
        return;
    // Pen and brush change below, so the caller's painter state is saved and then restored at the
    // end.
    painter.save();
    if (!combo->isEnabled()) {
        painter.setBrush(QColor(192, 192, 192));
        painter.setPen(QColor(192, 192, 192));
    } else {
        painter.fillRect(rect, ToColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
        painter.setPen(ToColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
    }
    QPixmap bitmap = GetItemBitmap(index);
    QString text = combo->itemText(index);
    if (!bitmap.isNull()) {
        if (text.isEmpty()) {
            QRect place(QPoint(0, 0), bitmap.size());
            place.moveCenter(rect.center());
            painter.drawPixmap(place.topLeft(), bitmap);
        } else {
            // The first item names the choice of none: its text stands alone.
            if (index != 0)
                painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - bitmap.height()) / 2,
                                   bitmap);
            // The text starts after the widest picture, not this item's own, so all texts line up.
            // With a widest of 16 the text begins 20 pixels in, and a picture drawn at 2 ends 2
            // pixels before it.
            QRect textRect = rect.adjusted(m_nWidest + 4, 0, 0, 0);
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    }
    if (focused && combo->isEnabled())
        DrawFocusRect(painter, rect);
    painter.restore();
}
