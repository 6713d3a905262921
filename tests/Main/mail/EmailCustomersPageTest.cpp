// The customer e-mail templates on the sandbox's settings store: the defaults of a fresh store,
// stored lists that gain the two later templates, how single values load, the save and load round
// trip, the pause rules and the e-mail flag names in their sibling key.
#include "Main/mail/EmailCustomersPage.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Clock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The leading backslash puts the list in a subkey below the product key. Without it the text would
// be glued onto the product key's own name, as the flag names test at the end shows with
// "FNKDEmail Flag Option Names".
const CString kEmailCustomersSubkey = "\\Email Templates";

// The names go into a set, so a test can ask for one by name or compare the size without depending
// on the order in which the store lists them. A store without the subkey's values gives an empty
// set.
std::set<std::string> StoredValueNames(const CString& subkey = kEmailCustomersSubkey) {
    CStringArray names;
    CRegistryKey().EnumValues(RegKeyOrderProcessing, names, subkey, -1, true);
    std::set<std::string> result;
    for (int i = 0; i < names.GetSize(); ++i)
        result.insert(static_cast<const char*>(names[i]));
    return result;
}

// For values stored once for the whole page, such as NumTemplates and the two ExtraTemplates
// marks; their names carry no template number.
void StoreNumber(const char* name, long value) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, kEmailCustomersSubkey, name, value);
}
// The template's number is appended to the field name, so field "Format" and number 2 write the
// value "Format2". Numbers start at 0, so the last of ten templates is number 9.
void StoreTemplateValue(const char* field, int number, long value) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, kEmailCustomersSubkey, AppendNumber(field, number),
                             value);
}
void StoreTemplateText(const char* field, int number, const CString& text) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kEmailCustomersSubkey, AppendNumber(field, number),
                               text);
}

// A list the user made: only names and subjects, everything else missing.
void StoreUserList(int count) {
    // Writes the count and the first entries but removes nothing: after a longer list, entries
    // beyond the new count stay in the store. A count of zero stores just NumTemplates.
    StoreNumber("NumTemplates", count);
    for (int i = 0; i < count; ++i) {
        StoreTemplateText("Name", i, AppendNumber("Mine ", i));
        StoreTemplateText("Subject", i, AppendNumber("Subject ", i));
    }
}

// Stops at m_nTemplates because the page's array has places beyond the list, which are not part of
// it.
std::vector<std::string> Names(const CEmailCustomersPage& page) {
    std::vector<std::string> names;
    for (int i = 0; i < page.m_nTemplates; ++i)
        names.push_back(static_cast<const char*>(page.m_Templates[i].Name));
    return names;
}

using EmailCustomersPageTest = vqtest::SandboxTest;

