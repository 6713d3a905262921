#pragma once
// CImportOptionsDlg: the file an options import reads.
#include "OrderProcessor/OptionsFileNameDlg.h"

class CImportOptionsDlg : public COptionsFileNameDlg {
public:
    explicit CImportOptionsDlg(CWnd* parent = nullptr);
};
