#pragma once
// One view of the order list as a view file (".zvv", INI): its export settings in the section
// "ViewDetails" and one section "Field<n>" per column, in column order. The dialogs choose the file
// and ask the questions; these functions read, write and apply.
#include "Main/orders/BaseWendleOrders.h"
#include "Platform/Afx/String.h"

#include <vector>

namespace ViewFile {

inline constexpr const char* kExtensionFilter = "ZVV Files (*.zvv)|*.zvv|All Files (*.*)|*.*|";
inline constexpr const char* kCantExport = "Can't open the file to export the view information to";
inline constexpr const char* kExported = "View successfully exported";
inline constexpr const char* kCantImport = "Can't open the file to import information from";
inline constexpr const char* kInvalid = "Invalid Fennick Order Processing view file";
inline constexpr const char* kImported = "View successfully imported";
// Formatted with the view name.
inline constexpr const char* kOverwriteQuestion =
    "A view called %s already exists. Do you want to overwrite this view?";
inline constexpr const char* kTooManyViews =
    "You have too many views.\n\nYou should delete one of the existing views before importing another one";
// The version written; version 1 files numbered the later fields 35 lower.
inline constexpr int kVersion = 5;
// A view is appended only while fewer views than this exist.
inline constexpr int kImportViewLimit = 199;

struct Column {
    long nID = 0;
    CString strName;
    CString strLookupSQL;
    bool bNoExport = false;
    bool bTotal = false;
    // The column's place in the file, from 1; a place whose id matches no field stays empty.
    long nPlace = 0;
};

struct Content {
    int nVersion = 0;
    CString strName;
    // Only the keys the file carries; the caller's record keeps "ViewID", "ViewStoreFilter" and the
    // four display flags.
    ViewRecord Record;
    std::vector<Column> Columns;
};

enum class ReadResult { Read, CantOpen, Invalid };

// Writes view `view` of the list under `viewName`, its columns those with an order value in that
// view, by order value. The file is replaced. False when its first key cannot be written.
bool Write(const CString& path, const CBaseWendleOrders& list, long view, const CString& viewName);

// Reads a file; a missing "Version" is CantOpen, one of 0 or less Invalid. Ids of version 1 files
// above 131 come back raised by 35.
ReadResult Read(const CString& path, Content& content);

// The first view of that exact name, or -1.
long FindView(const CBaseWendleOrders& list, const CString& name);

// Appends a view with a fresh record and makes it current; -1 (nothing changed) when the list
// already holds kImportViewLimit views or more.
long AddView(CBaseWendleOrders& list, const CString& name);

// Puts the file's settings and columns into view `target`: the settings it carries (a missing key
// reads 0 or empty), its columns in their places, every other field out of the view; a field with
// no column name in the target then takes the name and value text of the view before it. Marks the
// views changed.
void Apply(const Content& content, CBaseWendleOrders& list, long target);

} // namespace ViewFile
