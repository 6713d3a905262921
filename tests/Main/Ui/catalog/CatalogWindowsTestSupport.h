#pragma once
// A site with products on platforms 0, 1 and 2, a product made of components, a deleted product and
// texts that mean something to SQL, for the product windows driven offscreen. Modal windows are
// answered by type through Answer; assistant messages are recorded and closed.
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/LogFile.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Main/Ui/catalog/CatalogDialogIds.h"
#include "Main/catalog/ProductFields.h"
#include "Platform/Ui/UiDisplay.h"
#include "support/AfxText.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vqtest {

class CatalogWindowsTest : public SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        UiApplication();
        RequestOffscreenDisplay(true);
        m_bWasSilent = g_Log.SetSilent(false);
        g_bSuppressAssistantMessages = false;
        // Product 1 on three platforms, 2 with a quote, 3 deleted, 4 made of 1 and 2, 5 with
        // wildcard characters and an injection attempt in its texts.
        Product(1, "MUG-1", "5012345000011", 10, 0, "Due {{TOMORROW}}");
        Platform(1, 0, "Blue mug", 3.5);
        Platform(1, 1, "Blue mug (eBay)", 3.99);
        Platform(1, 2, "Blue mug (Amazon)", 4.25);
        Product(2, "PLATE'S-2", "5012345000028", 4, 0, "");
        Platform(2, 0, "O'Brien plate", 9);
        Product(3, "BOWL-3", "5012345000035", 7, 1, "");
        Platform(3, 0, "Old bowl", 2);
        Product(4, "KIT-4", "", 2, 0, "{{TODAY}}");
        Exec("update TProductMain set sComponentID = '[1][2]', sComponentQty = '[2][1]' where nID = 4");
        Platform(4, 0, "Kit 100% complete", 20);
        Product(5, "SNAKE_5", "'; DELETE FROM TProductMain; --", 0, 0, "");
        Platform(5, 0, "'; DELETE FROM TProductMain; --", 1);
        UseColumns({1, 3, 15, 21, 20});
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        RequestOffscreenDisplay(false);
        g_Log.SetSilent(m_bWasSilent);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SiteDatabaseTest::TearDown();
    }

    void Product(long id, const char* sku, const char* ean, long stock, int state, const char* notes) {
        Db().ExecuteBound(
            "insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, nState, "
            "sNotes, sSupplier, nSellPackSize, nStockPackSize) values (?, ?, ?, 1, ?, ?, ?, '', 1, 1)",
            {static_cast<long long>(id), std::string(sku), std::string(ean), static_cast<long long>(stock),
             static_cast<long long>(state), std::string(notes)});
    }
    void Platform(long id, int platform, const char* title, double price) {
        Db().ExecuteBound(
            "insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice, dVATRate, "
            "nSiteStock, nState) values (?, ?, ?, ?, ?, 20, 0, 0)",
            {static_cast<long long>(id * 10 + platform), static_cast<long long>(id),
             static_cast<long long>(platform), std::string(title), price});
    }
    // The delivered field catalogue and a user file listing these product fields.
    void UseColumns(const std::vector<int>& ids) {
        std::filesystem::create_directories(ProgramFolder());
        std::filesystem::copy_file(VQ_PROGRAMS_FOLDER "/VQ_FennickOrderProductFields.ini",
                                   ProgramFolder() + "/" + kProductFieldCatalogue,
                                   std::filesystem::copy_options::overwrite_existing);
        std::string user;
        for (size_t n = 0; n < ids.size(); ++n)
            user += "[Field" + std::to_string(n + 1) + "]\r\nID=" + std::to_string(ids[n]) + "\r\n";
        WriteWholeFile(ProgramFolder() + "/" + kProductUserFields, user);
    }

    // Every modal window that opens goes to work, assistant messages excepted: they are noted and
    // closed with their first button.
    void Answer(std::function<void(CWnd&)> work) {
        m_work = std::move(work);
        CWnd::SetModalHook([this](CWnd& window) {
            if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&window)) {
                hints.push_back(Text(hint->m_strMessage));
                Click(window, IDOK);
                return;
            }
            m_work(window);
        });
    }

    static void Press(CWnd& window, int id) {
        CWnd* control = window.GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(control->IsWindowEnabled()) << id;
        static_cast<QAbstractButton*>(control->GetWidget())->click();
        ProcessPendingEvents();
    }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->IsWindowEnabled(); }
    static bool Shown(CWnd& window, int id) {
        return window.GetDlgItem(id)->GetWidget()->isVisibleTo(window.GetWidget());
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }
    std::string Count(const char* table, const char* condition = "1 = 1") {
        return Text(Value(CString("select count(*) from ") + table + " where " + condition));
    }

    std::vector<std::string> hints;
    // Lets the product manager's pauses pass at once.
    FakeSleep noWait;

private:
    bool m_bWasSilent = false;
    std::function<void(CWnd&)> m_work;
};

} // namespace vqtest
