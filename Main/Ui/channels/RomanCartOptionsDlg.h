#pragma once
// CRomanCartOptionsDlg: the site's RomanCart extra field names with the custom value column each
// goes to, changed one at a time through the custom value number window, and the column of the
// first name while the site has none yet. Refuses to store two names in one column.
#include "Main/channels/RomanCartOptions.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListCtrl.h"

#include <vector>

class CRomanCartOptionsDlg : public CDialog {
public:
    // otherTypes: the settings numbers of the other RomanCart import types, whose first column
    // the first save carries over to their numbered names.
    CRomanCartOptionsDlg(long settingsNumber, std::vector<long> otherTypes, CWnd* parent = nullptr);

    CRomanCartOptions m_options;
    CListCtrl m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void FillList();
    // The selected name's column through the custom value number window.
    void ChangeNumber();

    std::vector<long> m_otherTypes;
};
