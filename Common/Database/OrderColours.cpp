/*
 * Supplies the order highlight colours from one of two schemas, plus the built-in names for
 * unnamed rows. GetDefaultSQL and DoFieldExchange ask the same IsLegacyStorefrontDatabase
 * question, so the table and the column names chosen always belong together.
 */
#include "Common/Database/OrderColours.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/RegistryKey.h"

// The red byte is the lowest: Butterscotch, 0x0000CCFF, is red 255, green 204, blue 0.
const std::array<DefaultHighlightColour, 9> kDefaultHighlightColours = {{
    {"None", -1},
    {"Light green", 0x0000FF00},
    {"Butterscotch", 0x0000CCFF},
    {"Yellow", 0x0000FFFF},
    {"White", 0x00FFFFFF},
    {"Cyan", 0x00FFFF00},
    {"Violet", 0x00FF9677},
    {"Purple", 0x00FF99CC},
    {"Grey", 0x00C0C0C0},
}};

// Place 8 gives "Grey" and place 9 the empty text.
CString DefaultHighlightColourName(size_t place) {
    return place < kDefaultHighlightColours.size() ? CString(kDefaultHighlightColours[place].name)
                                                   : CString();
}

COrderColours::COrderColours(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString COrderColours::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString COrderColours::GetDefaultSQL() {
    if (!IsLegacyStorefrontDatabase())
        return "[TColour]";
    return GetStorefrontVersion() >= 7 ? "[OrderColor]" : "ZV_OrderColor";
}

// Both branches make four bindings, so kFieldCount holds for either schema; the storefront's nID
// lands in m_nColourSeq.
void COrderColours::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    if (IsLegacyStorefrontDatabase()) {
        RFX_Long(pFX, "[nID]", m_nColourSeq);
        RFX_Long(pFX, "[nRGB]", m_nRGB);
        RFX_Text(pFX, "[sStatus]", m_sStatus);
        RFX_Text(pFX, "[sName]", m_sName);
    } else {
        RFX_Long(pFX, "[nColourSeq]", m_nColourSeq);
        RFX_Long(pFX, "[nRGB]", m_nRGB);
        RFX_Text(pFX, "[sName]", m_sStatus);
        RFX_Text(pFX, "[sName]", m_sName);
    }
}
