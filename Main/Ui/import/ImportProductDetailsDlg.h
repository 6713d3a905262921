#pragma once
// CImportProductDetailsDlg: the options of products made from the lines of the selected orders.
// OK stores them; the opener reads the four values from the object.
#include "Common/Ui/ColourLabel.h"
#include "Main/import/ProductDetailsImportSettings.h"
#include "Platform/Ui/Dialog.h"

class CImportProductDetailsDlg : public CDialog {
public:
    explicit CImportProductDetailsDlg(CWnd* parent = nullptr);

    ProductDetailsImportSettings m_values;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();

    CColourLabel m_label;
};
