/*
 * Edits one order's row of TCustomValues and shows the current view's default wherever the stored
 * value is empty. Load fills the values and clears the edit marks, Edit sets a mark, and Save
 * writes the marked columns alone, so a default that was merely shown is not stored. Captions take
 * another path: RenameCaption changes the CViewField objects directly, and Save does not write
 * them.
 */
#include "Main/orders/CustomValuesEditor.h"

#include "Common/Database/DBAccess.h"
#include "Common/Orders/ViewField.h"

namespace {

// Values count from 0 and columns from 1, so value 0 is "[C1]".
CString ValueColumn(int k) {
    CString column;
    column.Format("[C%d]", k + 1);
    return column;
}

} // namespace

// The vector is copied but its pointers are not owned: the fields must outlive the editor, and a
// renamed caption is seen by everyone sharing them.
CCustomValuesEditor::CCustomValuesEditor(long orderSeq, const std::vector<CViewField*>& fields, int view,
                                         std::function<CString(const CString&)> defaultText)
    : m_nOrderSeq(orderSeq), m_Fields(fields), m_nView(view), m_DefaultText(std::move(defaultText)) {}

CString CCustomValuesEditor::CaptionText(const CString& columnName) {
    CString caption = columnName;
    caption.Replace("Custom:Entered val.", "Custom value ");
    return caption;
}

// The one place where value number, table length and view are checked. Callers test for null and
// may then index the per-view arrays with m_nView.
CViewField* CCustomValuesEditor::Field(int k) const {
    const size_t position = static_cast<size_t>(kFirstFieldPosition + k);
    if (k < 0 || k >= kCount || position >= m_Fields.size() || m_nView < 0 ||
        m_nView >= CViewField::kViewCount)
        return nullptr;
    return m_Fields[position];
}

CString CCustomValuesEditor::ColumnName(int k) const {
    const CViewField* field = Field(k);
    return field ? field->m_strViewNames[static_cast<size_t>(m_nView)] : CString();
}

// A caption counts as unused while the view's name still equals the field's own name, or when
// there is no field.
bool CCustomValuesEditor::IsUnused(int k) const {
    const CViewField* field = Field(k);
    return !field || field->m_strViewNames[static_cast<size_t>(m_nView)] == field->m_strName;
}

void CCustomValuesEditor::RenameCaption(int k, const CString& columnName) {
    if (CViewField* field = Field(k)) {
        field->m_strViewNames[static_cast<size_t>(m_nView)] = columnName;
        field->m_bChanged = true;
    }
}

bool CCustomValuesEditor::Load(CDBAccess& database) {
    if (!database.IsOpen())
        return false;
    CString sql = "SELECT ";
    for (int k = 0; k < kCount; ++k)
        sql += (k ? ", " : "") + ValueColumn(k);
    sql += " FROM [TCustomValues] WHERE [nOrderSeq] = ?";
    std::vector<CStringArray> rows;
    // Returning before the loop keeps the present values and edit marks when the query fails.
    if (!database.QueryRowsBound(sql, {static_cast<long long>(m_nOrderSeq)}, rows))
        return false;
    m_bHasRow = !rows.empty();
    for (int k = 0; k < kCount; ++k) {
        CString value = m_bHasRow && k < rows.front().GetSize() ? rows.front()[k] : CString();
        // Empty and missing are treated alike, so a value the user cleared and saved shows its
        // default at the next load.
        if (value.IsEmpty()) {
            if (const CViewField* field = Field(k)) {
                value = field->m_strViewValues[static_cast<size_t>(m_nView)];
                if (m_DefaultText)
                    value = m_DefaultText(value);
            }
        }
        m_sValues[static_cast<size_t>(k)] = value;
        // A default put in above stays unmarked and is therefore not written by Save.
        m_bEdited[static_cast<size_t>(k)] = false;
    }
    return true;
}

void CCustomValuesEditor::Edit(int k, const CString& value) {
    if (k < 0 || k >= kCount)
        return;
    m_sValues[static_cast<size_t>(k)] = value;
    m_bEdited[static_cast<size_t>(k)] = true;
}

bool CCustomValuesEditor::AnyEdited() const {
    for (bool edited : m_bEdited)
        if (edited)
            return true;
    return false;
}

bool CCustomValuesEditor::Save(CDBAccess& database) {
    // Comes before the open check, so having nothing to save succeeds on a closed database too. It
    // also guarantees that the UPDATE below has at least one column to set.
    if (!AnyEdited())
        return true;
    if (!database.IsOpen())
        return false;
    CDatabase& connection = database.GetDatabase();
    if (!connection.BeginWriteTrans())
        return false;
    // Looked for again inside the write: a row added meanwhile is updated, not doubled.
    const bool hasRow = database.QueryLong("SELECT COUNT(*) FROM [TCustomValues] WHERE [nOrderSeq] = ?",
                                           {static_cast<long long>(m_nOrderSeq)}) > 0;
    bool written = true;
    // A new row gets just its order number; the UPDATE below then fills the edited columns in both
    // cases.
    if (!hasRow)
        written = database.ExecuteBound("INSERT INTO [TCustomValues] ([nOrderSeq]) VALUES (?)",
                                        {static_cast<long long>(m_nOrderSeq)});
    CString sets;
    // Bound in the order of the question marks. With values 2 and 6 edited, the text is "[C3] = ?,
    // [C7] = ?" and two values are bound.
    std::vector<CRecordset::Cell> values;
    for (int k = 0; k < kCount; ++k) {
        if (!m_bEdited[static_cast<size_t>(k)])
            continue;
        sets += (sets.IsEmpty() ? "" : ", ") + ValueColumn(k) + " = ?";
        values.emplace_back(m_sValues[static_cast<size_t>(k)].str());
    }
    // Has to be added last, as it belongs to the WHERE clause behind the columns.
    values.emplace_back(static_cast<long long>(m_nOrderSeq));
    written = written &&
              database.ExecuteBound("UPDATE [TCustomValues] SET " + sets + " WHERE [nOrderSeq] = ?", values);
    // On failure the edit marks stay set, so a later Save tries the same values again.
    if (!written || !connection.CommitTrans()) {
        if (connection.IsTransactionPending())
            connection.Rollback();
        return false;
    }
    m_bHasRow = true;
    m_bEdited.fill(false);
    return true;
}
