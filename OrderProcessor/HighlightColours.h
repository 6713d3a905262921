#pragma once
// The named highlight colours of a site's orders, as a mapping's colour rule or action picks them:
// the colour table in sequence order, at most kMaxColours entries. Entry 0 (normally "None") is
// read but never offered: it stands for an order without a highlight.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <vector>

class CDatabase;

struct HighlightColour {
    long Seq = 0;
    CString Name;
    // Red in the low byte, then green, then blue.
    DWORD Colour = 0;
};

class CHighlightColours {
public:
    static constexpr int kMaxColours = 255;

    // False when the colour table cannot be read; the entries read before a failure are kept.
    // Rows past kMaxColours are left unread.
    bool Load(CDatabase& database);

    const std::vector<HighlightColour>& Entries() const { return m_entries; }

    // The name an entry among the first nine takes when its own is empty ("None", "Light green",
    // ...); empty for the others.
    static CString DefaultName(int index);

private:
    std::vector<HighlightColour> m_entries;
};
