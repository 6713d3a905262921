#pragma once
// CEmailFlagNamesDlg: edits the names the user sees for the order's four e-mail flags. Its fields
// are bound to the process-wide names themselves, so Cancel reads the stored names back.
#include "Platform/Ui/Dialog.h"

class CEmailFlagNamesDlg : public CDialog {
public:
    // Reads the stored names.
    explicit CEmailFlagNamesDlg(CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Stores the names.
    void OnOK() override;
    // Undoes whatever the fields had put into the names.
    void OnCancel() override;
};
