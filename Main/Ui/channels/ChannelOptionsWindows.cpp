/*
 * Ties eight order types to the windows that edit their settings. InstallChannelOptionsWindows
 * only registers lambdas; no window is built until an opener is called with the parent window, the
 * controller and the chosen record. The lambda then takes the settings number, and for some types
 * the VAT flag or a list of related types, from those arguments, so the window starts from the
 * state at that moment. The window lives on the stack while DoModal runs, and the result is
 * ignored, so storing the values is left to the window itself.
 */
#include "Main/Ui/channels/ChannelOptionsWindows.h"

#include "Main/Ui/channels/AmazonSCOptionsDlg.h"
#include "Main/Ui/channels/CubeCartOptionsDlg.h"
#include "Main/Ui/channels/EbayOptionsDlg.h"
#include "Main/Ui/channels/InterspireImportOptionsDlg.h"
#include "Main/Ui/channels/OsCommerceOptionsDlg.h"
#include "Main/Ui/channels/RomanCartOptionsDlg.h"
#include "Main/Ui/channels/PlayTradeOptionsDlg.h"
#include "Main/Ui/channels/XCartOptionsDlg.h"
#include "Main/Ui/import/TypeOptionsOpeners.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/ImportRequest.h"
#include "Main/import/NativeImportOptions.h"

#include <vector>

namespace {
constexpr int kOsCommerceOrderType = 8;
constexpr int kEbayOrderType = 1;
constexpr int kAmazonSCOrderType = 3;

// The settings numbers of the table's other active types of the order type: they share the
// unnumbered values until the type's options are first saved.
std::vector<long> OtherTypes(const CImportOrdersDlg& controller, const CImportTypeRecord& record) {
    std::vector<long> others;
    for (int i = 0; i < controller.m_Types.count; ++i) {
        const CImportTypeRecord& other = controller.m_Types.records[i];
        // The last test compares addresses, so record has to be a reference into
        // controller.m_Types.records; a copy would not be recognised and its own number would join
        // the list. With active records of order types 8, 1 and 8 numbered 4, 5 and 6, the call
        // for the first gives {6}. A record with no active sibling gives an empty list.
        if (other.m_bActive && other.m_nOrderType == record.m_nOrderType && &other != &record)
            others.push_back(other.m_nSettingsNumber);
    }
    return others;
}
} // namespace

void InstallChannelOptionsWindows() {
    SetTypeOptionsOpener(kOsCommerceOrderType, [](CWnd* parent, const CImportOrdersDlg& controller,
                                                  const CImportTypeRecord& record) {
        COsCommerceOptionsDlg options(record.m_nSettingsNumber, OtherTypes(controller, record), parent);
        options.DoModal();
    });
    SetTypeOptionsOpener(kTypeRomanCart, [](CWnd* parent, const CImportOrdersDlg& controller,
                                            const CImportTypeRecord& record) {
        CRomanCartOptionsDlg options(record.m_nSettingsNumber, OtherTypes(controller, record), parent);
        options.DoModal();
    });
    SetTypeOptionsOpener(
        kTypeCubeCart, [](CWnd* parent, const CImportOrdersDlg& controller, const CImportTypeRecord& record) {
            // NativeChannelTypes gets the whole table and not the record, so unlike OtherTypes it
            // cannot know which record the window is being opened for.
            CCubeCartOptionsDlg options(controller.m_bAdjustForVat, record.m_nSettingsNumber,
                                        NativeChannelTypes(controller.m_Types), parent);
            options.DoModal();
        });
    SetTypeOptionsOpener(kEbayOrderType, [](CWnd* parent, const CImportOrdersDlg& controller,
                                            const CImportTypeRecord& record) {
        CEbayOptionsDlg options(controller.m_bAdjustForVat, record.m_nSettingsNumber,
                                OtherTypes(controller, record), parent);
        options.DoModal();
    });
    SetTypeOptionsOpener(kAmazonSCOrderType, [](CWnd* parent, const CImportOrdersDlg& controller,
                                                const CImportTypeRecord& record) {
        // No list of other types is passed here: the window works with the record's own settings
        // number alone.
        CAmazonSCOptionsDlg options(controller.m_bAdjustForVat, record.m_nSettingsNumber, parent);
        options.DoModal();
    });
    SetTypeOptionsOpener(kTypePlayTrade, [](CWnd* parent, const CImportOrdersDlg& controller,
                                            const CImportTypeRecord& record) {
        CPlayTradeOptionsDlg options(controller.m_bAdjustForVat, record.m_nSettingsNumber, parent);
        options.DoModal();
    });
    SetTypeOptionsOpener(kTypeInterspire, [](CWnd* parent, const CImportOrdersDlg& controller,
                                             const CImportTypeRecord& record) {
        CInterspireImportOptionsDlg options(controller.m_bAdjustForVat, record.m_nSettingsNumber, parent);
        options.DoModal();
    });
    // The controller stays in the parameter list because the openers share one signature; this
    // window needs neither the VAT flag nor the type table.
    SetTypeOptionsOpener(kTypeXCart, [](CWnd* parent, const CImportOrdersDlg& /*controller*/,
                                        const CImportTypeRecord& record) {
        CXCartOptionsDlg options(record.m_nSettingsNumber, parent);
        options.DoModal();
    });
}
