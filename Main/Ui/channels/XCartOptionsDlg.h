#pragma once
// CXCartOptionsDlg: the 34 values of one X-Cart import type (fifteen file-name patterns and their
// order number prefixes, whether the mapping is used, the shipping instructions and the gift
// columns), read by the X-Cart importer.
#include "Main/channels/XCartOptions.h"
#include "Platform/Ui/Dialog.h"

class CXCartOptionsDlg : public CDialog {
public:
    // The values are those of settingsNumber once the numbered names are in use, the unnumbered
    // ones before.
    explicit CXCartOptionsDlg(long settingsNumber, CWnd* parent = nullptr);

    XCartSettings m_settings;

    static constexpr const char* kGiftColumnRefused =
        "The first gift custom value must be between 1 and 40 (inclusive)";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();

    long m_nSettingsNumber;
};
