#pragma once
// The product manager's columns and what it does with their texts: the two field files (the
// catalogue of every product field and the user's list of columns), sorting by a column's sort
// type, the date placeholders of a cell and the find over the rows.
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <vector>

inline constexpr char kProductFieldCatalogue[] = "VQ_FennickOrderProductFields.ini";
inline constexpr char kProductUserFields[] = "VQ_FennickOrderProductUsrFields.ini";

struct ProductField {
    long nID = 0;      // the product field: GetFieldText(nID - 1); 1 is the SKU
    CString sName;     // caption and filter choice
    int nSortType = 0; // 2 to 5 sort as numbers, any other as text
    int nWidth = 0;    // pixels, when no width is saved
    CString sFieldSQL; // the column's expression in the product query
    int nFilterType = 0;
};

// The columns the user file lists ("Field1", "Field2", ... each with an "ID", up to the first
// section without one), described by the catalogue's "Field<ID>" sections. With none listed, the
// single SKU column. Both files are named relative to the program folder.
std::vector<ProductField> LoadProductFields(const CString& catalogueFile = kProductFieldCatalogue,
                                            const CString& userFile = kProductUserFields);

// A stored index brought into 0 .. count - 1 (0 for no columns).
int ClampColumnIndex(long index, int count);

// <0, 0, >0 as a sorts before, with, after b in ascending order.
int CompareProductCells(const CString& a, const CString& b, int sortType, bool caseInsensitive);

// "{{TODAY}}" and "{{TOMORROW}}" as "%d/%m/%Y" of the day of now and the day after.
CString ReplaceDatePlaceholders(const CString& text, const CTime& now);

// The row of the first cell whose upper-cased text holds the upper-cased search text, looking from
// the row after focused (the first row when focused is -1 or the last) to the end and then from the
// first row round; -1 when none holds it.
int FindProductRow(const std::vector<std::vector<CString>>& rows, int focused, const CString& search);
