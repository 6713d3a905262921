#pragma once
// CHighlightColoursDlg: the site's named highlight colours (TColour), to add, edit, delete,
// reorder, reset and save. The first colour ("None") is kept but never listed. The dialog opens
// its own connection when it loads and keeps it until it closes.
#include "Common/Ui/ColourButton.h"
#include "Common/Ui/ResizableDialog.h"
#include "Main/orders/HighlightColourTable.h"
#include "Platform/Ui/ListCtrl.h"

#include <memory>
#include <vector>

class CDBAccess;

class CHighlightColoursDlg : public CResizableDialog {
public:
    static constexpr size_t kMaxEntries = 255;
    static constexpr int kMaxRows = 27;

    explicit CHighlightColoursDlg(CWnd* parent = nullptr);
    ~CHighlightColoursDlg() override;

    // The entry that list row `row` shows.
    const HighlightColourEntry* GetRowEntry(int row) const;
    bool IsChanged() const { return m_bChanged; }

    CColourButton m_ColourButton;
    CListCtrl m_ColourList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Escape does nothing; only OK and the close box end the dialog.
    void OnCancel() override;

private:
    class CloseWatcher;
    enum class SaveAnswer { Yes, No, Cancel, Failed };

    void LoadColours();
    SaveAnswer SaveColours();
    void UpdateButtons();
    // The first selected row, or that row's entry index; -1 when none.
    int GetSelectedRow() const;
    int GetSelectedEntry() const;
    void InsertRow(int row, size_t entry);
    void SelectRow(int row);
    void PaintRow(int row);
    void OnMoveUp();
    void OnMoveDown();
    void MoveRow(int from, int to);
    void OnAddColour();
    void OnEditColour();
    void OnDeleteColour();
    void OnResetColours();
    void OnListClick(const CNotify& notify);
    void OnClose();
    void EndWith(int result);

    std::vector<HighlightColourEntry> m_Entries;
    bool m_bChanged = false;
    bool m_bCanClose = false;
    int m_nClickedRow = -1;
    int m_nClickedColumn = -1;
    std::unique_ptr<CDBAccess> m_pDB;
    std::unique_ptr<CloseWatcher> m_pCloseWatcher;
};
