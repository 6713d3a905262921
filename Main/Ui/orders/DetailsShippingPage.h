#pragma once
// CDetailsShippingPage: the order's shipping details (postal service, dispatch date and time,
// instructions, courier, tracking id and information). Mark shipped ships the order at once
// through the orders object's ship action; the page shows a dispatch date only when that action
// set one. In the add-order wizard it is the last page: the courier starts as the default one and
// Finish is refused once while the invoice number is taken, with the next free one put in.
#include "Main/Ui/orders/OrderDetailsPage.h"
#include "Main/orders/OrderShippingDetails.h"
#include "Platform/Afx/Time.h"

class CWendleOrdersDlg;

// Set by every edit of a shipping page's texts and pickers; cleared when a page is made.
extern bool g_bShippingPageChanged;

class CDetailsShippingPage : public COrderDetailsPage {
public:
    static constexpr int kPageIndex = 2;

    // window: the orders object whose ship action marks the order shipped (none: the button does
    // nothing). centralisedIds: invoice numbers are handed out through the company record.
    CDetailsShippingPage(const OrderPageContext& context, CWendleOrdersDlg* window, bool centralisedIds);

    void LoadShipping();

    OrderShippingTexts m_Texts;
    // The stored dispatch date in display form, or empty.
    CString m_sDispatchDateText;
    COleDateTime m_dtDispatchDate;
    COleDateTime m_dtDispatchTime;
    bool m_bDateChanged = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    BOOL OnWizardFinish() override;
    void OnPageActive() override;
    void ReloadPageData() override;
    std::vector<int> LockedTextIds() const override;

private:
    void OnTextChanged();
    void OnDateChanged();
    void OnMarkShipped();
    void UpdateControls();
    void ShowMembers();
    void SetDispatchDate(const CString& stored);

    CWendleOrdersDlg* m_pWindow;
    bool m_bCentralisedIDs;
    bool m_bFilling = false;
};
