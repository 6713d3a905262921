#pragma once
// The order details sheet: its pages share the flag that this PC took the order, and each page
// that comes to the front becomes the page the sheet reopens on.
#include "Platform/Ui/PropertySheet.h"

class COrderDetailsSheet : public CPropertySheet {
public:
    explicit COrderDetailsSheet(const CString& caption = CString(), CWnd* parent = nullptr,
                                UINT startPage = 0)
        : CPropertySheet(caption, parent, startPage), m_nStartPage(static_cast<int>(startPage)) {}

    bool* OrderTakenFlag() { return &m_bOrderTaken; }
    int GetStartPage() const { return m_nStartPage; }
    void SetStartPage(int index) { m_nStartPage = index; }

private:
    bool m_bOrderTaken = false;
    int m_nStartPage;
};
