#pragma once
// CDetailsCustomPage: the order's fifty custom values. Each value's caption is the column name of
// its "Custom Value : Entered" field in the orders window's current view, renamed by a click on
// it; an empty value shows the field's value text as its default, which is stored only when the
// user edits the value.
#include "Common/Ui/ColourLabel.h"
#include "Main/Ui/orders/OrderDetailsPage.h"
#include "Main/orders/CustomValuesEditor.h"

#include <functional>
#include <vector>

// Set by an edited value; cleared when a page is made.
extern bool g_bCustomValuesChanged;
// Set by a renamed caption: the orders window then reloads its list in full.
extern bool g_bCustomCaptionsChanged;

class CDetailsCustomPage : public COrderDetailsPage {
public:
    static constexpr int kPageIndex = 4;
    static constexpr int kCount = CCustomValuesEditor::kCount;
    static constexpr int kValueLength = 255;

    // fields and view: the orders window's field table and current view. defaultText shows a
    // default value text (field references as column names).
    CDetailsCustomPage(const OrderPageContext& context, const std::vector<CViewField*>& fields, int view,
                       std::function<CString(const CString&)> defaultText = {});

    // The captions and the values as stored, defaults in the empty ones.
    void LoadValues();

    bool m_bHideUnused = false;
    bool m_bTitleSet = false;
    const CCustomValuesEditor& Values() const { return m_Editor; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnPageActive() override;
    // The page is taller than the sheet's others: leaving it gives the sheet back its own size.
    BOOL OnKillActive() override;
    void ReloadPageData() override;
    std::vector<int> LockedTextIds() const override;

private:
    void OnValueChanged(int k);
    void OnHideUnusedChanged();
    void OnCaptionClick(int k);
    void ShowValues();
    void ShowOrHideUnused();

    CCustomValuesEditor m_Editor;
    CColourLabel m_lblNote;
    bool m_bFilling = false;
};
