#pragma once
// CTrackOptionsPage: the options page of the order-tracking pages over CTrackOptions, which holds
// the values and does the uploads without any window.
#include "Common/Ui/ColourLabel.h"
#include "Main/mail/TrackOptions.h"
#include "Platform/Ui/PropertyPage.h"

class CTrackOptionsPage : public CPropertyPage {
public:
    // Loads the values of `site`, the orders object's.
    explicit CTrackOptionsPage(const CString& site);

    CTrackOptions m_options;

    // The snippet window for the web address and failure page in the controls.
    void ShowTrackingHtml();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Saves; a refused web address keeps the sheet open.
    BOOL OnApply() override;

private:
    void OnBrowse(int id, CString& path);

    CColourLabel m_label1;
    CColourLabel m_label2;
};
