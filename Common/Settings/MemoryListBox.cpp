/*
 * Keeps the lines in a vector whose first m_nDropped entries are already deleted, so a caller's
 * index is shifted by that count.
 */
#include "Common/Settings/MemoryListBox.h"

CString CMemoryListBox::GetText(int index) const {
    if (index < 0 || index >= GetCount())
        return CString();
    return m_lines[m_nDropped + index];
}

int CMemoryListBox::AddString(const CString& text) {
    m_lines.push_back(text);
    return GetCount() - 1;
}

void CMemoryListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount())
        return;
    if (index == 0) {
        m_lines[m_nDropped++] = CString();
        // Waits until half the vector is dropped: with 500 lines kept, one bulk erase serves 500
        // deletions.
        if (m_nDropped * 2 >= m_lines.size())
            RemoveDropped();
    } else {
        // Dropped entries go first, so that index is also the position in the vector.
        RemoveDropped();
        m_lines.erase(m_lines.begin() + index);
    }
    if (m_nCurSel >= GetCount())
        m_nCurSel = GetCount() - 1;
}

void CMemoryListBox::ResetContent() {
    m_lines.clear();
    m_nDropped = 0;
    m_nCurSel = -1;
    m_nExtent = 0;
}

const std::vector<CString>& CMemoryListBox::Lines() const {
    RemoveDropped();
    return m_lines;
}

void CMemoryListBox::RemoveDropped() const {
    m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(m_nDropped));
    m_nDropped = 0;
}
