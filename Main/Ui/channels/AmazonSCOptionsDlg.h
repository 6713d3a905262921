#pragma once
// CAmazonSCOptionsDlg: the seven values of one Amazon Seller Central import type, read by the
// Seller Central importer.
#include "Main/channels/AmazonSCImportOptions.h"
#include "Platform/Ui/Dialog.h"

class CAmazonSCOptionsDlg : public CDialog {
public:
    // vatApplies: the type adjusts for VAT, which enables the VAT split. The values are those of
    // settingsNumber once the numbered names are in use, the unnumbered ones before.
    CAmazonSCOptionsDlg(bool vatApplies, long settingsNumber, CWnd* parent = nullptr);

    AmazonSCImportSettings m_settings;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();

    bool m_bVatApplies;
    long m_nSettingsNumber;
};
