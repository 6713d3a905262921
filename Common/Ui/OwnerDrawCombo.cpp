/*
 * Lets a derived class draw a combo box's items, both in the drop-down list and in the closed box.
 * SubclassDlgItem sets up two paths that end in the same DrawItem: an item delegate paints the
 * list rows, and a hook on the widget replaces the paint event of the closed box. Both call back
 * through a plain pointer to this object.
 */
#include "Common/Ui/OwnerDrawCombo.h"

#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>

class COwnerDrawCombo::ItemDelegate : public QStyledItemDelegate {
public:
    ItemDelegate(COwnerDrawCombo* owner, QObject* parent) : QStyledItemDelegate(parent), m_pOwner(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_pOwner->DrawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                           option.state & QStyle::State_HasFocus);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The larger width wins: a minimum of 120 against a style width of 80 gives 120. The
        // height comes from the owner alone.
        return QSize(
            std::max(m_pOwner->GetMinItemWidth(), QStyledItemDelegate::sizeHint(option, index).width()),
            m_pOwner->GetItemHeight());
    }

private:
    COwnerDrawCombo* m_pOwner;
};

COwnerDrawCombo::~COwnerDrawCombo() {
    // The hook's lambda holds this object, so it must not outlive it. The QPointer turns null if
    // the hook was destroyed earlier, and deleting null does nothing.
    delete m_pHook.data();
}

BOOL COwnerDrawCombo::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!CWnd::SubclassDlgItem(id, parent))
        return FALSE;
    QComboBox* combo = GetComboWidget();
    if (!combo)
        return TRUE;
    combo->setItemDelegate(new ItemDelegate(this, combo));
    m_pHook = CControlHook::Install(combo, [this](QEvent* event) {
        if (event->type() != QEvent::Paint)
            return false;
        QComboBox* box = GetComboWidget();
        QStylePainter painter(box);
        QStyleOptionComboBox option;
        option.initFrom(box);
        // initFrom fills in only what all widgets share; the combo's own fields must be set before
        // the style draws the box or works out the edit field.
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        option.subControls = QStyle::SC_All;
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // An index of -1 means that nothing is chosen, and an editable box shows its text in its
        // own line edit.
        if (box->currentIndex() >= 0 && !box->isEditable())
            DrawItem(painter, field, box->currentIndex(), m_bFieldSelectedWithFocus && box->hasFocus(),
                     box->hasFocus());
        return true;
    });
    return TRUE;
}

void COwnerDrawCombo::DrawFocusRect(QPainter& painter, const QRect& rect) const {
    QComboBox* combo = GetComboWidget();
    if (!combo)
        return;
    QStyleOptionFocusRect option;
    option.initFrom(combo);
    option.rect = rect;
    combo->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, combo);
}
