/*
 * Builds the order list as one HTML page and prints it through a renderer session. The static
 * helpers compose the heading, the footer and the column kinds; BuildHtml reads the members, so
 * they must be filled before Print is called. Print writes the page to a file of its own, hands it
 * to the session and removes it again. The rows are borrowed pointers and must stay alive until
 * the page is built.
 */
#include "Main/orders/ListReportPrinter.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"
#include "Main/orders/KeptPdfNames.h"
#include "Platform/Print/RendererSession.h"

#include <unistd.h>

namespace {

// EscapeHtml changes its argument in place, so it works on a copy and the caller's text stays as
// it was.
CString Escaped(const CString& text) {
    CString copy = text;
    EscapeHtml(copy);
    return copy;
}

} // namespace

CString CListReportPrinter::FilterText(const ListPrintFilter& filter) {
    if (!filter.bFieldChosen)
        return CString();
    CString value;
    // Each value brings its own ", ", the last one included: the dates 1 and 5 May 2024 give "01
    // May 2024, 05 May 2024, ".
    auto part = [&](const CString& text) { value += text + ", "; };
    if (filter.TimeFrom)
        part(filter.TimeFrom->Format("%H:%M"));
    if (filter.DateFrom)
        part(filter.DateFrom->Format("%d %b %Y"));
    if (filter.TimeTo)
        part(filter.TimeTo->Format("%H:%M"));
    if (filter.DateTo)
        part(filter.DateTo->Format("%d %b %Y"));
    // Pointers spare copying the optionals. A visible but empty control is skipped like a hidden
    // one, so it adds no bare ", ".
    for (const std::optional<CString>* text : {&filter.Value, &filter.NumberFrom, &filter.NumberTo}) {
        if (*text && !(*text)->IsEmpty())
            part(**text);
    }
    CString inner;
    // The space before the values is put in only when there are some; otherwise the closing quote
    // follows the criterion directly.
    inner.Format("%s %s%s%s", filter.strField.GetString(), filter.strCriterion.GetString(),
                 value.IsEmpty() ? "" : " ", value.GetString());
    return " with a filter of \"" + inner + "\"";
}

CString CListReportPrinter::Heading(bool selectedOnly, const CString& recordType, const CString& site,
                                    const ListPrintFilter& filter) {
    CString heading;
    // "Selected " and the filter text carry their own spaces, so leaving either out leaves no
    // double space.
    heading.Format("%s%s orders for %s%s\n", selectedOnly ? "Selected " : "", recordType.GetString(),
                   site.GetString(), FilterText(filter).GetString());
    return heading;
}

CString CListReportPrinter::Footer(const CTime& at) {
    CString footer;
    footer.Format("Printed at %s on %s", at.Format("%H:%M").GetString(), at.Format("%d %b %Y").GetString());
    return footer;
}

int CListReportPrinter::ColumnKind(const CViewField& field) {
    return field.m_nFilterType == 3 ? 1 : (field.m_nFilterType == 15 ? 2 : 0);
}

CString CListReportPrinter::BuildHtml() const {
    // A4 with the reports' margins, as the report templates set it: the renderer's own page is Letter.
    CString html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Order list</title>\n"
                   "<style>@page{size:A4;margin:12mm}body{font-family:sans-serif;font-size:9pt}"
                   "table{border-collapse:collapse}"
                   "th,td{border:1px solid #888;padding:2px 4px}th{background:#ddd}td.n{text-align:right}"
                   "thead{display:table-header-group}</style></head><body>\n";
    // Each line escaped on its own: the escaper writes a line break as text.
    CString heading;
    int start = 0;
    // Takes the text up to each line break: "A\nB\n" gives "A<br>B<br>", and the rest added after
    // the loop is empty.
    for (int end; (end = m_strHeading.Find('\n', start)) >= 0; start = end + 1)
        heading += Escaped(m_strHeading.Mid(start, end - start)) + "<br>";
    heading += Escaped(m_strHeading.Mid(start));
    html += "<h3>" + heading + "</h3>\n<table><thead><tr>";
    for (const CString& header : m_Headers)
        html += "<th>" + Escaped(header) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (size_t row = 0; row < m_Rows.size(); ++row) {
        // Ticks are positions in m_Rows, so a null row still counts: leaving one out of the list
        // beforehand would shift the ticks after it.
        if (m_bSelectedOnly && !m_Ticked.count(static_cast<int>(row)))
            continue;
        const CListRowData* data = m_Rows[row];
        if (!data)
            continue;
        html += "<tr>";
        // The row's own texts set the number of cells, not the headers. A column beyond
        // m_ColumnKinds is printed left-aligned like kind 0.
        for (int column = 0; column < data->m_arrTexts.GetSize(); ++column) {
            const bool number =
                static_cast<size_t>(column) < m_ColumnKinds.size() && m_ColumnKinds[column] != 0;
            html += number ? "<td class=\"n\">" : "<td>";
            html += Escaped(data->m_arrTexts[column]) + "</td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody></table>\n<p>" + Escaped(m_strFooter) + "</p>\n</body></html>\n";
    return html;
}

bool CListReportPrinter::Print(CRendererSession& session, const CString& printer, const CString& keepFolder,
                               CString& problem) const {
    const CString page = CreateUniqueProgramFile("_dwdListPrint", ".html");
    if (page.IsEmpty() || !WriteFileText(page, BuildHtml())) {
        problem = "The order list page could not be written";
        // A file name may have been made although the write failed, so the file is removed here
        // too.
        if (!page.IsEmpty())
            unlink(ToSystemPath(page));
        return false;
    }
    const HtmlPrintResult result = session.Print(page, printer, keepFolder, HtmlPrintLimits(),
                                                 KeptOrderListName(CTime::GetCurrentTime()));
    // Removed before the result is looked at, so a failed print leaves no page behind either. The
    // session must therefore be done with the page when Print returns.
    unlink(ToSystemPath(page));
    if (!result.Succeeded()) {
        problem = "The order list could not be printed";
        if (!result.problem.IsEmpty())
            problem += ": " + result.problem;
        return false;
    }
    return true;
}