// The page loads in its constructor, so building one is the load under test. With no list stored
// it must come up with the defaults and leave the store untouched.
TEST_F(EmailCustomersPageTest, AFreshStoreGivesTheTenDefaultsAndLoadingWritesNothing) {
    CEmailCustomersPage page;
    ASSERT_EQ(page.m_nTemplates, 10);
    // A null memo means the memo text is the same as the subject. The check column stands for both
    // CheckEmailBeforeSent and SetFlagWhenSent, which agree in the ten defaults; flag is the
    // number of the flag they use.
    struct Row {
        const char* name;
        const char* subject;
        const char* memo;
        const char* file;
        bool check;
        int flag;
        int sendTo;
        bool memo2;
    };
    const Row rows[] = {
        {"Orders received", "Order [%ORD_NUM%] has been received", nullptr, "FennickOrdRec.txt", false, 0, 0,
         false},
        {"Payments received", "Order [%ORD_NUM%]. Payment has been received", nullptr, "FennickPayRec.txt",
         false, 0, 0, false},
        {"Orders shipped", "Order [%ORD_NUM%] has been shipped", nullptr, "FennickOrdShp.txt", true, 0, 0,
         false},
        {"Orders delayed", "Your order, [%ORD_NUM%], has been delayed", nullptr, "FennickDelayed.txt", false,
         0, 0, false},
        {"Customer Feedback", "Thankyou for your recent order [%ORD_NUM%]",
         "Customer Feedback Request [%ORD_NUM%]", "FeedbackEmail.txt", true, 1, 0, false},
        {"Track Order", "Tracking your order [%ORD_NUM%]", nullptr, "TrackOrderEmail.txt", false, 0, 0,
         false},
        {"CityLink", "Tracking your order [%ORD_NUM%]", nullptr, "CityLinkEmail.html", false, 0, 0, false},
        {"Business Post", "Tracking your order [%ORD_NUM%]", nullptr, "BusinessPostEmail.html", false, 0, 0,
         false},
        {"Drop Ship", "Despatch request [%ORD_NUM%]", nullptr, "dropship.txt", false, 0, 1, false},
        {"Suppliers", "Order Despatch [%ORD_NUM%]", "Order Despatch to [%SUPPLIER_NAME1-1%] [%ORD_NUM%]",
         "SuppliersPO.txt", false, 0, 3, true},
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const EmailTemplateRecord& t = page.m_Templates[i];
        EXPECT_EQ(t.Name, rows[i].name);
        EXPECT_EQ(t.Subject, rows[i].subject);
        EXPECT_EQ(t.AddToMemoText, rows[i].memo ? rows[i].memo : rows[i].subject);
        EXPECT_EQ(t.MessageFile, GetProgramPath(rows[i].file));
        EXPECT_EQ(t.CheckEmailBeforeSent, rows[i].check);
        EXPECT_EQ(t.SetFlagWhenSent, rows[i].check);
        EXPECT_EQ(t.ChckEmailBeforeSentNum, rows[i].flag);
        EXPECT_EQ(t.SendTo, rows[i].sendTo);
        EXPECT_EQ(t.AddToMemo2, rows[i].memo2);
        EXPECT_TRUE(t.AddToMemo);
        EXPECT_EQ(t.Format, 1);
        EXPECT_FALSE(t.IncludeReport || t.ZipReport || t.IncludeFile || t.Sample);
        EXPECT_EQ(t.ReportType, 0);
        EXPECT_EQ(t.Edit, 0);
        EXPECT_TRUE(t.FileName.IsEmpty() && t.ReportName.IsEmpty() && t.CC.IsEmpty() && t.BCC.IsEmpty());
    }
    EXPECT_EQ(page.m_Templates[10].Name, "") << "the place after the list stays unused";
    EXPECT_TRUE(page.m_bConfirm);
    EXPECT_TRUE(page.m_bStopOnError);
    EXPECT_EQ(page.m_nEmailsToWaitFor, 20);
    EXPECT_FALSE(page.m_bPauseOnSend);
    EXPECT_EQ(page.m_nSecondsToWait, 5);
    EXPECT_EQ(page.m_nSelected, -1);
    EXPECT_EQ(page.m_nCurrentTemplate, 0);
    EXPECT_EQ(page.m_nSentCount, 0);

    // SaveTemplates was not called on this page, so any value found here would have been written
    // by the load itself.
    EXPECT_TRUE(StoredValueNames().empty()) << "loading stores no marks without the list";
    EXPECT_EQ(Names(CEmailCustomersPage()), Names(page)) << "an unsaved default list keeps all ten";
}

// The marks record that Drop Ship and Suppliers were already given to this list. Without them,
// loading the saved ten would append both again and give twelve.
TEST_F(EmailCustomersPageTest, SavingStoresTheListWithItsMarksSoTheLaterTemplatesComeOnce) {
    {
        // The inner block ends the first page before the second is built, so what the second one
        // shows can come from nowhere but the store.
        CEmailCustomersPage page;
        page.SaveTemplates();
    }
    const auto stored = StoredValueNames();
    // That is 5 page values, the count and 2 marks, which makes 8, plus 10 templates with 21
    // fields: 218 values. A field added to the stored record changes the 21, and a new page value
    // changes the 8.
    EXPECT_EQ(stored.size(), 8u + 10 * 21) << "page values, count, two marks and 21 values a template";
    EXPECT_TRUE(stored.count("ExtraTemplates1") && stored.count("ExtraTemplates2"));
    for (const char* name : {"Name9", "SetFlagWhenSent9", "ChckEmailBeforeSentNum9", "AddToMemo29"})
        EXPECT_TRUE(stored.count(name)) << name;

    CEmailCustomersPage again;
    EXPECT_EQ(again.m_nTemplates, 10);
    EXPECT_EQ(again.m_Templates[9].Name, "Suppliers");
    EXPECT_EQ(again.m_Templates[9].SendTo, 3);
    EXPECT_TRUE(again.m_Templates[9].AddToMemo2);
}

