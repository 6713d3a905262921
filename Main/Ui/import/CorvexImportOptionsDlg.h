#pragma once
// CCorvexImportOptionsDlg: the options of one storefront import type: up to twenty storefront
// sites (each with its version, its Sites folder or SQL Server login, and its site or database),
// the date window and the import switches. Loaded as it is made; OK stores them all.
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/ResizableDialog.h"
#include "Main/import/CorvexImportSettings.h"
#include "Platform/Ui/ComboBox.h"

class CCorvexImportOptionsDlg : public CResizableDialog {
public:
    // settingsNumber: the import type's, under which OK stores.
    explicit CCorvexImportOptionsDlg(long settingsNumber, CWnd* parent = nullptr);

    CCorvexImportSettings m_settings;
    long m_nSettingsNumber;

    // The fifteen version texts a row offers, in order.
    static CStringArray VersionTexts();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void FillSiteList(int row);
    void UpdateControls();
    void OnIncludeOrUniqueIdClicked();
    void OnBrowseOrLogin(int row);
    void OnVersionChanged(int row);
    void OnSiteListFocus(int row);
    bool AnyEnterpriseRow() const;

    int m_nOrdersToImport = 0;
    CComboBox m_versionLists[kCorvexSiteRows];
    CComboBox m_siteLists[kCorvexSiteRows];
    CComboBox m_ordersToImportList;
    CColourLabel m_info;
};
