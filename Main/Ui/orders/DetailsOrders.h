#pragma once
// CDetailsOrdersPage: the order lines page of the order details sheet (index 1) and of the
// add-order wizard. It shows the order's lines with its totals, payment state, invoice and purchase
// order numbers, payment method, date, highlight colour and currency; once the order is taken it
// adds, edits, removes and bulk-adds lines in memory (COrderLinesEditor) and its OK saves them
// under the order-edit lock, all or nothing.
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/ImageCombo.h"
#include "Main/Ui/orders/OrderDetailsPage.h"
#include "Main/orders/OrderLinesEditor.h"
#include "Platform/Afx/Time.h"
#include "Platform/Ui/ListCtrl.h"

class CWendleOrdersDlg;

// Shown when a save failed and rolled back.
inline constexpr char kOrderNotSaved[] = "The order could not be saved. None of the changes were written.";

class CDetailsOrdersPage : public COrderDetailsPage {
public:
    static constexpr int kPageIndex = 1;

    // ordersWnd: the orders window that built the sheet (its colours and settings), or none.
    // currency: the symbol the orders window holds for its list. productFeature: feature bit 1,
    // the line window may add or amend products. centralisedIds: the CentralisedIDs setting.
    CDetailsOrdersPage(CWendleOrdersDlg* ordersWnd, const OrderPageContext& context, const CString& currency,
                       bool productFeature, bool centralisedIds);

    void OnOK() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;

    void OnAddLine();
    void OnEditLine();
    void OnRemoveLine();
    void OnBulkAdd();
    void OnMarkPaid();
    void LoadOrderLines();
    void UpdateControls();
    void SaveLastPaymentType();
    static void SaveLastInvoiceNumber();

    COrderLinesEditor m_Order;
    bool m_bMarkedPaid = false;
    int m_nSelectedLine = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnPageActive() override;
    void ReloadPageData() override { LoadOrderLines(); }
    void OnOrderTaken(bool takenOver) override;
    std::vector<int> LockedTextIds() const override;

private:
    void Show();
    void FillLineList();
    void SetLineRow(int row, int slot);
    int AppendLineRow(int slot);
    void SelectRow(int row);
    int SelectedSlot() const;
    // The outstanding amount bold on red while something is owed.
    void ShowOutstanding(double outstanding);
    void FillColours();
    long ChosenColour() const;
    void OnFieldChanged();
    void OnAmountLeft();
    void OnAmountTyped();
    // The controls into the members, the insurance and P&P as typed into the totals.
    void TakeTypedAmounts();
    void OnCurrencyChanged();
    bool IsPageEditable() const { return IsOrderTaken() || m_bWizard; }

    CWendleOrdersDlg* m_pOrdersWnd;
    bool m_bProductFeature;
    bool m_bCentralisedIDs;
    CListCtrl m_LineList;
    CImageCombo m_cbColour;
    CColourLabel m_lblOutstanding;
    COleDateTime m_dtOrderDate;
    COleDateTime m_dtOrderTime;
    int m_nColourChoice = 0;
    // 1 when the site's first colour is its "no highlight" row, which the entry "None" stands for.
    int m_nFirstListedColour = 0;
    // The user picked another colour: an untouched choice keeps the stored one, listed or not.
    bool m_bColourChosen = false;
    // Members going into the controls: their change notices are not edits.
    bool m_bShowing = false;
};