// The two marks work independently: a list marked for Suppliers alone still gains Drop Ship, and a
// stored 0 counts the same as no mark. The user's own entries keep their places because the
// additions go to the end.
TEST_F(EmailCustomersPageTest, AStoredListGainsTheLaterTemplatesItLacksAtItsEnd) {
    struct Case {
        long mark1; // -1: not stored
        long mark2;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {-1, -1, {"Drop Ship", "Suppliers"}}, {1, -1, {"Suppliers"}}, {-1, 1, {"Drop Ship"}}, {1, 1, {}},
        {0, 0, {"Drop Ship", "Suppliers"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mark1 << "/" << c.mark2);
        StoreUserList(5);
        // The store lives through the whole test, so the marks of the case before are first
        // overwritten with -99, which counts as not stored. A case then writes just the marks it
        // names.
        for (const char* mark : {"ExtraTemplates1", "ExtraTemplates2"})
            CRegistryKey().WriteLong(RegKeyOrderProcessing, kEmailCustomersSubkey, mark, -99);
        if (c.mark1 >= 0)
            StoreNumber("ExtraTemplates1", c.mark1);
        if (c.mark2 >= 0)
            StoreNumber("ExtraTemplates2", c.mark2);
        CEmailCustomersPage page;
        std::vector<std::string> expected = {"Mine 0", "Mine 1", "Mine 2", "Mine 3", "Mine 4"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Names(page), expected);
        EXPECT_EQ(page.m_Templates[1].Subject, "Subject 1");
    }
}

// The six stored templates carry only names and subjects, so a value set here is tested against
// missing neighbours. Template 5 has a check flag without a set flag, template 4 has both, and
// template 1 has neither.
TEST_F(EmailCustomersPageTest, StoredValuesLoadByTheFlagAndDefaultRules) {
    StoreUserList(6);
    // Both marks are set so that no later template is appended and the count stays at the stored
    // six.
    StoreNumber("ExtraTemplates1", 1);
    StoreNumber("ExtraTemplates2", 1);
    StoreTemplateValue("CheckEmailBeforeSent", 5, 1); // no SetFlagWhenSent5: follows the check flag
    StoreTemplateValue("IncludeReport", 0, 2);        // only 1 is true
    StoreTemplateValue("ZipReport", 0, 1);
    StoreTemplateValue("Format", 1, -99); // -99 reads as missing
    StoreTemplateValue("Format", 2, 6);
    StoreTemplateText("Name", 3, ""); // an empty name stays empty
    StoreTemplateValue("CheckEmailBeforeSent", 4, 1);
    StoreTemplateValue("SetFlagWhenSent", 4, 0); // stored: kept as stored
    StoreTemplateValue("Sample", 2, 1);
    StoreTemplateValue("ChckEmailBeforeSentNum", 2, 3);

    CEmailCustomersPage page;
    ASSERT_EQ(page.m_nTemplates, 6);
    EXPECT_TRUE(page.m_Templates[5].CheckEmailBeforeSent);
    EXPECT_TRUE(page.m_Templates[5].SetFlagWhenSent);
    EXPECT_FALSE(page.m_Templates[0].IncludeReport);
    EXPECT_TRUE(page.m_Templates[0].ZipReport);
    // 1 is the default format, the same one the ten default templates carry.
    EXPECT_EQ(page.m_Templates[1].Format, 1);
    EXPECT_EQ(page.m_Templates[2].Format, 6);
    EXPECT_EQ(page.m_Templates[3].Name, "");
    EXPECT_TRUE(page.m_Templates[4].CheckEmailBeforeSent);
    EXPECT_FALSE(page.m_Templates[4].SetFlagWhenSent);
    EXPECT_TRUE(page.m_Templates[2].Sample);
    EXPECT_EQ(page.m_Templates[2].ChckEmailBeforeSentNum, 3);
    EXPECT_FALSE(page.m_Templates[1].CheckEmailBeforeSent || page.m_Templates[1].SetFlagWhenSent);
}

// The page values differ from the defaults of a fresh store (both switches on, 20 mails, no pause,
// 5 seconds), so a value that was not saved would come back as its default and fail. A new field
// of the record needs a line in both halves of this test.
TEST_F(EmailCustomersPageTest, EveryFieldAndPageValueSurvivesSaveAndLoad) {
    CEmailCustomersPage page;
    page.m_bConfirm = FALSE;
    page.m_bStopOnError = FALSE;
    page.m_nEmailsToWaitFor = 7;
    page.m_bPauseOnSend = TRUE;
    page.m_nSecondsToWait = 42;
    EmailTemplateRecord t;
    t.FileName = "/files/terms.pdf";
    t.Name = "Everything";
    t.IncludeReport = true;
    t.ReportName = "/files/mine.html";
    t.Format = 6;
    t.ZipReport = true;
    t.IncludeFile = true;
    t.CC = "copy@example.com";
    t.BCC = "hidden@example.com";
    t.Subject = "About [%ORD_NUM%]";
    t.MessageFile = "/files/message.html";
    t.Sample = true;
    t.ReportType = 3;
    t.SendTo = 2;
    t.Edit = 2;
    t.AddToMemo = true;
    t.AddToMemo2 = true;
    t.AddToMemoText = "Sent [%ORD_NUM%]";
    t.CheckEmailBeforeSent = true;
    // Set against CheckEmailBeforeSent on purpose: a missing SetFlagWhenSent follows the check
    // flag, so this false would come back as true if it were not stored.
    t.SetFlagWhenSent = false;
    t.ChckEmailBeforeSentNum = 2;
    // The new template goes behind the ten defaults and becomes number 10.
    ASSERT_TRUE(page.AddTemplate(t));
    page.SaveTemplates();

    CEmailCustomersPage loaded;
    // Ten defaults and the added one. If the marks had not been saved too, the load would append
    // Drop Ship and Suppliers once more and give 13.
    ASSERT_EQ(loaded.m_nTemplates, 11);
    const EmailTemplateRecord& r = loaded.m_Templates[10];
    EXPECT_EQ(r.FileName, t.FileName);
    EXPECT_EQ(r.Name, t.Name);
    EXPECT_EQ(r.IncludeReport, t.IncludeReport);
    EXPECT_EQ(r.ReportName, t.ReportName);
    EXPECT_EQ(r.Format, t.Format);
    EXPECT_EQ(r.ZipReport, t.ZipReport);
    EXPECT_EQ(r.IncludeFile, t.IncludeFile);
    EXPECT_EQ(r.CC, t.CC);
    EXPECT_EQ(r.BCC, t.BCC);
    EXPECT_EQ(r.Subject, t.Subject);
    EXPECT_EQ(r.MessageFile, t.MessageFile);
    EXPECT_EQ(r.Sample, t.Sample);
    EXPECT_EQ(r.ReportType, t.ReportType);
    EXPECT_EQ(r.SendTo, t.SendTo);
    EXPECT_EQ(r.Edit, t.Edit);
    EXPECT_EQ(r.AddToMemo, t.AddToMemo);
    EXPECT_EQ(r.AddToMemo2, t.AddToMemo2);
    EXPECT_EQ(r.AddToMemoText, t.AddToMemoText);
    EXPECT_EQ(r.CheckEmailBeforeSent, t.CheckEmailBeforeSent);
    EXPECT_EQ(r.SetFlagWhenSent, t.SetFlagWhenSent);
    EXPECT_EQ(r.ChckEmailBeforeSentNum, t.ChckEmailBeforeSentNum);
    EXPECT_FALSE(loaded.m_bConfirm);
    EXPECT_FALSE(loaded.m_bStopOnError);
    EXPECT_EQ(loaded.m_nEmailsToWaitFor, 7);
    EXPECT_TRUE(loaded.m_bPauseOnSend);
    EXPECT_EQ(loaded.m_nSecondsToWait, 42);
}

// The limit holds in three places: when a longer stored list is loaded, when the later templates
// are appended, and in AddTemplate.
TEST_F(EmailCustomersPageTest, TheListStaysWithinTwoHundredTemplates) {
    struct Case {
        long stored;
        int loaded;
        const char* last;
    };
    const Case cases[] = {
        {250, 200, "Mine 199"},  // more than the page holds: the first 200
        {200, 200, "Mine 199"},  // full: nothing appended
        {199, 200, "Drop Ship"}, // room for one
        {-3, 10, "Suppliers"},   // a negative count: nothing stored, the defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Writes as many entries as the case claims, or none for the negative count. The next line
        // then replaces NumTemplates with the raw number, so -3 really reaches the load.
        StoreUserList(std::max<long>(c.stored, 0));
        StoreNumber("NumTemplates", c.stored);
        // With both marks at 0 the load tries to append both later templates. From 199 entries
        // Drop Ship takes place 199, the last one, and Suppliers finds no room.
        StoreNumber("ExtraTemplates1", 0);
        StoreNumber("ExtraTemplates2", 0);
        CEmailCustomersPage page;
        // An assertion rather than an expectation, because the next line uses the count as an
        // index.
        ASSERT_EQ(page.m_nTemplates, c.loaded);
        EXPECT_EQ(page.m_Templates[page.m_nTemplates - 1].Name, c.last);
        if (c.loaded == CEmailCustomersPage::kMaxTemplates) {
            EXPECT_FALSE(page.AddTemplate(EmailTemplateRecord())) << "no room";
        }
    }
    // A mark is stored only for a template the list really took.
    StoreUserList(199);
    // Back to 199 entries with neither later template given, so the save below starts from a list
    // with one free place.
    StoreNumber("ExtraTemplates1", 0);
    StoreNumber("ExtraTemplates2", 0);
    // The temporary page loads 199 entries, takes Drop Ship as the 200th and saves. The mark for
    // Suppliers stays 0, so a later load can still add it once the list has room.
    CEmailCustomersPage().SaveTemplates();
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, kEmailCustomersSubkey, "ExtraTemplates1", -1),
              1);
    EXPECT_EQ(CRegistryKey().ReadLong(RegKeyOrderProcessing, kEmailCustomersSubkey, "ExtraTemplates2", -1),
              0);
}

