// The customer page's e-mail over a real site database and a local SMTP server (aiosmtpd): one
// mail to the order's customer, and the memo question only where the template notes the memo.
#include "Main/orders/OrderCustomerMail.h"

#include "../orders/CustomerMailSite.h"
#include "../orders/WendleOrdersTestSupport.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/mail/EmailCustomers.h"
#include "Main/orders/OrderMemoEditor.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test checks two records: the files the mail server leaves in the site's mail folder, and
// the message boxes shown, which are answered in advance.
class OrderCustomerMailTest : public vqtest::CustomerMailSite {
protected:
    void SetUp() override {
        CustomerMailSite::SetUp();
        // A skip here returns from SetUp before the services and log list are set up, yet
        // GoogleTest still runs TearDown, so everything there has to work on a half-built fixture.
        if (!vqtest::LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "aiosmtpd is not installed";
        vqtest::ResetOrderWindowGlobals();
        listBox.emplace(g_Log, &list);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "", "Use Local Sites", 1);
        InstallOrderDocumentEngine();
        InstallOrderMail();
        SeedCustomerMailSite();
    }
    void TearDown() override {
        // The services are global, so they are cleared before the window and server go, and no
        // later test inherits them.
        SetOrderDocumentService(nullptr);
        SetOrderEmailSender(nullptr);
        SetOrderMailService(nullptr);
        window.reset();
        server.reset();
        listBox.reset();
        vqtest::ResetOrderWindowGlobals();
        CustomerMailSite::TearDown();
    }
    std::vector<std::string> Mails() const {
        std::vector<std::string> mails;
        // Counts up from 1 and stops at the first gap: with 1.eml and 2.eml present it returns two
        // entries. The .eml file marks a mail's existence, but the text returned is its .env file.
        for (int n = 1; fs::exists(Path("mail/" + std::to_string(n) + ".eml")); ++n)
            mails.push_back(vqtest::ReadWholeFile(Path("mail/" + std::to_string(n) + ".env")));
        return mails;
    }
    // Sends a template as the page does, with the memo page's text typed but not yet saved.
    void Send(int templateIndex, bool memoChanged, int answer) {
        // Zero means no question is expected, so no answer is prepared.
        if (answer)
            boxes.Answer(answer);
        COrderMemoEditor memo(4);
        ASSERT_TRUE(memo.Load(Db()));
        // Emptied so that a value seen afterwards came from this send and not an earlier one.
        saved.reset();
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(COrderCustomerMail::Send(
            *window, 4, templateIndex, memoChanged,
            [&] {
                return memo.Save(Db(), memo.GetLoadedMemo() + "\r\nWants it Friday") ==
                       COrderMemoEditor::SaveResult::Saved;
            },
            [&](bool wasSaved) { saved = wasSaved; }));
    }
    int MemoQuestions() const {
        int count = 0;
        // Each match adds 1, and other boxes add 0. The total covers the whole test, not just the
        // latest send.
        for (const vqtest::ShownMessageBox& box : boxes.Shown())
            count += box.text == COrderCustomerMail::kMemoQuestion;
        return count;
    }

    vqtest::FakeClock clock{2026, 5, 6, 9, 30};
    CMemoryListBox list;
    // Declared after the list it points to, so it is destroyed first.
    std::optional<CLogFile::ScopedListBox> listBox;
    std::optional<bool> saved;
};

TEST_F(OrderCustomerMailTest, ATemplateThatNotesNothingSendsWithoutTheMemoQuestion) {
    Send(0, true, 0);
    EXPECT_EQ(MemoQuestions(), 0);
    const std::vector<std::string> mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("ann@example.com"), std::string::npos) << mails[0];
    // False rather than empty: the callback did run, and reported that the memo was not saved.
    EXPECT_EQ(saved, std::optional<bool>(false));
    EXPECT_EQ(Value("select mNotes from TOrder where nOrderSeq = 4"), "Rang");
}

TEST_F(OrderCustomerMailTest, ANotingTemplateAsksOnlyAfterAMemoEditAndSavesTheMemoFirst) {
    Send(1, false, 0);
    EXPECT_EQ(MemoQuestions(), 0);

    Send(1, true, IDYES);
    EXPECT_EQ(MemoQuestions(), 1);
    EXPECT_EQ(saved, std::optional<bool>(true));
    EXPECT_EQ(Mails().size(), 2u);
    // The typed text went in before the mail's note, so the second note follows it.
    const std::string memo = Value("select mNotes from TOrder where nOrderSeq = 4").str();
    const size_t typed = memo.find("Wants it Friday");
    ASSERT_NE(typed, std::string::npos) << memo;
    // The first note comes from the first send. Were it missing, find would return npos, which is
    // larger than any position, and this check would fail too.
    EXPECT_LT(memo.find("Dispatch mail sent"), typed) << memo;
    // Searching from the typed text onwards skips the first note, so only the second send's note
    // can match.
    EXPECT_NE(memo.find("Dispatch mail sent", typed), std::string::npos) << memo;
}

} // namespace
