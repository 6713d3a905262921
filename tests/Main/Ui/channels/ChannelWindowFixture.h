/*
 * Adds to NativeImportFileTest what a dialog needs: the UI application, an offscreen display, a
 * log that is not silent and a file of order type names. Much of this is state of the whole
 * process, so TearDown clears or restores it before the base class finishes. A derived fixture
 * that overrides SetUp calls this one first, and one that overrides TearDown calls this one last.
 */
#pragma once
// The channels' options windows offscreen over a real site database, so that what a window
// stores can be read back by the importers that use it.
#include "../../import/NativeImportFixture.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Main/Ui/import/TypeOptionsOpeners.h"
#include "Platform/Ui/UiDisplay.h"
#include "support/Sandbox.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <string>

namespace vqtest {

class ChannelWindowTest : public NativeImportFileTest {
protected:
    void SetUp() override {
        NativeImportFileTest::SetUp();
        UiApplication();
        RequestOffscreenDisplay(true);
        m_bWasSilent = g_Log.SetSilent(false);
        WriteOrderTypeNames(ProgramFolder(), kOrderTypeNames);
        // Drops names held from an earlier test, which could otherwise hide the file just written.
        g_OrderTypeNameList.RemoveAll();
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        for (int orderType : {1, 3, 4, 5, 8, 10, 11, 13})
            SetTypeOptionsOpener(orderType, nullptr);
        g_OrderTypeNameList.RemoveAll();
        g_Log.SetSilent(m_bWasSilent);
        RequestOffscreenDisplay(false);
        // Widgets queued with deleteLater are destroyed here, while the base fixture is still set
        // up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NativeImportFileTest::TearDown();
    }

    static std::string Text(const CString& text) { return text.GetString(); }
    static bool Checked(CWnd& window, int id) { return window.IsDlgButtonChecked(id) == BST_CHECKED; }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); }

    static void StoreFlag(const char* name, bool on) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", name, on ? 1 : 0);
    }

private:
    bool m_bWasSilent = false;
};

} // namespace vqtest
