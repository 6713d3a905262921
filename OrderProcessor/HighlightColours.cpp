/*
 * Reads a site's highlight colours from the colour table in sequence order and gives unnamed ones
 * a default name. Load starts from an empty list each time. Its result tells only whether the
 * table was opened, not whether every row was read.
 */
#include "OrderProcessor/HighlightColours.h"

#include "Common/Database/OrderColours.h"
#include "Common/Settings/ErrorReport.h"

namespace {

const ErrorTitle kHighlightColoursTitle("Highlight Colour Manager Error");

} // namespace

// The sign is tested before the cast, which would turn -1 into a huge index.
CString CHighlightColours::DefaultName(int index) {
    return index < 0 ? CString() : DefaultHighlightColourName(static_cast<size_t>(index));
}

bool CHighlightColours::Load(CDatabase& database) {
    m_entries.clear();
    bool opened = false;
    RunReported(kHighlightColoursTitle, [&] {
        // The step number tells opening the table (1) from reading its rows (2) when an error is
        // reported.
        SetErrorStep(1);
        COrderColours colours(&database);
        colours.m_strSort = "[nColourSeq]";
        if (!colours.Open())
            return;
        opened = true;
        SetErrorStep(2);
        for (; !colours.IsEOF() && static_cast<int>(m_entries.size()) < kMaxColours; colours.MoveNext()) {
            HighlightColour entry;
            entry.Seq = colours.m_nColourSeq;
            entry.Name = colours.m_sName;
            // The list's size is the index of the entry about to be added, so an unnamed third row
            // takes DefaultName(2).
            if (entry.Name.IsEmpty())
                entry.Name = DefaultName(static_cast<int>(m_entries.size()));
            entry.Colour = static_cast<DWORD>(colours.m_nRGB);
            m_entries.push_back(entry);
        }
        colours.Close();
    });
    return opened;
}
