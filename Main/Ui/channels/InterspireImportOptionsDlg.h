#pragma once
// CInterspireImportOptionsDlg: the four VAT-split values of one Interspire import type, read by the
// Interspire importer.
#include "Main/channels/InterspireImportOptions.h"
#include "Platform/Ui/Dialog.h"

class CInterspireImportOptionsDlg : public CDialog {
public:
    // vatApplies: the type adjusts for VAT, which enables the VAT split. The values are those of
    // settingsNumber once the numbered names are in use, the unnumbered ones before.
    CInterspireImportOptionsDlg(bool vatApplies, long settingsNumber, CWnd* parent = nullptr);

    InterspireSettings m_settings;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();

    bool m_bVatApplies;
    long m_nSettingsNumber;
};
