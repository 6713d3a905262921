#pragma once
// CSelectHighlightColourDlg: picks one of the site's named highlight colours for a mapping's colour
// rule or action. Only a row the user picked (by mouse or keys) gives a colour: OK with no row
// picked gives none, so the caller keeps the colour it had.
#include "Common/Ui/ResizableDialog.h"
#include "OrderProcessor/HighlightColours.h"
#include "Platform/Ui/ListCtrl.h"

#include <memory>
#include <optional>

class CSiteSession;

class CSelectHighlightColourDlg : public CResizableDialog {
public:
    static constexpr const char* kCannotReadMessage = "The colours can't be retrieved.";
    static constexpr const char* kNoColoursMessage = "The colours can't be retrieved. ";

    // The colours of the site's order database, the one the rules run works on.
    explicit CSelectHighlightColourDlg(const CSiteSession& site, CWnd* parent = nullptr);
    ~CSelectHighlightColourDlg() override;

    // After OK: the colour of the row selected then; none when no row was.
    std::optional<COLORREF> GetPickedColour() const { return m_picked; }

    const CHighlightColours& GetColours() const { return m_colours; }

    CListCtrl m_colourList;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Escape does nothing; only the close box cancels.
    void OnCancel() override;

private:
    class CloseWatcher;

    void LoadColours();
    void OnClose();

    const CSiteSession& m_site;
    CHighlightColours m_colours;
    std::optional<COLORREF> m_picked;
    bool m_bClosing = false;
    std::unique_ptr<CloseWatcher> m_pCloseWatcher;
};
