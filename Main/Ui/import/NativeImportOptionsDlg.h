#pragma once
// CNativeImportOptionsDlg: the option values of one native (or CubeCart) import type: the file's
// date layout, a header to read it by, the shop format that header came from and the VAT handling.
// CProductImportOptionsDlg: the shop format chooser.
#include "Main/import/NativeImportOptions.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"

class CProductImportOptionsDlg : public CDialog {
public:
    explicit CProductImportOptionsDlg(CWnd* parent = nullptr);

    // The chooser entry taken (0 the standard layout), -1 when nothing was chosen.
    int m_nChoice = -1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CListBox m_formats;
};

class CNativeImportOptionsDlg : public CDialog {
public:
    // chooseFormat: apply a shop format as the window opens, the chooser entry `format`, or the
    // one the chooser is asked for when `format` is -1.
    CNativeImportOptionsDlg(bool vatApplies, bool cubeCart, long settingsNumber, bool chooseFormat,
                            int format, CWnd* parent = nullptr);

    CNativeImportOptions m_options;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateControls();
    void ApplyChoice(int choice);
    void OnChooseFormat();
    void OnFormatSelected();

    bool m_bChooseFormat;
    int m_nFormatToChoose;
    int m_nDateChoice = 0;
    int m_nFormatRow = 0;
    CComboBox m_dateFormats;
    CComboBox m_formats;
};
