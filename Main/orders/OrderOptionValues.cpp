#include "Main/orders/OrderOptionValues.h"

#include "Main/orders/WendleOrdersDlg.h"

CReportPageSettings::CReportPageSettings(const CString& name, const CString& caption,
                                         const CString& defaultTemplate, int kind)
    : m_strName(name), m_strCaption(caption), m_strSubkey("\\" + caption),
      m_strDefaultTemplate(defaultTemplate), m_nKind(kind), m_strTemplate(defaultTemplate) {}

void CReportPageSettings::LoadSettings() {}

CString CReportPageSettings::GetTemplatePath() const {
    return GetDataFolder(true) + m_strTemplate;
}

void CCompanyDetailsValues::LoadFromDatabase() {}

const OptionValueRow CDisplayOptionValues::kRows[] = {{"AutoRefresh", OptionValueRow::Flag, 0, "", ""}};
const int CDisplayOptionValues::kRowCount = 1;
const OptionValueRow COtherOptionValues::kRows[] = {
    {"OtherCustomersSameAddress", OptionValueRow::Flag, 1, "", ""}};
const int COtherOptionValues::kRowCount = 1;
