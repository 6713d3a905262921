#pragma once
// CDetailsMemoPage: the order's memo. The first edit of a page stamps the memo once with this
// PC's name and the time, so the memo reads as dated notes from several PCs; the order processor
// appends notes to the same memo, so a save writes only while the stored memo is still the one the
// page read. The memo is read and written whole.
#include "Main/Ui/orders/OrderDetailsPage.h"
#include "Main/orders/OrderMemoEditor.h"

// Set by every edit of a memo page; cleared when a page is made.
extern bool g_bMemoPageChanged;

class CDetailsMemoPage : public COrderDetailsPage {
public:
    static constexpr int kPageIndex = 3;

    // computerName names the PC in the stamp; this PC's name when empty.
    explicit CDetailsMemoPage(const OrderPageContext& context,
                              COrderMemoEditor::ComputerNameSource computerName = {});

    // Reads the memo and shows it; sets the sheet title the first time.
    void LoadMemo();
    // LoadMemo once the page has loaded before.
    void RefreshMemo();
    // The save of OnOK; false (with m_bSaved cleared) when nothing was written.
    bool SaveMemo();

    CString m_sMemo;
    bool m_bIncludeNameAndTime = true;
    bool m_bStampAdded = false;
    bool m_bTitleSet = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPageActive() override;
    void ReloadPageData() override;
    void OnOrderTaken(bool takenOver) override;
    std::vector<int> LockedTextIds() const override;

private:
    void OnMemoChanged();
    void OnIncludeNameAndTime();
    void AddStamp(bool typing);
    void ShowMemo();
    void CaretToEnd();

    COrderMemoEditor m_Editor;
    // The page is putting text into the memo itself: not an edit.
    bool m_bFilling = false;
    // The memo as the page last put it into the edit.
    CString m_sShownMemo;
};
