#pragma once
// CMacroOptionsPage: the order options page that lists the user text macros. The rows and their
// loading are CMacroOptionValues; the unattended run loads them without ever creating this window.
#include "Main/documents/MacroOptionValues.h"
#include "Platform/Ui/ListCtrl.h"
#include "Platform/Ui/PropertyPage.h"

class CMacroOptionsPage : public CPropertyPage {
public:
    CMacroOptionsPage();

    void LoadMacros() { m_macros.LoadMacros(); }

    CMacroOptionValues m_macros;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnSetActive() override;

private:
    void FillList();

    CListCtrl m_list;
};
