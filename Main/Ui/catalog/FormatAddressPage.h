#pragma once
// CFormatAddressPage: the order options page that edits the address formatting rules. The rules
// themselves are CAddressRules, which the orders object applies without any window; OK here
// stores them for the next run.
#include "Common/Ui/ColourLabel.h"
#include "Main/catalog/AddressRules.h"
#include "Platform/Ui/PropertyPage.h"

class CFormatAddressPage : public CPropertyPage {
public:
    // Reads the stored rules.
    CFormatAddressPage();

    CAddressRules m_rules;

    // The capitalise and upper-case boxes of each field and role.
    static const int kFlagIds[CAddressRules::kFieldCount][CAddressRules::kRoleCount][2];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // OK and Apply of the options sheet.
    void OnOK() override;

private:
    // The two boxes of a pair are alternatives: ticking one clears the other.
    void OnFlagClicked(int field, int role, int box);
    void OnEditLists();

    CColourLabel m_title;
};
