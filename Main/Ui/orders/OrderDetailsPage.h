#pragma once
// COrderDetailsPage: the frame every page of the order details sheet shares. A page starts read
// only; its change-order button takes the order through the order-edit lock (or offers a message
// to the PC that holds it, and a take-over where allowed), after which every page of the sheet is
// editable as far as its own feature allows. A page saves only while this PC holds the order, and
// writes under the same hold of the lock file that checked it. The lock goes with the page.
#include "Main/orders/OrderEditLock.h"
#include "Platform/Ui/PropertyPageEx.h"

#include <functional>
#include <vector>

class CMessageFile;

// What the code that builds the sheet hands to each page.
struct OrderPageContext {
    long nOrderSeq = -1;
    // " [TOrder].[nOrderSeq] = %ld" with the order number.
    CString sOrderCondition;
    CString sDataFolder;
    CString sSiteName;
    // Feature bit 15: an order held by another PC may be taken over.
    bool bAllowTakeOver = false;
    // The page's own editing feature bit.
    bool bEditFeature = false;
    bool bRefund = false;
    // A page of the add-order wizard: editable at once, no lock.
    bool bWizard = false;
    CMessageFile* pMessageFile = nullptr;
    // The sheet's flag that this PC took the order; pages without one keep their own.
    bool* pbOrderTaken = nullptr;
};

class COrderDetailsPage : public CPropertyPageEx {
public:
    COrderDetailsPage(UINT templateId, int pageIndex, const OrderPageContext& context);

    // The base, which runs OnOK and so the save; false keeps the sheet open.
    BOOL OnApply() override;
    // The frame's part, then OnPageActive.
    BOOL OnSetActive() override;
    // The change-order button.
    void OnChangeOrder();

    bool IsOrderTaken() const { return *m_pbOrderTaken; }
    // The feature is on and the order taken, or the page is the wizard's.
    bool IsEditable() const { return (m_bEditFeature && IsOrderTaken()) || m_bWizard; }

    // Result of the last OnOK; every page's OnOK sets it first.
    bool m_bSaved = true;
    // A command of the page wrote the order at once (mark paid, mark shipped, an e-mail): the
    // order list shows it however the sheet closes.
    bool m_bStoredAtOnce = false;
    bool m_bLoaded = false;

protected:
    // The page's own part of coming to the front.
    virtual void OnPageActive() {}
    // Reads the page's data again: the first activation after the order was taken.
    virtual void ReloadPageData() {}
    // After this PC took the order; takenOver when it came from another PC.
    virtual void OnOrderTaken(bool takenOver);
    // The text controls that are read only until the page is editable.
    virtual std::vector<int> LockedTextIds() const { return {}; }

    // The save check and the write under one hold of the lock file. False, after telling the user
    // and clearing m_bSaved, when this PC does not hold the order (nothing is written then).
    bool SaveWhileHeld(const std::function<void()>& write);
    // "Order : %s" or "Refund : %s" with the order's sales number.
    void SetSheetTitle(const CString& salesNum);
    void SetTextReadOnly(int id, bool readOnly);

    COrderEditLock m_OrderLock;
    long m_nOrderSeq;
    CString m_sOrderCondition;
    CString m_sDataFolder;
    CString m_sSiteName;
    bool m_bAllowTakeOver;
    bool m_bEditFeature;
    bool m_bRefund;
    bool m_bWizard;
    CMessageFile* m_pMessageFile;
    bool* m_pbOrderTaken;

private:
    int m_nPageIndex;
    bool m_bOwnTakenFlag = false;
};
