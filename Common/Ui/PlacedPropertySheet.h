#pragma once
// A property sheet that opens at the size and place it was last given, kept as the resizable
// dialogs keep theirs ("\AutoSizes\<name>" under RegKeyMakerRoot: "x", "y", "w", "h", "p").
#include "Common/Settings/ResizableLayout.h"
#include "Platform/Ui/PropertySheet.h"

#include <memory>

class CPlacedPropertySheet : public CPropertySheet {
public:
    CPlacedPropertySheet(const CString& placementName, const CString& caption, CWnd* parent = nullptr,
                         UINT selectPage = 0);
    ~CPlacedPropertySheet() override;

    BOOL OnInitDialog() override;

private:
    class Watcher;
    void SavePlacement();

    CResizableLayout m_placement;
    std::unique_ptr<Watcher> m_pWatcher;
};
