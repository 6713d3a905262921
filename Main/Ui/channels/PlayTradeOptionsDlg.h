#pragma once
// CPlayTradeOptionsDlg: the five values of one PlayTrade import type (the conversion of euro prices
// and the VAT split), read by the PlayTrade importer.
#include "Main/channels/PlayTradeOptions.h"
#include "Platform/Ui/Dialog.h"

class CPlayTradeOptionsDlg : public CDialog {
public:
    // vatApplies: the type adjusts for VAT, which enables the VAT split. The values are those of
    // settingsNumber once the numbered names are in use, the unnumbered ones before.
    CPlayTradeOptionsDlg(bool vatApplies, long settingsNumber, CWnd* parent = nullptr);

    PlayTradeSettings m_settings;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();

    bool m_bVatApplies;
    long m_nSettingsNumber;
};
