#pragma once
// The site's named highlight colours as the colours dialog keeps them: TColour read in sequence
// order and written back whole. Orders hold the colour value itself, never a row of this table,
// so renumbering or deleting colours changes no order.
#include "Common/Database/OrderColours.h"
#include "Platform/Afx/String.h"

#include <vector>

class CDBAccess;

struct HighlightColourEntry {
    long nColourSeq = 0;
    CString sName;
    // 0x00BBGGRR; -1 is no colour.
    long nRGB = -1;
    // "N" for a colour added in the dialog; never stored.
    CString sStatus;
};

enum class HighlightColourRead {
    Read,       // at least one row
    NoRows,     // the table opened but held nothing
    CannotOpen, // the table could not be read
};

// Adds the name column when it is missing, then reads the rows (at most `limit`) into `entries`.
// An empty name among the first nine rows takes that place's default name.
HighlightColourRead ReadHighlightColours(CDBAccess& db, std::vector<HighlightColourEntry>& entries,
                                         size_t limit);

// Replaces the whole table with `colours`, numbered 0, 1, 2 ... in the order given, in one
// transaction: false when any step failed, and then the table is as it was.
bool WriteHighlightColours(CDBAccess& db, const std::vector<const HighlightColourEntry*>& colours);
