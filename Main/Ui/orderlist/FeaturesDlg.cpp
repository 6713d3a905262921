/*
 * Shows one checkbox row for each entry of a fixed feature table and turns the ticks back into two
 * bit masks. The row number is the only link between the two: OnInitDialog inserts the rows in
 * table order and OnOK reads them back by the same index, so the rows must not be reordered in
 * between. The masks are input and output at once, and they change in OnOK alone.
 */
#include "Main/Ui/orderlist/FeaturesDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogTemplates.h"

namespace {
const ErrorTitle kFeaturesTitle("Features Dialog Error");
} // namespace

const std::vector<CFeaturesDlg::Feature>& CFeaturesDlg::Features() {
    // Built on the first call and shared by OnInitDialog and OnOK, so that row n and entry n are
    // the same feature in both.
    static const std::vector<Feature> features = {
        {1, 0x2, "Product manager and product import"},
        {1, 0x4, "Format addresses"},
        {1, 0x8, "Mark orders paid"},
        {1, 0x10, "Delete and move orders"},
        {1, 0x20, "Purchase orders"},
        {1, 0x80, "E-mail customers"},
        {1, 0x100, "Ship orders"},
        {1, 0x200, "Order information"},
        {1, 0x400, "Options"},
        {1, 0x800, "Change an order's customers"},
        {1, 0x1000, "Change an order's lines and shipping"},
        {1, 0x2000, "Change an order's memo"},
        {1, 0x4000, "Highlight colours"},
        {1, 0x8000, "Take over an order another PC is changing"},
        {1, 0x10000, "Change an order's custom values"},
        {1, 0x40000, "Export orders"},
        {1, 0x80000, "Customize views"},
        {1, 0x200000, "Print invoices"},
        {1, 0x400000, "Print packing lists"},
        {2, 0x1, "User text macros"},
        {2, 0x2, "Order tracking"},
        {2, 0x8, "Company details"},
    };
    return features;
}

CFeaturesDlg::CFeaturesDlg(long features, long features2, CWnd* parent)
    : CResizableDialog(OrderListDialogTemplate(IDD_FEATURES), parent, true), m_nFeaturesAvailable(features),
      m_nFeaturesAvailable2(features2) {}

BOOL CFeaturesDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kFeaturesTitle, [&] {
        m_List.SubclassDlgItem(IDC_FEATURES_LIST, this);
        m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        CRect area;
        m_List.GetClientRect(&area);
        m_List.InsertColumn(0, "Feature", LVCFMT_LEFT, area.Width() - 4);
        for (const Feature& feature : Features()) {
            const int row = m_List.InsertItem(m_List.GetItemCount(), feature.text);
            // Example: with m_nFeaturesAvailable at 0x6 the rows for 0x2 and 0x4 of mask 1 start
            // ticked and the row for 0x8 does not.
            const long mask = feature.mask == 1 ? m_nFeaturesAvailable : m_nFeaturesAvailable2;
            m_List.SetCheck(row, (mask & feature.bit) != 0);
        }
        InitLayout({{IDC_FEATURES_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                    {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
    });
    return TRUE;
}

void CFeaturesDlg::OnOK() {
    RunReported(kFeaturesTitle, [&] {
        const std::vector<Feature>& features = Features();
        for (size_t row = 0; row < features.size(); ++row) {
            // A reference, so the bit is set or cleared in the member itself. Example: mask 1 at
            // 0x41 with only the row for 0x2 ticked becomes 0x43, because 0x1 and 0x40 have no
            // row.
            long& mask = features[row].mask == 1 ? m_nFeaturesAvailable : m_nFeaturesAvailable2;
            if (m_List.GetCheck(static_cast<int>(row)))
                mask |= features[row].bit;
            else
                mask &= ~features[row].bit;
        }
    });
    CResizableDialog::OnOK();
}
