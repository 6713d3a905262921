/*
 * Fills the list of macros from the TText rows, one entry a row in the order the recordset gives
 * them. When the table has no rows it first inserts a set of default macros and then reads the
 * table again, so the defaults reach the list with their database IDs like other rows.
 */
#include "Main/documents/MacroOptionValues.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/ReportText.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/documents/BlankImage.h"

namespace {
const ErrorTitle kMacroOptionValuesTitle("Macro Options Error");

struct DefaultMacro {
    const char* key;
    const char* value; // null: the program folder's blank image
    const char* description;
    long kind;
};

// In this order into a TText without rows.
const DefaultMacro kDefaultMacros[] = {
    {"[%INV_LABEL_TEXT%]", "Sent by: [%COMPANY_NAME%]", "Invoice label text", CReportText::kText},
    {"[%DEL_LABEL_TEXT%]", "Sent by: [%COMPANY_NAME%]", "Delivery label text", CReportText::kText},
    {"[%MSG_TEXT%]", "Thank you for shopping with us", "General message text", CReportText::kText},
    {"[%FOOT_TEXT%]",
     "<div align=\"center\">[%COMPANY_NAME%] [%COMPANY_ADD1%] [%COMPANY_ADD2%] [%COMPANY_ADD3%] "
     "[%COMPANY_ADD4%] [%COMPANY_POST_CODE%]<br>Tel:[%COMPANY_TEL%] | Email:[%COMPANY_EMAIL%]|VAT "
     "No:[%COMPANY_VAT%]|Reg No:[%COMPANY_REG%]</div>",
     "Footer information", CReportText::kText},
    {"[%LABEL_LOGO%]", nullptr, "Logo to put on the label (as a JPG or GIF image file)",
     CReportText::kLocalFile},
    {"[%LABEL_PPI%]", nullptr, "Printed Postage Impression (PPI) image file (as a JPG or GIF)",
     CReportText::kLocalFile},
};

// Makes a complete SQL literal, quotes included, so the format strings use a bare %s for it.
CString Quoted(const CString& text) {
    return "'" + EscapeSqlQuotes(text) + "'";
}

// A failing statement is reported by Execute and does not stop the others.
void SeedDefaultMacros() {
    CDBAccess database(false);
    for (const DefaultMacro& macro : kDefaultMacros) {
        // The image path depends on the program folder and is known only at run time, so the table
        // marks it with null.
        const CString value = macro.value ? CString(macro.value) : GetBlankImagePath();
        CString sql;
        // The empty check field makes each row the unconditional one that CEmailMap::MatchOrder
        // falls back on.
        sql.Format("INSERT INTO TText (sField, sValue, sDesc, nType, sCheckField, sCheckValue) VALUES "
                   "(%s, %s, %s, %ld, '', '')",
                   Quoted(macro.key).GetString(), Quoted(value).GetString(),
                   Quoted(macro.description).GetString(), macro.kind);
        database.Execute(sql);
    }
}
} // namespace

void CMacroOptionValues::LoadMacros() {
    RunReported(kMacroOptionValuesTitle, [&] {
        SetErrorStep(-5);
        CReportText text;
        // Cleared before opening, so a failed open leaves an empty list and not the macros of an
        // earlier load.
        m_Macros.clear();
        if (!text.Open())
            return;
        if (text.IsEOF()) {
            SeedDefaultMacros();
            // The recordset was opened before the inserts; it is closed and opened again to read
            // the new rows. If there are still none, the list stays empty.
            text.Close();
            if (!text.Open() || text.IsEOF())
                return;
        }
        // The braces fill the entry by position, so this order must follow that of its members.
        for (; !text.IsEOF(); text.MoveNext())
            m_Macros.push_back({text.m_sField, text.m_sValue, text.m_sDesc, text.m_nType, text.m_ID,
                                text.m_sCheckField, text.m_sCheckValue});
        text.Close();
    });
}