// A sample can't be deleted, and neither can a number outside the list. Deleting closes the gap,
// so numbers held from before a deletion point at other templates afterwards.
TEST_F(EmailCustomersPageTest, DeletingMovesTheLaterTemplatesDownAndKeepsSamples) {
    StoreUserList(3);
    StoreNumber("ExtraTemplates1", 1);
    StoreNumber("ExtraTemplates2", 1);
    StoreTemplateValue("Sample", 2, 1);
    CEmailCustomersPage page;
    EXPECT_FALSE(page.CanDeleteTemplate(2));
    EXPECT_FALSE(page.DeleteTemplate(2));
    // The valid numbers are 0 to 2, so 3 is the first one behind the list.
    EXPECT_FALSE(page.DeleteTemplate(3));
    EXPECT_FALSE(page.DeleteTemplate(-1));
    // Removing number 0 moves "Mine 1" to place 0 and the sample "Mine 2" to place 1; place 2 must
    // then be cleared.
    ASSERT_TRUE(page.DeleteTemplate(0));
    EXPECT_EQ(Names(page), (std::vector<std::string>{"Mine 1", "Mine 2"}));
    EXPECT_TRUE(page.m_Templates[1].Sample) << "a moved template keeps its sample mark";
    EXPECT_FALSE(page.m_Templates[2].Sample) << "the freed place holds no copy";
    ASSERT_TRUE(page.DeleteTemplate(0));
    EXPECT_EQ(page.m_nTemplates, 1);
    EXPECT_FALSE(page.DeleteTemplate(0)) << "the sample stays";
    // The refusal rests on the sample mark alone: once that is off, even the last template may go
    // and the list may become empty.
    page.m_Templates[0].Sample = false;
    ASSERT_TRUE(page.DeleteTemplate(0));
    EXPECT_EQ(page.m_nTemplates, 0);
}

