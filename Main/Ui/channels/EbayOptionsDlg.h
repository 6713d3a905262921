#pragma once
// CEbayOptionsDlg: the ten values of one eBay import type, read by the eBay sales-record importer.
#include "Main/channels/EbayImportOptions.h"
#include "Platform/Ui/Dialog.h"

#include <vector>

class CEbayOptionsDlg : public CDialog {
public:
    // vatApplies: the type adjusts for VAT, which enables the VAT split. The values are those of
    // settingsNumber once the numbered names are in use, the unnumbered ones before. otherTypes:
    // the settings numbers of the other eBay types of the controller's table, whose values the
    // first save carries over to their numbered names.
    CEbayOptionsDlg(bool vatApplies, long settingsNumber, std::vector<long> otherTypes,
                    CWnd* parent = nullptr);

    EbayImportSettings m_settings;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();

    bool m_bVatApplies;
    long m_nSettingsNumber;
    std::vector<long> m_otherTypes;
};
