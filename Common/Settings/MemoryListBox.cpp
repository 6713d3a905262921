#include "Common/Settings/MemoryListBox.h"

CString CMemoryListBox::GetText(int index) const {
    if (index < 0 || index >= GetCount())
        return CString();
    return m_lines[index];
}

int CMemoryListBox::AddString(const CString& text) {
    m_lines.push_back(text);
    return GetCount() - 1;
}

void CMemoryListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount())
        return;
    m_lines.erase(m_lines.begin() + index);
    if (m_nCurSel >= GetCount())
        m_nCurSel = GetCount() - 1;
}

void CMemoryListBox::ResetContent() {
    m_lines.clear();
    m_nCurSel = -1;
    m_nExtent = 0;
}
