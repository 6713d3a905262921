#pragma once
// CFeaturesDlg: which commands and option pages the user is offered, one tick a bit of the two
// feature masks. Bits the window does not name stay as they were.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ListCtrl.h"

#include <vector>

class CFeaturesDlg : public CResizableDialog {
public:
    struct Feature {
        // 1 or 2: which mask the bit is of.
        int mask;
        long bit;
        const char* text;
    };
    static const std::vector<Feature>& Features();

    CFeaturesDlg(long features, long features2, CWnd* parent = nullptr);

    // The choice after OK.
    long m_nFeaturesAvailable;
    long m_nFeaturesAvailable2;

    CListCtrl m_List;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
