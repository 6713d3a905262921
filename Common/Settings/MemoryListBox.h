#pragma once
// A run list kept in memory: for runs without a window, and for tests.
#include "Common/Settings/RunListBox.h"

#include <cstddef>
#include <vector>

class CMemoryListBox : public CRunListBox {
public:
    int GetCount() const override { return static_cast<int>(m_lines.size() - m_nDropped); }
    CString GetText(int index) const override;
    int AddString(const CString& text) override;
    void DeleteString(int index) override;
    void SetCurSel(int index) override { m_nCurSel = index; }
    void ResetContent() override;
    int GetHorizontalExtent() const override { return m_nExtent; }
    void SetHorizontalExtent(int width) override { m_nExtent = width; }
    // No font: every byte counts as one pixel, which keeps the extent rule observable.
    int GetTextWidth(const CString& text) const override { return text.GetLength(); }

    int GetCurSel() const { return m_nCurSel; }
    const std::vector<CString>& Lines() const;

private:
    // Lines that went from the top are removed in bulk: a full list drops one with each line added.
    void RemoveDropped() const;

    mutable std::vector<CString> m_lines;
    // Lines at the start of m_lines that the list no longer holds.
    mutable std::size_t m_nDropped = 0;
    int m_nCurSel = -1;
    int m_nExtent = 0;
};
