#pragma once
// The order list's print job: the list as one HTML table under its heading, with the footer,
// printed through a renderer session (or kept in the print-to-folder).
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

#include <optional>
#include <set>
#include <vector>

class CListRowData;
class CRendererSession;
class CViewField;

// What the heading's filter text is made of: the chosen field, criterion and the values of the
// visible value controls (a hidden control is nullopt).
struct ListPrintFilter {
    // False while the field chooser is on its empty first entry.
    bool bFieldChosen = false;
    CString strField;
    CString strCriterion;
    std::optional<CTime> TimeFrom;     // picker 1069
    std::optional<CTime> DateFrom;     // picker 1063
    std::optional<CTime> TimeTo;       // picker 1068
    std::optional<CTime> DateTo;       // picker 1064
    std::optional<CString> Value;      // value list 1047
    std::optional<CString> NumberFrom; // edit 1071
    std::optional<CString> NumberTo;   // edit 1072
};

class CListReportPrinter {
public:
    static constexpr const char* kPageLineFormat = "Page %d of %d (Row %d Column %d)";
    static constexpr const char* kSelectedOnlyQuestion =
        "Do you want to just print the selected orders?\n(Choose No to print all Orders)";

    // " with a filter of \"<field> <criterion> <value>\"", or empty without a chosen field.
    static CString FilterText(const ListPrintFilter& filter);
    // "%s%s orders for %s%s\n".
    static CString Heading(bool selectedOnly, const CString& recordType, const CString& site,
                           const ListPrintFilter& filter);
    // "Printed at %H:%M on %d %b %Y".
    static CString Footer(const CTime& at);
    // 1 for a field of filter type 3, 2 for filter type 15, 0 for any other.
    static int ColumnKind(const CViewField& field);

    CString m_strHeading;
    bool m_bSelectedOnly = false;
    long m_nTickedCount = 0;
    std::vector<int> m_ColumnKinds;
    CString m_strFooter;
    CString m_strPageLineFormat = kPageLineFormat;
    // The list: its headers, its rows and which of them are ticked.
    std::vector<CString> m_Headers;
    std::vector<const CListRowData*> m_Rows;
    std::set<int> m_Ticked;

    // The page: the heading, one table of the rows (only the ticked ones when selected-only; kinds 1
    // and 2 right-aligned) and the footer. Every text is escaped once.
    CString BuildHtml() const;
    // Writes the page beside the program and prints it; the PDF stays in keepFolder when given, as
    // "Order List <now>".
    // False, with the reason in `problem`, when it could not be printed.
    bool Print(CRendererSession& session, const CString& printer, const CString& keepFolder,
               CString& problem) const;
};
