#pragma once
// The export options of one view: its file, separator, quotes, column headings, header, footer and
// totals line. OK leaves the edited record in m_Record; the caller keeps it.
#include "Main/orders/BaseWendleOrders.h"
#include "Platform/Ui/Dialog.h"

class CExportOptionsDlg : public CDialog {
public:
    CExportOptionsDlg(const ViewRecord& record, const CString& viewName, CWnd* parent = nullptr);

    ViewRecord m_Record;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CString m_strViewName;
};
