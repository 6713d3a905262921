#pragma once
// CEmailTemplatesPage: the customer e-mail templates page of the orders window's options: the
// templates to add, edit, delete and test, and the confirm, stop and pause settings of e-mailing
// customers. It edits the templates object it is given; its OK writes them.
#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/PropertyPage.h"

class CEmailCustomersPage;

class CEmailTemplatesPage : public CPropertyPage {
public:
    explicit CEmailTemplatesPage(CEmailCustomersPage& templates);

    // The selected template's number, -1 for none.
    int GetSelectedTemplate() const;

    CListBox m_lbTemplates;
    // Where the e-mail setup's get-settings command looks for the storefront's sites.
    CString m_sDataFolder;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;

private:
    void FillTemplateList(int select);
    void OnSelChangeTemplates();
    void UpdateControls();
    void OnAddTemplate();
    void OnEditTemplate();
    void OnDeleteTemplate();
    void OnEmailSettings();
    void OnTestTemplate();

    CEmailCustomersPage& m_templates;
};
