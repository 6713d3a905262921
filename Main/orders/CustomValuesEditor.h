#pragma once
// The fifty custom values of one order as the custom values page edits them: each value's caption
// and default from the current view's "Custom Value : Entered" fields, and a save that stores only
// the values the user edited, adding the order's row when it has none.
#include "Common/Database/WOCustom.h"
#include "Platform/Afx/String.h"

#include <array>
#include <functional>
#include <vector>

class CDBAccess;
class CViewField;

class CCustomValuesEditor {
public:
    static constexpr int kCount = kCustomValueCount;
    // Value k belongs to the list field at this position plus k.
    static constexpr int kFirstFieldPosition = 118;

    // fields: the orders window's field table; view: its current view. defaultText turns a value
    // text into what the user sees (field references as column names); unchanged when empty.
    CCustomValuesEditor(long orderSeq, const std::vector<CViewField*>& fields, int view,
                        std::function<CString(const CString&)> defaultText = {});

    // The caption as shown: the column name with "Custom:Entered val." read as "Custom value ".
    static CString CaptionText(const CString& columnName);
    // The column name of value k in the view, and whether the caption was never renamed.
    CString ColumnName(int k) const;
    bool IsUnused(int k) const;
    // Renames the caption of value k in the view (the orders window saves its fields later).
    void RenameCaption(int k, const CString& columnName);

    // The stored values, each empty one showing its default; false when the row cannot be read,
    // which leaves the values as they were.
    bool Load(CDBAccess& database);
    bool HasRow() const { return m_bHasRow; }

    const CString& Value(int k) const { return m_sValues[static_cast<size_t>(k)]; }
    // A value the user typed: only these are stored.
    void Edit(int k, const CString& value);
    bool IsEdited(int k) const { return m_bEdited[static_cast<size_t>(k)]; }
    bool AnyEdited() const;

    // Writes the edited values into the order's row (added with nOrderSeq when missing); true when
    // there was nothing to write or the row was written.
    bool Save(CDBAccess& database);

private:
    CViewField* Field(int k) const;

    long m_nOrderSeq;
    std::vector<CViewField*> m_Fields;
    int m_nView;
    std::function<CString(const CString&)> m_DefaultText;
    std::array<CString, kCount> m_sValues;
    std::array<bool, kCount> m_bEdited{};
    bool m_bHasRow = false;
};
