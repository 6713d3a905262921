#pragma once
// The texts of one order-list row, kept in one block: a list of 200,000 orders holds millions of
// cells, and a string of its own for each cost several times the text.
#include "Platform/Afx/String.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CListRowTexts {
public:
    CListRowTexts() = default;
    CListRowTexts(const CListRowTexts& other);
    CListRowTexts& operator=(const CListRowTexts& other);
    CListRowTexts(CListRowTexts&&) noexcept = default;
    CListRowTexts& operator=(CListRowTexts&&) noexcept = default;

    // A cell of a row that may be written: reads as its text, takes a new one by assignment.
    class CTextRef {
    public:
        CTextRef(CListRowTexts& texts, int index) : m_texts(texts), m_index(index) {}
        operator CString() const { return CString(m_texts.View(m_index)); }
        CTextRef& operator=(const CString& text) {
            m_texts.SetAt(m_index, text);
            return *this;
        }

    private:
        CListRowTexts& m_texts;
        int m_index;
    };

    int GetSize() const;
    CString operator[](int index) const { return CString(View(index)); }
    CTextRef operator[](int index) { return CTextRef(*this, index); }
    // The text without a copy; valid until the texts change.
    std::string_view View(int index) const;
    // Each text ends with '\0' in the block, so this is the text up to its first '\0'.
    const char* Text(int index) const;

    void Add(const CString& text);
    void SetAt(int index, const CString& text);
    // All the row's texts at once, one allocation.
    void Assign(const std::vector<std::string_view>& texts);

private:
    // The count, the offset of each text and the end, then the texts, each with its '\0'.
    std::unique_ptr<char[]> m_block;

    const std::uint32_t* Offsets() const;
};
