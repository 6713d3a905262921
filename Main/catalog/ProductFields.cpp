/*
 * Joins two INI files into the list of product columns and holds the rules applied to the cell
 * texts. The user's file decides which columns there are and in what order; the catalogue only
 * describes them, looked up by ID. The other functions share no state and work on their arguments
 * alone, so they can be called in any order.
 */
#include "Main/catalog/ProductFields.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/PrivateProfile.h"

#include <cstdlib>

std::vector<ProductField> LoadProductFields(const CString& catalogueFile, const CString& userFile) {
    std::vector<ProductField> fields;
    // The profile reader waits for a missing or empty file as for one being rewritten: such files
    // are taken as they are.
    if (!ReadFileText(GetProgramPath(userFile)).IsEmpty()) {
        const bool haveCatalogue = WaitForFile(GetProgramPath(catalogueFile), 1, 0);
        CPrivateProfile catalogue(catalogueFile, true, true);
        CPrivateProfile user(userFile, true, true);
        // The section numbers must run without a gap: with Field1, Field2 and Field4 the loop ends
        // at 3 and Field4 is not read.
        for (long position = 1;; ++position) {
            CString section;
            section.Format("Field%ld", position);
            int id = 0;
            if (!user.GetInt(section, "ID", id, 0))
                break;
            ProductField field;
            field.nID = id;
            // Without a catalogue a column still counts, with its ID and the struct's own defaults
            // (no name, width 0), so the SKU fallback below does not step in.
            if (haveCatalogue) {
                CString entry;
                entry.Format("Field%ld", field.nID);
                catalogue.GetString(entry, "Name", field.sName, "");
                catalogue.GetInt(entry, "SortType", field.nSortType, 0);
                catalogue.GetInt(entry, "Width", field.nWidth, 0);
                catalogue.GetString(entry, "FieldSQL", field.sFieldSQL, "");
                catalogue.GetInt(entry, "FilterType", field.nFilterType, 0);
            }
            fields.push_back(field);
        }
    }
    if (fields.empty())
        fields.push_back(ProductField{1, "SKU", 1, 100, "sSKU", 1});
    return fields;
}

int ClampColumnIndex(long index, int count) {
    // The upper bound goes first: a count of 0 turns the index into -1, which the last line lifts
    // to 0. Index 7 of 5 columns gives 4.
    if (index >= count)
        index = count - 1;
    return index < 0 ? 0 : static_cast<int>(index);
}

int CompareProductCells(const CString& a, const CString& b, int sortType, bool caseInsensitive) {
    if (sortType >= 2 && sortType <= 5) {
        // atof reads up to the first character that cannot belong to a number, so "12 pcs" sorts
        // as 12 and a text without a number as 0.
        const double x = std::atof(a);
        const double y = std::atof(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return caseInsensitive ? a.CompareNoCase(b) : a.Compare(b);
}

CString ReplaceDatePlaceholders(const CString& text, const CTime& now) {
    if (text.Find("{{") < 0)
        return text;
    CString result = text;
    result.Replace("{{TODAY}}", now.Format("%d/%m/%Y"));
    result.Replace("{{TOMORROW}}", (now + CTimeSpan(1, 0, 0, 0)).Format("%d/%m/%Y"));
    return result;
}

int FindProductRow(const std::vector<std::vector<CString>>& rows, int focused, const CString& search) {
    const int count = static_cast<int>(rows.size());
    if (count == 0)
        return -1;
    CString wanted = search;
    wanted.MakeUpper();
    // With 5 rows and row 2 focused the order is 3, 4, 0, 1, 2: the focused row comes last and is
    // found again when it alone matches.
    const int start = focused < 0 || focused >= count - 1 ? 0 : focused + 1;
    for (int step = 0; step < count; ++step) {
        const int row = (start + step) % count;
        for (const CString& cell : rows[row]) {
            CString upper = cell;
            upper.MakeUpper();
            if (upper.Find(wanted) >= 0)
                return row;
        }
    }
    return -1;
}
