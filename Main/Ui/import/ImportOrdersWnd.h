#pragma once
// CImportOrdersWnd: the import controller's window. The table of import types, the options of the
// selected type, what happens to the orders after an import and the run list; the controller it is
// given does the work and reaches the window through CImportWindowSide.
#include "Common/Settings/LogFile.h"
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/HoverButton.h"
#include "Common/Ui/ImageCombo.h"
#include "Common/Ui/LogListBox.h"
#include "Common/Ui/ResizableDialog.h"
#include "Main/import/ImportWindowSide.h"
#include "Platform/Ui/ComboBox.h"
#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/ListCtrl.h"

#include <array>
#include <optional>

class CImportOrdersDlg;
class CImportTypeRecord;

class CImportOrdersWnd : public CResizableDialog, public CImportWindowSide {
public:
    static constexpr int kColumnCount = 6;
    // The program the scheduler button starts, in the program folder.
    static constexpr const char* kSchedulerProgram = "VQ_PKQ";
    static constexpr const char* kSchedulerTitle = "Automation for Fennick Order Processing";

    // The controller stays the caller's and must outlive the window.
    explicit CImportOrdersWnd(CImportOrdersDlg& controller, CWnd* parent = nullptr);
    ~CImportOrdersWnd() override;

    CImportOrdersDlg& GetController() const { return m_controller; }
    // The row of a record of the table; -1 when it has none.
    int RowOfRecord(int record) const;
    // Whether the last import's buttons show success.
    bool ShowsImportSuccess() const { return m_bSuccessShown; }

    // The window's operations.
    void AddImportType();
    void EditImportTypeRow();
    void DeleteImportType();
    void ShowTypeOptions();
    void UpdateControls();
    void OnRunScheduler();
    void OnResetNumbers();
    void OnStopRetrieval();

    // CImportWindowSide.
    void TakeDialogData() override;
    void ShowDialogData() override;
    bool EditImportType() override;
    bool PromptForFile(CString& file, int orderType) override;
    CRunListBox* GetLogListBox() override { return &m_logBox; }
    void ShowImportResult(int record, long count, const CString& summary) override;
    bool CanShowProducts() const override { return true; }
    // The product manager over the current site's products that the filter selects.
    void ShowProducts(const CString& filter) override;
    void AskAssistantQuestion(const CString& message, bool& answer) override;

    CListCtrl m_TypeList;
    CListBox m_lbLog;
    CImageCombo m_cbColour;
    CComboBox m_cbTaxModel;
    CColourLabel m_lblHeading;
    CColourLabel m_lblSummary;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnTimer(UINT_PTR id) override;

private:
    void FillTypeList();
    void ShowRow(int row, const CImportTypeRecord& record);
    void OnTypeListChanged(const CNotify& notify);
    void OnOptionClicked();
    void OnSeparateSettings();
    void OnShipPair(int clicked);
    void OnUpdatePair(int clicked);
    void OnStoreAndClose();
    void OnBrowseBackup();
    void OnCopyLastRun();
    // Column widths, the row last chosen, the colour and the table.
    void SaveWindowSettings();

    CImportOrdersDlg& m_controller;
    CImportWindowSide* m_pPreviousSide = nullptr;
    CLogListBox m_logBox;
    // The window opened over another that shows the run log: that one has it back afterwards.
    std::optional<CLogListAttachment> m_logAttachment;
    std::array<CHoverButton, 4> m_ShadedButtons;
    bool m_bSuccessShown = false;
    bool m_bLoadingList = false;
};
