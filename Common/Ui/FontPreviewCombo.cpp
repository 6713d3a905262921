/*
 * Fills a combo box with the installed font families and paints each row itself, as name, sample
 * or both. FillList adds the items and caches one font per family, then Measure finds the column
 * widths that DrawItem and GetDropDownWidth use. A change of style, sample text or fonts therefore
 * needs a new fill before the rows fit it.
 */
#include "Common/Ui/FontPreviewCombo.h"

#include "Common/Ui/SysColors.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/QtText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

namespace {
constexpr int kMarkWidth = 15;
// The text starts 25 pixels in, which leaves 10 free after the 15 pixel mark.
constexpr int kTextLeft = 25;
constexpr int kColumnGap = 20;

// The TrueType mark: two overlapping "T"s, white as the transparent colour.
QPixmap TrueTypeMark() {
    QPixmap mark(kMarkWidth, 12);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    QFont font = QApplication::font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    // The grey letter is drawn first, so the black one, 4 pixels right and 1 down, lies over it.
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(QRect(0, 0, 10, 11), Qt::AlignCenter, QStringLiteral("T"));
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(QRect(4, 1, 10, 11), Qt::AlignCenter, QStringLiteral("T"));
    return mark;
}
} // namespace

CFontPreviewCombo::CFontPreviewCombo()
    : COwnerDrawCombo(false), m_sampleColour(GetSysColor(COLOR_WINDOWTEXT)) {}

void CFontPreviewCombo::SetPreviewStyle(int style, BOOL reload) {
    if (style == m_nStyle)
        return;
    m_nStyle = style;
    // Without a reload the cached fonts and widths remain those of the old style until the caller
    // runs FillList.
    if (reload)
        FillList();
}

void CFontPreviewCombo::FillList() {
    QComboBox* combo = GetComboWidget();
    if (!combo)
        return;
    // The mark is the same for all fonts, so it is made once and kept over later fills.
    if (m_images.GetImageCount() == 0) {
        m_images.Create(kMarkWidth, 12);
        m_images.Add(TrueTypeMark());
    }
    ResetContent();
    m_fonts.clear();
    // Adding and selecting items from here on sends no change signals to listeners of the combo
    // box.
    QSignalBlocker quiet(combo);
    for (const QString& family : QFontDatabase::families()) {
        CString face = FromQt(family);
        DWORD type = QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : 0;
        int index = CComboBox::AddString(face);
        // The data goes to the index that AddString returned, so type and name stay on the same
        // row wherever the item was placed.
        SetItemData(index, type);
        // This style paints names in the combo box's own font, so it needs no font per family.
        if (m_nStyle != NAME_GUI_FONT) {
            QFont font(family);
            font.setPixelSize(m_nFontHeight);
            font.setWeight(QFont::Normal);
            m_fonts[face] = font;
        }
    }
    Measure();
    SetCurSel(0);
}

void CFontPreviewCombo::Measure() {
    m_nWidestName = m_nWidestSample = 0;
    QComboBox* combo = GetComboWidget();
    // Just the two styles with two columns are measured. In the others both widths stay 0 and the
    // view keeps its minimum width.
    if (!combo || (m_nStyle != NAME_THEN_SAMPLE && m_nStyle != SAMPLE_THEN_NAME))
        return;
    QFontMetrics dialogMetrics(combo->font());
    QString sample = ToQt(m_strSample);
    for (int index = 0; index < combo->count(); ++index) {
        QString name = combo->itemText(index);
        m_nWidestName = std::max(m_nWidestName, dialogMetrics.horizontalAdvance(name));
        auto font = m_fonts.find(FromQt(name));
        // Samples are measured in their own font but names in the combo box's font, as DrawItem
        // paints them in these styles.
        if (font != m_fonts.end())
            m_nWidestSample = std::max(m_nWidestSample, QFontMetrics(font->second).horizontalAdvance(sample));
    }
    combo->view()->setMinimumWidth(GetDropDownWidth());
}

int CFontPreviewCombo::GetDropDownWidth() const {
    QComboBox* combo = GetComboWidget();
    int scrollBar = combo ? combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    int width = scrollBar + 15;
    switch (m_nStyle) {
    case NAME_ONLY:
    case NAME_GUI_FONT:
        return width + m_nWidestName;
    case SAMPLE_ONLY:
        return width + m_nWidestSample;
    default:
        // With a scroll bar of 16, a widest name of 120 and a widest sample of 90 this gives 16 +
        // 15 + 120 + 90 + 20 = 261.
        return width + m_nWidestName + m_nWidestSample + kColumnGap;
    }
}

void CFontPreviewCombo::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected,
                                 bool focused) const {
    QComboBox* combo = GetComboWidget();
    if (!combo || index < 0 || index >= combo->count())
        return;
    painter.save();
    painter.fillRect(rect, selected ? ToColor(GetSysColor(COLOR_HIGHLIGHT))
                                    : combo->palette().color(QPalette::Base));
    QColor textColour = ToColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // A selected row drops the sample colour, which might not stand out against the highlight.
    QColor sampleColour = selected ? textColour : ToColor(m_sampleColour);
    DWORD type = static_cast<DWORD>(GetItemData(index));
    if ((type & TRUETYPE_FONTTYPE) && m_images.GetImageCount() > 0) {
        QPixmap mark = m_images.GetImage(0);
        // Centres the mark: in a row 20 high, the 12 pixel mark starts 4 pixels down.
        painter.drawPixmap(rect.left(), rect.top() + (rect.height() - mark.height()) / 2, mark);
    }
    QString name = combo->itemText(index);
    QString sample = ToQt(m_strSample);
    auto cached = m_fonts.find(FromQt(name));
    // A family without a cached font is painted in the combo box's font.
    QFont own = cached != m_fonts.end() ? cached->second : combo->font();
    QRect text = rect.adjusted(kTextLeft, 0, 0, 0);
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    auto draw = [&](const QRect& place, const QFont& font, const QColor& colour, const QString& what) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(place, flags, what);
    };
    switch (m_nStyle) {
    case NAME_ONLY:
        draw(text, own, textColour, name);
        break;
    case NAME_GUI_FONT:
        draw(text, combo->font(), textColour, name);
        break;
    case NAME_THEN_SAMPLE:
        draw(text, combo->font(), textColour, name);
        // The second column starts at the widest name and not at the current one, so the samples
        // line up. With a widest name of 120 they begin 140 pixels after the start of the names.
        draw(text.adjusted(m_nWidestName + kColumnGap, 0, 0, 0), own, sampleColour, sample);
        break;
    case SAMPLE_THEN_NAME:
        draw(text, own, sampleColour, sample);
        draw(text.adjusted(m_nWidestSample + kColumnGap, 0, 0, 0), combo->font(), textColour, name);
        break;
    default:
        draw(text, own, sampleColour, sample);
        break;
    }
    if (focused)
        DrawFocusRect(painter, rect);
    painter.restore();
}

void DDX_FontPreviewCombo(CDataExchange* pDX, int id, CString& faceName) {
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        faceName = combo->currentIndex() < 0 ? CString() : FromQt(combo->currentText());
        return;
    }
    QSignalBlocker quiet(combo);
    // This match ignores case, so a stored "arial" finds "Arial". With no match the first item is
    // taken, or -1 in an empty list.
    int index = combo->findText(ToQt(faceName), Qt::MatchFixedString);
    combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}
