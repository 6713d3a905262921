#pragma once
// The import window offscreen over a real site database ("My Shop"): the order type names written,
// product details off, the messages and the run log as a user has them, the pause after a file
// skipped. Open() makes the controller and its window; the tests store their own import types.
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/import/ImportOrdersWnd.h"
#include "Main/import/ImportOrdersDlg.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace vqtest {

class ImportWindowFixture : public SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        UiApplication();
        m_bWasSilent = g_Log.SetSilent(false);
        // The window's own hints stay quiet while it opens.
        g_bSuppressAssistantMessages = true;
        WriteOrderTypeNames(ProgramFolder(), kOrderTypeNames);
        g_OrderTypeNameList.RemoveAll();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
    }
    void TearDown() override {
        window.reset();
        controller.reset();
        CWnd::SetModalHook(nullptr);
        g_bSuppressAssistantMessages = false;
        g_OrderTypeNameList.RemoveAll();
        g_Log.SetListBox(nullptr);
        g_Log.SetSilent(m_bWasSilent);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    // The window over the stored import types.
    void Open() {
        controller = std::make_unique<CImportOrdersDlg>(false, nullptr, "My Shop", true, false,
                                                        ProgramFolder().c_str());
        window = std::make_unique<CImportOrdersWnd>(*controller);
        ASSERT_TRUE(window->Create());
    }
    void SelectRow(int row) {
        window->m_TypeList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    // The import's pause after a file.
    FakeSleep noWait;
    std::unique_ptr<CImportOrdersDlg> controller;
    std::unique_ptr<CImportOrdersWnd> window;

private:
    bool m_bWasSilent = false;
};

} // namespace vqtest
