/*
 * Loads and saves the print settings of four reports and turns the order field catalogue into the
 * choice of a sales report grouping. The constructor fills printers, dialog choices and sort
 * choices from the registry, and SaveSettings writes them back under the same names.
 * ReadGroupingFields rebuilds two parallel lists and returns a 1-based entry number;
 * ChooseGrouping takes such a number and copies name and SQL into m_Contents, so the lists must be
 * filled first. SaveSettings leaves the grouping out.
 */
#include "Main/orders/ReportOptionValues.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/RegistryKey.h"

namespace {
const char kPickingListOptionsError[] = "PickingList Options Error";
}

// Each catalogue entry's text contains " :: " and this one does not, so no offered field can be
// mistaken for it.
const char CReportOptionValues::kNoGrouping[] = " Don't group orders";
// In the order of the Report enum, which indexes it: a new report needs the same place in both.
const char* const CReportOptionValues::kSubkeys[kReportCount] = {"\\PickingList", "\\Sales", "\\Product",
                                                                 "\\Profit"};

CReportContentOptions CReportOptionValues::DefaultContents() {
    CReportContentOptions contents;
    contents.bSalesIncludeProducts = true;
    contents.sSalesGroupingName = kNoGrouping;
    return contents;
}

CReportOptionValues::CReportOptionValues() {
    RunReported(ErrorTitle(kPickingListOptionsError), [&] {
        CRegistryKey registry;
        for (int report = 0; report < kReportCount; ++report) {
            m_strPrinter[report] =
                registry.ReadString(RegKeyOrderProcessing, kSubkeys[report], "ReportPrinter", "");
            // A choice not stored yet falls back to true for each of the four reports, whatever
            // the member initialisers in the class say.
            m_bDismissPrintDialog[report] =
                registry.ReadBool(RegKeyOrderProcessing, kSubkeys[report], "DisMissPrintDialog", true);
            if (m_strPrinter[report].IsEmpty())
                m_strPrinter[report] = GetDefaultPrinterName("");
        }
        m_nPickingSortBy =
            registry.ReadLong(RegKeyOrderProcessing, kSubkeys[kPickingList], "ReportsSortBy", 0);
        m_nProductSortBy = registry.ReadLong(RegKeyOrderProcessing, kSubkeys[kProduct], "ReportsSortBy", 0);
    });
}

void CReportOptionValues::SaveSettings() const {
    RunReported(ErrorTitle(kPickingListOptionsError), [&] {
        CRegistryKey registry;
        for (int report = 0; report < kReportCount; ++report) {
            registry.WriteString(RegKeyOrderProcessing, kSubkeys[report], "ReportPrinter",
                                 m_strPrinter[report]);
            registry.WriteBool(RegKeyOrderProcessing, kSubkeys[report], "DisMissPrintDialog",
                               m_bDismissPrintDialog[report]);
        }
        registry.WriteLong(RegKeyOrderProcessing, kSubkeys[kPickingList], "ReportsSortBy", m_nPickingSortBy);
        registry.WriteLong(RegKeyOrderProcessing, kSubkeys[kProduct], "ReportsSortBy", m_nProductSortBy);
    });
}

// Class numbers start at 1: class 11 is kNames[10], "Custom Value : Fixed", while 16 gives "16
// Unknown". The text becomes part of a grouping entry, so rewording a name stops an earlier chosen
// grouping from matching.
CString CReportOptionValues::FieldClassName(long fieldClass) {
    static const char* const kNames[] = {"Order",
                                         "Invoice",
                                         "Delivery",
                                         "Payment Details",
                                         "Report Status",
                                         "Original Order Totals",
                                         "Shipping and Handling",
                                         "Order Line/Items Status",
                                         "Tax",
                                         "OrderDetail",
                                         "Custom Value : Fixed",
                                         "Custom Value : Entered",
                                         "Memo",
                                         "Cost Price",
                                         "Product"};
    if (fieldClass >= 1 && fieldClass <= 15)
        return kNames[fieldClass - 1];
    CString name;
    name.Format("%ld Unknown", fieldClass);
    return name;
}

int CReportOptionValues::ReadGroupingFields() {
    m_arrGroupingNames.RemoveAll();
    m_arrGroupingSQL.RemoveAll();
    m_nFieldCount = 0;
    int chosen = 0;
    RunReported(ErrorTitle(kPickingListOptionsError), [&] {
        // Without the file the profile reader would wait for it before giving up.
        if (!WaitForFile(GetProgramPath("VQ_FennickOrderFields.ini"), 1, 0))
            return;
        CPrivateProfile catalogue("VQ_FennickOrderFields.ini", true, true);
        // Sections are read as Field1, Field2 and so on up to the first without an ID, so a gap in
        // the numbering hides whatever follows it.
        for (long n = 1;; ++n) {
            CString section;
            section.Format("Field%ld", n);
            CString id;
            if (!catalogue.GetString(section, "ID", id, ""))
                break;
            // Counts the skipped fields too: with three sections, the second of FilterType 2, this
            // ends at 3 while the lists hold 2 entries.
            ++m_nFieldCount;
            int filterType = 1;
            int fieldClass = 1;
            catalogue.GetInt(section, "FilterType", filterType, 1);
            catalogue.GetInt(section, "Class", fieldClass, 1);
            // Fixed custom values are the same on every order: nothing to group by.
            if (filterType != 1 || fieldClass == 11)
                continue;
            CString name, sql;
            catalogue.GetString(section, "Name", name, "");
            catalogue.GetString(section, "FieldSQL", sql, "");
            CString entry;
            entry.Format("%s :: %s", static_cast<const char*>(FieldClassName(fieldClass)),
                         static_cast<const char*>(name));
            m_arrGroupingSQL.Add(sql);
            m_arrGroupingNames.Add(entry);
            // The size just after adding is the entry's 1-based number, and a later equal entry
            // overwrites an earlier match.
            if (entry == m_Contents.sSalesGroupingName)
                chosen = static_cast<int>(m_arrGroupingNames.GetSize());
        }
    });
    return chosen;
}

// Entry 1 is index 0 of the lists. A number outside them takes no grouping, and the SQL is emptied
// along with the name so that no earlier field stays in force.
void CReportOptionValues::ChooseGrouping(int entry) {
    if (entry > 0 && entry <= m_arrGroupingNames.GetSize()) {
        m_Contents.sSalesGroupingName = m_arrGroupingNames[entry - 1];
        m_Contents.sSalesGroupingSQL = m_arrGroupingSQL[entry - 1];
    } else {
        m_Contents.sSalesGroupingName = kNoGrouping;
        m_Contents.sSalesGroupingSQL.Empty();
    }
}
