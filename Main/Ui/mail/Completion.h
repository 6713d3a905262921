#pragma once
// The quick setup wizard's last page: whether the assistant messages keep showing.
#include "Common/Ui/ColourLabel.h"
#include "Platform/Ui/PropertyPageEx.h"

#include <functional>

class CCompletion : public CPropertyPageEx {
public:
    // Ticked unless "FutureMessages" says no more messages.
    CCompletion();

    BOOL OnSetActive() override;
    // Stores every page's values (m_storePages), then the choice: 0 keeps the messages, 1 shows
    // none.
    BOOL OnWizardFinish() override;

    int m_bShowMessages = FALSE;
    // The wizard's pages stored together, on Finish only; false keeps the wizard open.
    std::function<bool()> m_storePages;

    // Where the switch lives: under the main program's own name, not the scheduler's, so the
    // wizard leaves the scheduler's messages alone.
    static constexpr const char* kSubkey = "\\Fennick Order Processing";
    static constexpr const char* kValue = "FutureMessages";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CColourLabel m_notice;
};
