/*
 * Passes caption, parent and first page on to the base sheet, and flags a watermark or header only
 * when its name is non-empty.
 */
#include "Platform/Ui/PropertySheetEx.h"

CPropertySheetEx::CPropertySheetEx(const CString& caption, CWnd* parent, UINT selectPage,
                                   const CString& watermark, const CString& header)
    : CPropertySheet(caption, parent, selectPage), m_strWatermark(watermark), m_strHeaderImage(header) {
    if (!watermark.IsEmpty())
        m_psh.dwFlags |= PSH_WATERMARK;
    if (!header.IsEmpty())
        m_psh.dwFlags |= PSH_HEADER;
}
