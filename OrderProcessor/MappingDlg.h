#pragma once
// CMappingDlg, the Rule window: edits one mapping. Each of the rule and the two actions shows the
// input its catalogue entry's type asks for: a colour (button, number and a pick from the site's
// highlight colours), a text, or nothing. The lists hold the catalogue in its order, so a list
// position is the position a mapping stores.
#include "Common/Ui/ColourButton.h"
#include "Common/Ui/ResizableDialog.h"
#include "OrderProcessor/MappingRecord.h"
#include "Platform/Ui/ComboBox.h"

class CRuleCatalogue;
class CSiteSession;

class CMappingDlg : public CResizableDialog {
public:
    static constexpr const char* kNameMissingMessage = "Please enter a name for the mapping";

    // site: the one the rules run works on, whose highlight colours the picker offers.
    CMappingDlg(const CRuleCatalogue& catalogue, const MappingRecord& mapping, const CSiteSession& site,
                CWnd* parent = nullptr);

    // In and, after OK, out.
    MappingRecord m_mapping;

    CComboBox m_ruleList;
    CComboBox m_foundActionList;
    CComboBox m_notDeliveredActionList;
    CColourButton m_ruleColour;
    CColourButton m_foundColour;
    CColourButton m_notDeliveredColour;

    void UpdateControls();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void OnGetHighlightColour(CColourButton& button);

    const CRuleCatalogue& m_catalogue;
    const CSiteSession& m_site;
    CString m_strRuleText;
    CString m_strFoundText;
    CString m_strNotDeliveredText;
};
