#pragma once
// CCubeCartOptionsDlg: the five values of one CubeCart import type (the VAT split, its two lists
// and whether the item price column holds a unit price), read by the native importer.
#include "Main/channels/CubeCartImportOptions.h"
#include "Platform/Ui/Dialog.h"

#include <vector>

class CCubeCartOptionsDlg : public CDialog {
public:
    // vatApplies: the type adjusts for VAT, which enables the VAT split. sharers: the import types
    // that read the native channel's values (the controller's table), whose options the first
    // save carries over to their numbered names.
    CCubeCartOptionsDlg(bool vatApplies, long settingsNumber, std::vector<NativeChannelType> sharers,
                        CWnd* parent = nullptr);

    CCubeCartImportOptions m_options;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();

    bool m_bVatApplies;
    std::vector<NativeChannelType> m_sharers;
};
