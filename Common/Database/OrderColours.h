#pragma once
// The named highlight colours of orders. Where the orders live in the storefront's own database the
// colours do too, in its table and with its columns; otherwise they are TColour of the order database.
#include "Platform/Db/Recordset.h"

#include <array>

struct DefaultHighlightColour {
    const char* name;
    // 0x00BBGGRR; -1 is no colour.
    long rgb;
};
// The first nine colours a site starts with, index = sequence: what the colours dialog's reset
// restores, and the names every list of colours gives unnamed rows at these places.
extern const std::array<DefaultHighlightColour, 9> kDefaultHighlightColours;

// The name an unnamed colour at this place of the table shows; empty past the first nine.
CString DefaultHighlightColourName(size_t place);

class COrderColours : public CRecordset {
public:
    explicit COrderColours(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    static constexpr UINT kFieldCount = 4;

    long m_nColourSeq = 0;
    long m_nRGB = 0;
    CString m_sStatus; // TColour has no status: its name is read here too
    CString m_sName;
};