// The text comes back as it is in the file, with its line break and with the macro not yet filled
// in.
TEST_F(EmailCustomersPageTest, TheMessageTextIsReadFromTheTemplatesFile) {
    const std::string file = Path("message.txt");
    vqtest::WriteWholeFile(file, "Dear [%INV_CUST_NAME%]\r\n");
    CEmailCustomersPage page;
    page.m_Templates[0].MessageFile = file.c_str();
    EXPECT_EQ(page.GetTemplateText(0), "Dear [%INV_CUST_NAME%]\r\n");
    EXPECT_EQ(page.GetTemplateText(1), "") << "a missing message file reads as empty";
    // The fresh page holds the defaults 0 to 9, so 10 is the first number behind them.
    EXPECT_EQ(page.GetTemplateText(10), "") << "beyond the list";
    EXPECT_EQ(page.GetTemplateText(-1), "");
}

// GetPauseSeconds decides whether a pause is due, while PauseSending just carries one out. The
// caller has to ask the first before it calls the second.
TEST_F(EmailCustomersPageTest, PausesFollowTheCountAndTheLength) {
    struct Case {
        BOOL pauseOnSend;
        int waitFor;
        int seconds;
        int sent;
        int expected;
    };
    // A pause is due from the set count onwards: with 20 to wait for, 19 sent gives 0 while 20 and
    // 21 both give 5. The length counts from 1 to 998 seconds; 0 and 999 mean no pause.
    const Case cases[] = {
        {TRUE, 20, 5, 19, 0},   {TRUE, 20, 5, 20, 5},     {TRUE, 20, 5, 21, 5},
        {TRUE, 20, 999, 20, 0}, {TRUE, 20, 998, 20, 998}, {TRUE, 20, 0, 20, 0},
        {FALSE, 20, 5, 20, 0},  {FALSE, 20, 5, 500, 0},   {TRUE, 1, 1, 1, 1},
    };
    CEmailCustomersPage page;
    std::vector<long long> pauses;
    // Records the pauses in place of waiting for them. The list is declared first because the
    // callback refers to it and must not outlive it.
    afx::ScopedSleepForTesting sleep([&](std::chrono::milliseconds ms) { pauses.push_back(ms.count()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pauseOnSend << " " << c.waitFor << " " << c.seconds << " " << c.sent);
        page.m_bPauseOnSend = c.pauseOnSend;
        page.m_nEmailsToWaitFor = c.waitFor;
        page.m_nSecondsToWait = c.seconds;
        page.m_nSentCount = c.sent;
        EXPECT_EQ(page.GetPauseSeconds(), c.expected);
        pauses.clear();
        // PauseSending looks at the length only, not at the switch or the count. With the switch
        // off, 20 sent and 5 seconds, GetPauseSeconds gives 0 but this call still pauses 5 x 1000
        // = 5000 milliseconds.
        page.PauseSending();
        const bool sleeps = c.seconds >= 1 && c.seconds <= 998;
        EXPECT_EQ(pauses, sleeps ? std::vector<long long>{c.seconds * 1000LL} : std::vector<long long>{});
        EXPECT_EQ(page.m_nSentCount, c.sent) << "the caller resets the count";
    }
}

TEST_F(EmailCustomersPageTest, FlagNamesLiveInTheSiblingKeyWithDefaultsForEmptyValues) {
    // The names are kept between calls, outside any object of this test, so names loaded earlier
    // in the same process have to be dropped first.
    ForgetEmailFlagNames();
    CString n1, n2, n3, n4;
    GetEmailFlagNames(n1, n2, n3, n4);
    EXPECT_EQ(n1, "Order Shipped");
    EXPECT_EQ(n2, "Feedback");
    EXPECT_EQ(n3, "Flag 3");
    EXPECT_EQ(n4, "Flag 4");

    // No leading backslash here, unlike the template list, so the text becomes part of the key's
    // own name and gives a key beside the product key.
    const CString sibling = "Email Flag Option Names";
    EXPECT_EQ(CRegistryKey().BuildKeyPath(RegKeyOrderProcessing, sibling),
              "Software\\FennickOrders\\FNKDEmail Flag Option Names");
    CRegistryKey().WriteString(RegKeyOrderProcessing, sibling, "Email Flag 2", "Reviewed");
    CRegistryKey().WriteString(RegKeyOrderProcessing, sibling, "Email Flag 3", "");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\" + sibling, "Email Flag 4", "Not here");
    // The stored names have changed by now, but the ones loaded by the first call still stand
    // until LoadEmailFlagNames reads them again.
    GetEmailFlagNames(n1, n2, n3, n4);
    EXPECT_EQ(n2, "Feedback") << "loaded once, on first use";
    LoadEmailFlagNames();
    GetEmailFlagNames(n1, n2, n3, n4);
    EXPECT_EQ(n1, "Order Shipped");
    EXPECT_EQ(n2, "Reviewed");
    EXPECT_EQ(n3, "Flag 3") << "an empty value gives the default";
    EXPECT_EQ(n4, "Flag 4") << "a subkey of the product key is not read";

    // EmailFlagName hands out the kept name itself, so assigning to it changes what is saved. Its
    // numbers start at 0 while the stored names start at 1: number 0 is saved as "Email Flag 1".
    EmailFlagName(0) = "Posted";
    SaveEmailFlagNames();
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, sibling, "Email Flag 1", ""), "Posted");
    // Saving writes the default in place of the empty value stored above. The "-" would show up if
    // the value were missing.
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, sibling, "Email Flag 3", "-"), "Flag 3");
    // Otherwise "Posted" and "Reviewed" would still be in memory for whatever test runs next in
    // this process.
    ForgetEmailFlagNames();
}

} // namespace
