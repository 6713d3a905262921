#pragma once
// CFontPreviewCombo: the display's fonts in a combo box, each name shown with a sample of the
// font (or in it), TrueType faces marked.
#include "Common/Ui/OwnerDrawCombo.h"
#include "Platform/Ui/ImageList.h"

#include <QFont>

#include <map>

class CDataExchange;
class QPainter;
class QRect;

constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

class CFontPreviewCombo : public COwnerDrawCombo {
public:
    enum PreviewStyle {
        NAME_ONLY = 0,        // the name in its own font
        NAME_GUI_FONT = 1,    // the name in the dialog's font
        NAME_THEN_SAMPLE = 2, // the name in the dialog's font, then the sample in the font
        SAMPLE_THEN_NAME = 3,
        SAMPLE_ONLY = 4,
    };

    CFontPreviewCombo();

    // The same style again changes nothing; reload refills the list at once.
    void SetPreviewStyle(int style, BOOL reload = TRUE);
    int GetPreviewStyle() const { return m_nStyle; }
    // Lists every face of the display with its font type as item data; selects the first.
    void FillList();

    int GetCachedFontCount() const { return static_cast<int>(m_fonts.size()); }
    int GetItemHeight() const override { return m_nFontHeight + 4; }
    int GetDropDownWidth() const;
    bool HasTrueTypeMark() const { return m_images.GetImageCount() > 0; }

    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected,
                  bool focused) const override;

    CString m_strSample = "abcdeABCDE";
    COLORREF m_sampleColour;

private:
    void Measure();

    CImageList m_images;
    std::map<CString, QFont> m_fonts;
    int m_nStyle = NAME_THEN_SAMPLE;
    int m_nFontHeight = 16;
    int m_nWidestName = 0;
    int m_nWidestSample = 0;
};

// Loading selects the face (the first item when it is not listed); saving reads the selected
// face, empty when none is selected.
void DDX_FontPreviewCombo(CDataExchange* pDX, int id, CString& faceName);
