/*
 * Runs a dialog in which several products are entered at once, one per row. The data lives in
 * m_Rows, and the handlers share one pattern: UpdateData(TRUE) brings the boxes into m_Rows,
 * m_Rows does the work, and UpdateData(FALSE) shows the result. The constructor loads the stored
 * rows and opens the connection that the product search uses later. OK checks the rows before it
 * accepts and stores them.
 */
#include "Main/Ui/orders/BulkAdd.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/orders/OrderItemDlg.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Db/DBException.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <optional>

namespace {
const ErrorTitle kBulkTitle("Bulk Add Error");

// Relies on the control IDs of a column being consecutive: a bad price in row 3 gives
// IDC_BULK_PRICE0 + 3. Other columns give 0.
int BoxControl(const CBulkAddRows::BadBox& bad) {
    switch (bad.column) {
    case CBulkAddRows::Column::Quantity:
        return IDC_BULK_QTY0 + bad.row;
    case CBulkAddRows::Column::Price:
        return IDC_BULK_PRICE0 + bad.row;
    case CBulkAddRows::Column::PnP:
        return IDC_BULK_PNP0 + bad.row;
    }
    return 0;
}
} // namespace

CBulkAddDlg::CBulkAddDlg(const CString& currencySymbol, CWnd* parent)
    : CResizableDialog(OrdersDialogTemplate(IDD_BULK_ADD), parent, true), m_Rows(currencySymbol) {
    // If ReadStored throws, m_pDB is never set, which is why FindProductForRow tests it for null.
    RunReported(kBulkTitle, [&] {
        m_Rows.ReadStored();
        m_pDB = std::make_unique<CDBAccess>();
    });
    // Each handler captures its row by value, since the loop variable is gone by the time it runs.
    // The P&P boxes get no handler here, so their text waits for the next UpdateData(TRUE).
    for (int row = 0; row < CBulkAddRows::kRows; ++row) {
        On(BN_CLICKED, IDC_BULK_FIND0 + row, [this, row] { FindProductForRow(row); });
        On(EN_KILLFOCUS, IDC_BULK_QTY0 + row, [this, row] { OnRowLeft(row); });
        On(EN_KILLFOCUS, IDC_BULK_PRICE0 + row, [this, row] { OnRowLeft(row); });
    }
    On(BN_CLICKED, IDC_BULK_INCLUSIVE, [this] { OnInclusiveClicked(); });
}

CBulkAddDlg::~CBulkAddDlg() = default;

// Serves both directions: element n of each array belongs to row n, whose controls are the base
// IDs plus n.
void CBulkAddDlg::DoDataExchange(CDataExchange* pDX) {
    for (int row = 0; row < CBulkAddRows::kRows; ++row) {
        const auto n = static_cast<size_t>(row);
        DDX_Text(pDX, IDC_BULK_PRICE0 + row, m_Rows.m_sPrice[n]);
        DDX_Text(pDX, IDC_BULK_QTY0 + row, m_Rows.m_sQty[n]);
        DDX_Text(pDX, IDC_BULK_PNP0 + row, m_Rows.m_sPnP[n]);
        DDX_Text(pDX, IDC_BULK_CODE0 + row, m_Rows.m_sCode[n]);
        DDX_Text(pDX, IDC_BULK_DESC0 + row, m_Rows.m_sDescription[n]);
    }
    DDX_Check(pDX, IDC_BULK_INCLUSIVE, m_Rows.m_bUseVATInclusivePrices);
}

BOOL CBulkAddDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kBulkTitle, [&] {
        // Done here and not in the constructor because the label's window must exist before it can
        // be subclassed.
        m_InfoLabel.SubclassDlgItem(IDC_BULK_INFO, this);
        m_InfoLabel.SetBkColour(RGB(255, 255, 151), FALSE);
        InitLayout({{IDC_BULK_INFO, ANCHOR_WIDEN},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                    {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
    });
    return TRUE;
}

void CBulkAddDlg::OnRowLeft(int row) {
    RunReported(kBulkTitle, [&] {
        UpdateData(TRUE);
        m_Rows.RecalcRow(row);
        UpdateData(FALSE);
    });
}

void CBulkAddDlg::OnInclusiveClicked() {
    RunReported(kBulkTitle, [&] {
        UpdateData(TRUE);
        m_Rows.InclusiveChanged();
        UpdateData(FALSE);
    });
}

// The range check guards the index into m_sCode below. A failed query is reported and leaves the
// rows as they were.
void CBulkAddDlg::FindProductForRow(int row) {
    if (row < 0 || row >= CBulkAddRows::kRows)
        return;
    RunReported(kBulkTitle, [&] {
        UpdateData(TRUE);
        if (!m_pDB || !m_pDB->IsOpen())
            return;
        CDBProductDetails products(&m_pDB->GetDatabase());
        try {
            products.m_strFilter = ProductCodeFilter(m_Rows.m_sCode[static_cast<size_t>(row)], false);
            products.Open();
        } catch (CDBException& e) {
            m_pDB->ReportDbError("Finding the product", e);
            return;
        }
        if (ChooseProduct(products, *m_pDB)) {
            m_Rows.FillRow(row, ReadProductPick(products));
        } else {
            ShowAssistantMessage("There are no matching products found");
            // At the end of the recordset there is no current record to take a SKU from, so an
            // empty code is passed.
            m_Rows.ClearRow(row, products.IsEOF() ? CString() : products.m_sSKU);
        }
        UpdateData(FALSE);
    });
}

void CBulkAddDlg::OnOK() {
    RunReported(kBulkTitle, [&] {
        UpdateData(TRUE);
        if (const std::optional<CBulkAddRows::BadBox> bad = m_Rows.FirstBadBox()) {
            MessageBoxA(GetSafeHwnd(), m_Rows.BadBoxMessage(*bad), AfxGetAppName(),
                        MB_OK | MB_ICONEXCLAMATION);
            // Focus moves after the message is dismissed, so the user lands in the bad box. The
            // test covers an ID with no control.
            if (CWnd* box = GetDlgItem(BoxControl(*bad)))
                box->SetFocus();
            return;
        }
        // Reached only when no box is bad. If Accept or Store throws, EndDialog is not reached and
        // the dialog stays open.
        m_Rows.Accept();
        m_Rows.Store();
        UpdateData(FALSE);
        EndDialog(IDOK);
    });
}
