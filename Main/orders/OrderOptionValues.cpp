#include "Main/orders/OrderOptionValues.h"

#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"

#include <vector>

CReportPageSettings::CReportPageSettings(const CString& name, const CString& caption,
                                         const CString& defaultTemplate, int kind)
    : m_strName(name), m_strCaption(caption), m_strSubkey("\\" + caption),
      m_strDefaultTemplate(defaultTemplate), m_nKind(kind), m_strTemplate(defaultTemplate) {}

void CReportPageSettings::LoadSettings() {
    CRegistryKey registry;
    m_bUseDifferentReport =
        registry.ReadBool(RegKeyOrderProcessing, m_strSubkey, "UseDifferentReport", false);
    // With a template per site the value name carries the current site's name at its end.
    const CString templateName =
        m_bUseDifferentReport ? CString("ReportTemplate") + GetCurrentSiteName() : CString("ReportTemplate");
    m_strTemplate =
        registry.ReadString(RegKeyOrderProcessing, m_strSubkey, templateName, m_strDefaultTemplate);
    m_bOutputToPrinterEnabled =
        registry.ReadBool(RegKeyOrderProcessing, m_strSubkey, "ReportsOutputToPrinterEnabled", false);
    m_nOutputToPrinter = registry.ReadLong(RegKeyOrderProcessing, m_strSubkey, "ReportsOutputToPrinter", 10);
}

CString CReportPageSettings::GetTemplatePath() const {
    const CString folder = GetDataFolder(true);
    return folder.IsEmpty() ? m_strTemplate : folder + BackslashIfMissing(folder) + m_strTemplate;
}

bool CCompanyDetailsValues::LoadFromDatabase() {
    bool read = false;
    RunReported(ErrorTitle("CompanyDetails Error"), [&] {
        CDBAccess database;
        if (!database.IsOpen())
            return;
        std::vector<CStringArray> rows;
        if (!database.QueryRowsBound(
                "SELECT sAddress1, sAddress2, sAddress3, sAddress4, sSellerID, sCompany, "
                "sCountry, sCounty, sEmail, sContactName, sPhone, sFax, sPostcode, sReg, "
                "sVat, sWebsite FROM [TCompany]",
                {}, rows))
            return;
        read = true;
        if (rows.empty())
            return;
        CString* fields[] = {&strAddress1, &strAddress2,    &strAddress3, &strAddress4,
                             &strSellerID, &strCompany,     &strCountry,  &strCounty,
                             &strEmail,    &strContactName, &strPhone,    &strFax,
                             &strPostcode, &strReg,         &strVat,      &strWebsite};
        const CStringArray& row = rows.front();
        for (int i = 0; i < 16 && i < row.GetSize(); ++i)
            *fields[i] = row[i];
    });
    return read;
}

// In the page's field order.
const OptionValueRow CDisplayOptionValues::kRows[] = {
    {"AutoRefresh", OptionValueRow::Flag, 0, "", ""},
    {"DisplayDeletedOptions", OptionValueRow::Number, 1, "", ""},
    {"SetCheckWhenSelect", OptionValueRow::Flag, 0, "", ""},
    {"DisplayOnlyIncludeSelectedLines", OptionValueRow::Flag, 0, "", ""},
    {"DisplayOrderRefunds", OptionValueRow::Flag, 1, "", ""},
    {"DisplayZeroShippedItems", OptionValueRow::Flag, 1, "", ""},
    {"LSize", OptionValueRow::Text, 0, "", "\\OrderViews"},
    {"DisplaySortingCaseInsensitive", OptionValueRow::Flag, 0, "", ""},
    {"DisplayOptionsShowTopOrdersOn", OptionValueRow::Flag, 0, "", ""},
    {"DisplayOptionsShowTopOrders", OptionValueRow::Number, 1000, "", ""},
    {"UntickOnSearch", OptionValueRow::Flag, 0, "", ""},
    {"LFont", OptionValueRow::Text, 0, "", "\\OrderViews"},
    {"ItemSelectionColour", OptionValueRow::Number, 0, "", ""},
};
const int CDisplayOptionValues::kRowCount = sizeof(kRows) / sizeof(kRows[0]);

const OptionValueRow COtherOptionValues::kRows[] = {
    {"OtherCustomersSameAddress", OptionValueRow::Flag, 1, "", ""},
    {"OtherUniqueCustomer", OptionValueRow::Flag, 0, "", ""},
    {"OtherAutoPurgeOrders", OptionValueRow::Flag, 0, "", ""},
    {"OtherAutoPurgeProducts", OptionValueRow::Flag, 0, "", ""},
    {"DeleteOrdersStockUpdate", OptionValueRow::Flag, 1, "", ""},
    {"OtherProductHoldsStock", OptionValueRow::Number, 0, "", ""},
    {"OtherOptionsUpdateStockOnPaid", OptionValueRow::Flag, 0, "", ""},
    {"OtherOptionsStockInBatchesOnReport", OptionValueRow::Flag, 1, "", ""},
    {"OtherPricesIncludeVAT", OptionValueRow::Flag, 0, "", ""},
};
const int COtherOptionValues::kRowCount = sizeof(kRows) / sizeof(kRows[0]);
