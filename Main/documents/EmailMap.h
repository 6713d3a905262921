#pragma once
// Conditions of user text macros. A macro may have several TText rows, each with a check field
// (one of the order field names below), a check value and the text it stands for; MatchOrder
// picks the text that applies to one order. The macro editor offers the same names, so they are
// stored in TText.sCheckField and matched exactly, letter case included.
#include "Platform/Afx/String.h"

struct OrderSubstRecord;

class CEmailMap {
public:
    // Fills the list with the field names a condition may name, in their fixed order.
    CEmailMap();

    // The names by index, as the macro editor lists them.
    const CStringArray& GetFieldNames() const { return m_FieldNames; }

    // The value of the first row whose condition holds for the order; failing that, the value of
    // the first row without a check field; empty when neither exists. Rows whose field name is
    // not in the list are skipped and are not defaults.
    CString MatchOrder(const CStringArray& checkFields, const CStringArray& checkValues,
                       const CStringArray& values, const OrderSubstRecord& record) const;

    // An optional leading operator: '>' at least, '<' at most, '=' equal, '#' not equal; without
    // one the whole condition must equal the text. An empty condition holds.
    // Texts compare byte by byte as unsigned bytes, letter case included.
    static bool CompareText(CString recordText, CString condition);
    // The same operators on numbers read from both sides (a leading currency sign of the record
    // text dropped); without an operator the texts must still be equal as texts.
    static bool CompareNumber(CString recordText, CString condition);

    // Splits a two-field condition at the first of " AND ", "&&", " + ", "||" that occurs in it
    // (all four mean "both parts hold"); first and second are cleared first.
    static bool SplitCondition(CString condition, CString& first, CString& second);
    // Splits at the first occurrence of the separator, both parts trimmed; leaves them unchanged
    // and returns false when it does not occur.
    static bool SplitAt(CString text, CString separator, CString& first, CString& second);

private:
    CStringArray m_FieldNames;
};
