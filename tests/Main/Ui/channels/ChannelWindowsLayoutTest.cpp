// The channels' windows as drawn from their templates fit their texts, with no control over another.
#include "ChannelWindowFixture.h"

#include "Main/Ui/channels/AmazonSCOptionsDlg.h"
#include "Main/Ui/channels/CubeCartOptionsDlg.h"
#include "Main/Ui/channels/CustomNumberDlg.h"
#include "Main/Ui/channels/EbayOptionsDlg.h"
#include "Main/Ui/channels/InterspireImportOptionsDlg.h"
#include "Main/Ui/channels/OsCommerceOptionsDlg.h"
#include "Main/Ui/channels/PlayTradeOptionsDlg.h"
#include "Main/Ui/channels/RomanCartOptionsDlg.h"
#include "Main/Ui/channels/XCartOptionsDlg.h"

#include "support/WindowLayoutChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using vqtest::Click;

// Opens each dialog for real, since its controls can be measured only once the window exists, and
// closes it again without saving.
class ChannelWindowsLayoutTest : public vqtest::ChannelWindowTest {
protected:
    void CheckLayout(CDialog& dialog, const std::string& picture) {
        // The check runs inside DoModal, while the window is up; the cancel afterwards is what
        // lets DoModal return.
        CWnd::SetModalHook([&](CWnd& window) {
            vqtest::ExpectLayoutFits(window.GetWidget(), picture, 5);
            Click(window, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        CWnd::SetModalHook(nullptr);
    }
};

TEST_F(ChannelWindowsLayoutTest, EveryTextFitsAndNoControlsOverlap) {
    const struct {
        const char* picture;
        // A factory rather than a finished dialog, so that each window is built only when its turn
        // comes and the differing constructors fit one table.
        std::function<std::unique_ptr<CDialog>()> make;
    } windows[] = {
        {"cubecart-options",
         [] { return std::make_unique<CCubeCartOptionsDlg>(true, 0, std::vector<NativeChannelType>{}); }},
        {"oscommerce-options",
         [] { return std::make_unique<COsCommerceOptionsDlg>(0, std::vector<long>{}); }},
        {"ebay-options", [] { return std::make_unique<CEbayOptionsDlg>(true, 0, std::vector<long>{}); }},
        {"amazonsc-options", [] { return std::make_unique<CAmazonSCOptionsDlg>(true, 0); }},
        {"romancart-options", [] { return std::make_unique<CRomanCartOptionsDlg>(0, std::vector<long>{}); }},
        {"custom-number",
         [] {
             // The label has to be set before the window opens, so this entry needs a body of its
             // own; the long text gives the layout check something to measure.
             auto dialog = std::make_unique<CCustomNumberDlg>();
             dialog->m_sLabel = "Personalised engraving text";
             return dialog;
         }},
        {"playtrade-options", [] { return std::make_unique<CPlayTradeOptionsDlg>(true, 0); }},
        {"interspire-options", [] { return std::make_unique<CInterspireImportOptionsDlg>(true, 0); }},
        {"xcart-options", [] { return std::make_unique<CXCartOptionsDlg>(0); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.picture);
        // The dialog lives for one turn of the loop and is destroyed before the next is made. The
        // trace names the window, as the checks are shared by all entries.
        auto dialog = w.make();
        CheckLayout(*dialog, w.picture);
    }
}

} // namespace
