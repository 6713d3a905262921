#pragma once
// What the source files of the order-import base share: the report title and the conversions
// of slot texts into statement values.
#include "Common/Database/SqlDialect.h"
#include "Main/import/OrderImport.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/String.h"

inline constexpr const char* kOrderImportTitle = "Order Import Base";

// Column lengths in characters (bytes of UTF-8, a character never split).
inline constexpr int kShortText = 50;
inline constexpr int kTrackingText = 100;
inline constexpr int kLongText = 255;
inline constexpr int kLineTitleText = 1024;
inline constexpr int kCustomerNotesText = 10000;

// A text for a statement, between single quotes: cut first, then quoted, so a cut never lands
// between two doubled quotes.
inline CString SqlText(const CString& text, int maxBytes) {
    return EscapeSqlQuotes(CutText(text, maxBytes));
}
inline CString SqlText(const CString& text) {
    return EscapeSqlQuotes(text);
}

// An amount: the leading number of the text, 0 when it begins with none.
inline double SlotAmount(const CString& text) {
    return AfxAtof(text);
}
// A count: the leading whole number of the text, 0 when it begins with none.
inline long SlotCount(const CString& text) {
    return AfxAtol(text);
}

// A key or status slot that goes into a statement as a number must be a whole number and
// nothing else; anything else would become part of the statement.
bool ReadWholeNumber(const CString& text, long& value);

// A writer's statements in the order's transaction, or in one of their own outside an order.
class COrderImport::CWriteScope {
public:
    explicit CWriteScope(COrderImport& importer)
        : m_importer(importer), m_own(!importer.IsOrderOpen() && importer.BeginOrder()) {}
    ~CWriteScope() {
        if (m_own)
            m_importer.FinishOrder(m_keep, true);
    }
    CWriteScope(const CWriteScope&) = delete;
    CWriteScope& operator=(const CWriteScope&) = delete;
    // The writer's result: kept unless it is -1; a commit that fails makes it -1.
    long Finish(long result) {
        m_keep = result != -1;
        if (!m_own)
            return result;
        m_own = false;
        return m_importer.FinishOrder(m_keep, true) ? result : -1;
    }

private:
    COrderImport& m_importer;
    bool m_own;
    bool m_keep = false;
};
