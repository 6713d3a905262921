#pragma once
// CExportOptionsDlg: the file an options export writes.
#include "OrderProcessor/OptionsFileNameDlg.h"

class CExportOptionsDlg : public COptionsFileNameDlg {
public:
    explicit CExportOptionsDlg(CWnd* parent = nullptr);
};
