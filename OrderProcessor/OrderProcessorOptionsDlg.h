#pragma once
// COrderProcessorOptionsDlg: the list of mappings, in the order the rules run applies them, and
// the two courier addresses. It works on copies: the caller takes them back only after "&Close"
// (OK); Escape and the close box drop every change. Mappings are exported to and imported from
// options files here.
#include "Common/Ui/ResizableDialog.h"
#include "OrderProcessor/HighlightColours.h"
#include "OrderProcessor/MappingRecord.h"
#include "Platform/Ui/ListCtrl.h"

#include <vector>

class CRuleCatalogue;
class CSiteSession;

class COrderProcessorOptionsDlg : public CResizableDialog {
public:
    static constexpr int kMaxMappings = 500;
    static constexpr const char* kRemoveQuestion = "Do you want to remove this mapping?";
    static constexpr const char* kExportFailedMessage = "The options file could not be written.";

    // site: the one the rules run works on (the Rule window's highlight colours).
    COrderProcessorOptionsDlg(const CRuleCatalogue& catalogue, const std::vector<MappingRecord>& mappings,
                              const CString& website, const CString& website2, const CSiteSession& site,
                              CWnd* parent = nullptr);

    // What "&Add" proposes for the first mapping: yellow orders found, delivered ones turned green,
    // the others red.
    static MappingRecord SampleMapping();

    // In and, after OK, out.
    std::vector<MappingRecord> m_mappings;
    CString m_strWebsite;
    CString m_strWebsite2;

    CListCtrl m_mappingList;

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnExport();
    void OnImport();
    void UpdateButtons();
    // The first selected row; -1 for none.
    int GetSelectedMapping() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void FillList();
    void RefreshRow(int row);
    void SelectRow(int row);
    void SwapMappings(int first, int second);

    const CRuleCatalogue& m_catalogue;
    // The site's highlight colours, to name a colour value in the list.
    CHighlightColours m_colours;
    const CSiteSession& m_site;
};
