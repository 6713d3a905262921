/*
 * Packs the texts of a row into one block: the count, the start of each text, the end, then the
 * characters. Reads go through View, which checks the index and finds the text by its offsets. Add
 * and SetAt collect views of the present texts and have Assign build a whole new block, so every
 * such change copies the row and ends earlier views. A row without texts may have no block at all,
 * which GetSize reports as 0.
 */
#include "Common/Orders/ListRowTexts.h"

#include <cstring>
#include <stdexcept>

namespace {

using Offset = std::uint32_t;

// One place for the count, one for each text and one for the end: 3 texts take 5 offsets, 20
// bytes.
size_t HeaderSize(size_t count) {
    return (count + 2) * sizeof(Offset);
}

} // namespace

CListRowTexts::CListRowTexts(const CListRowTexts& other) {
    *this = other;
}

CListRowTexts& CListRowTexts::operator=(const CListRowTexts& other) {
    if (this == &other)
        return *this;
    if (!other.m_block) {
        m_block.reset();
        return *this;
    }
    const size_t count = static_cast<size_t>(other.GetSize());
    // The offset after the last text is the length of all characters with their '\0', so header
    // and end offset together give the block's size.
    const size_t size = HeaderSize(count) + other.Offsets()[count];
    auto block = std::make_unique<char[]>(size);
    std::memcpy(block.get(), other.m_block.get(), size);
    m_block = std::move(block);
    return *this;
}

// Steps over the count. Needs a block: operator= tests for one first, and View's index check fails
// without one.
const Offset* CListRowTexts::Offsets() const {
    return reinterpret_cast<const Offset*>(m_block.get()) + 1;
}

int CListRowTexts::GetSize() const {
    return m_block ? static_cast<int>(*reinterpret_cast<const Offset*>(m_block.get())) : 0;
}

std::string_view CListRowTexts::View(int index) const {
    if (index < 0 || index >= GetSize())
        throw std::out_of_range("list row text index");
    const size_t count = static_cast<size_t>(GetSize());
    const Offset* offsets = Offsets();
    // For "ab" and "" the offsets are 0, 3 and 4: the first text has 3 - 0 - 1 = 2 characters, the
    // second 4 - 3 - 1 = 0.
    const Offset start = offsets[index];
    // Less the '\0' that ends each text.
    return {m_block.get() + HeaderSize(count) + start, offsets[index + 1] - start - 1};
}

const char* CListRowTexts::Text(int index) const {
    return View(index).data();
}

void CListRowTexts::Add(const CString& text) {
    std::vector<std::string_view> texts;
    const int count = GetSize();
    texts.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        texts.push_back(View(i));
    texts.push_back(text.view());
    Assign(texts);
}

void CListRowTexts::SetAt(int index, const CString& text) {
    // Called for its index check alone. Without it a wrong index would match no i below and the
    // new text would be dropped silently.
    View(index);
    std::vector<std::string_view> texts;
    const int count = GetSize();
    texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        texts.push_back(i == index ? text.view() : View(i));
    Assign(texts);
}

// The views may point into the present block, as those from Add and SetAt do, so that block must
// stay until every text is copied; m_block is replaced last.
void CListRowTexts::Assign(const std::vector<std::string_view>& texts) {
    const size_t count = texts.size();
    size_t chars = 0;
    for (std::string_view text : texts)
        chars += text.size() + 1;
    auto block = std::make_unique<char[]>(HeaderSize(count) + chars);
    Offset* header = reinterpret_cast<Offset*>(block.get());
    header[0] = static_cast<Offset>(count);
    char* out = block.get() + HeaderSize(count);
    Offset at = 0;
    for (size_t i = 0; i < count; ++i) {
        header[i + 1] = at;
        std::memcpy(out + at, texts[i].data(), texts[i].size());
        at += static_cast<Offset>(texts[i].size());
        out[at++] = '\0';
    }
    header[count + 1] = at;
    m_block = std::move(block);
}
