#pragma once
// The quick setup wizard's company page: the seller's details in the one row of TCompany.
#include "Common/Ui/ColourLabel.h"
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Ui/PropertyPageEx.h"

#include <array>

class CInterior1 : public CPropertyPageEx {
public:
    CInterior1();

    BOOL OnSetActive() override;
    // Takes the typed details; the wizard's Finish stores them (Save).
    BOOL OnKillActive() override;

    // The details as the page holds them: the stored row until the page opens, then as typed.
    const CCompanyDetailsValues& Company();
    // Stores the details when the page was opened; false after a reported failure.
    bool Save();

    CCompanyDetailsValues m_company;

    // Writes the sixteen fields into the first TCompany row of the current site's database, or
    // a new row when there is none; the invoice and product ids of the row stay as they are.
    // False after a reported failure.
    static bool SaveCompany(const CCompanyDetailsValues& company);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    std::array<CColourLabel, 16> m_captions;
    bool m_bLoaded = false;
};
