#pragma once
// CShippingOptions: the options page of the shipping-status values (marketplace update, default
// courier, feedback comments in turn). The values live in the orders object, which loads and saves
// them with its settings; the page takes a copy and gives it back when the options are accepted.
#include "Common/Ui/ColourLabel.h"
#include "Platform/Ui/PropertyPage.h"

#include <array>

class CWendleOrdersDlg;

class CShippingOptions : public CPropertyPage {
public:
    static constexpr int kCommentCount = 10;
    static constexpr int kCommentLength = 80;
    // The comment edits in comment order, and the radio buttons of the next comment.
    static const int kCommentIds[kCommentCount];
    static const int kNextIds[kCommentCount];

    CShippingOptions();

    void LoadFrom(const CWendleOrdersDlg& window);
    // Flags as true when not 0; the courier also into the process-wide default courier.
    void StoreInto(CWendleOrdersDlg& window) const;

    BOOL m_bRemoteEnabled = FALSE;
    CString m_sDefaultCourier;
    BOOL m_bRemoteCommentEnabled = FALSE;
    int m_nNextComment = 0;
    std::array<CString, kCommentCount> m_sComments;
    bool m_bInitialised = false;

    // The comment edits and radio buttons follow the comments box; the courier edit does not.
    void EnableControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CColourLabel m_label1;
    CColourLabel m_label2;
};
