/*
 * Checks that e-mail settings survive the trip from CEmailSetup to the registry and back, and
 * which registry values they use on the way. Constructing a setup loads its public fields, Save
 * writes them, and the getters give the value a caller should use, which can differ from the
 * field. Sender name, reply address and TLS flag belong either to all sites or to one, depending
 * on two switches in the same subkey. The tests therefore write raw values first, build a setup
 * after that, and look at the raw values again once it has saved.
 */
#include "Common/Settings/EmailSetup.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class EmailSetupTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
    }

    // The fallback text tells a value that was never written from one that was written empty; both
    // would otherwise read as "".
    static CString Stored(const char* name) {
        return CRegistryKey().ReadString(RegKeyUtilities, CEmailSetup::kSubkey, name, "<missing>");
    }
    // 0xDEAD plays the same part for numbers, where 0 is a normal stored value and could not stand
    // for "not there".
    static DWORD StoredDword(const char* name) {
        return CRegistryKey().ReadDword(RegKeyUtilities, CEmailSetup::kSubkey, name, 0xDEAD);
    }
    static void Store(const char* name, const CString& text) {
        CRegistryKey().WriteString(RegKeyUtilities, CEmailSetup::kSubkey, name, text);
    }
    // A call such as Store("SSL", 0) lands here although 0 could also be a null pointer for
    // CString: a plain integer conversion ranks above one through a constructor.
    static void Store(const char* name, DWORD value) {
        CRegistryKey().WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, name, value);
    }

    // The log file tests rely on this day, which appears as 20261212 in the names they expect.
    vqtest::FakeClock clock{2026, 12, 12, 10, 0, 0};
};

TEST_F(EmailSetupTest, AFreshStoreGivesTheDefaults) {
    CEmailSetup setup(RegKeyUtilities, "", false);
    EXPECT_EQ(setup.GetConnectionType(), CEmailSetup::kMapi);
    EXPECT_EQ(setup.GetSMTPServer(), "");
    EXPECT_EQ(setup.GetSMTPPort(), 25);
    EXPECT_EQ(setup.GetSenderName(), "");
    EXPECT_EQ(setup.GetReplyAddress(), "");
    EXPECT_EQ(setup.GetUserName(), "");
    EXPECT_EQ(setup.GetPassword(), "");
    EXPECT_EQ(setup.GetAuthenticationType(), -1);
    EXPECT_FALSE(setup.GetSSL());
    EXPECT_TRUE(setup.GetLogInfo());
    EXPECT_TRUE(setup.m_bLogPerDay);
    EXPECT_EQ(setup.m_nSameSettings, 0);
    EXPECT_FALSE(setup.m_bUseDifferentSender);
    EXPECT_EQ(setup.m_strSite, "Site1");
    // Compares the field and not GetLogFileName, because one log per day is on by default and the
    // getter would put the date into the name.
    EXPECT_EQ(setup.m_strLogFile.str(), ProgramFolder() + "/EmailLog.txt");
    EXPECT_EQ(setup.GetSMTPTimeout(), 60u);
    EXPECT_EQ(setup.GetSendmailProgram(), "/usr/sbin/sendmail");
}

TEST_F(EmailSetupTest, EmptyTextsReadAsTheirDefaultsAndTheStorefrontNamesTheSite) {
    Store("LogFile", CString());
    Store("SendmailProgram", CString());
    // The setup below is given an empty site name, so the site comes from this value; without it
    // the name would be "Site1", as in the test of the defaults.
    CRegistryKey().WriteString(RegKeyStorefront, "", "Site", "Shop7");
    CEmailSetup setup(RegKeyUtilities, "", false);
    EXPECT_EQ(setup.m_strSite, "Shop7");
    EXPECT_EQ(setup.m_strLogFile.str(), ProgramFolder() + "/EmailLog.txt");
    EXPECT_EQ(setup.GetSendmailProgram(), "/usr/sbin/sendmail");
}

TEST_F(EmailSetupTest, PerSiteValuesFollowEitherSwitch) {
    struct Row {
        DWORD sameSettings;
        DWORD useDifferentSender;
        const char* name;
    };
    // One switch is enough to add the site to the value name, and both together add it just once.
    // With both at 0 the plain name is used, even though a site was passed in.
    const Row rows[] = {
        {0, 0, "SMTPName"},
        {1, 0, "SMTPNameSite2"},
        {0, 1, "SMTPNameSite2"},
        {1, 1, "SMTPNameSite2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Store("SameSettings", row.sameSettings);
        Store("UseDifferentSender", row.useDifferentSender);
        CEmailSetup setup(RegKeyUtilities, "Site2", false);
        EXPECT_EQ(setup.GetSiteValueName("SMTPName"), row.name);
    }
}

TEST_F(EmailSetupTest, PerSiteSavingLeavesTheSharedValuesAndOtherSitesAlone) {
    Store("SMTPName", "Shared Shop");
    Store("SMTPReply", "shared@example.com");
    Store("SSL", 0);
    Store("SMTPNameSite1", "First Shop");
    Store("UseDifferentSender", 1);

    CEmailSetup site2(RegKeyUtilities, "Site2", true);
    // "Shared Shop" is in the store at this point, yet a site without a value of its own reads as
    // empty and does not fall back to the shared one.
    EXPECT_EQ(site2.GetSenderName(), ""); // never set for this site
    site2.m_strSenderName = "Second Shop";
    site2.m_strReplyAddress = "second@example.com";
    site2.m_bSSL = TRUE;
    EXPECT_TRUE(site2.Save());

    EXPECT_EQ(Stored("SMTPNameSite2"), "Second Shop");
    EXPECT_EQ(Stored("SMTPReplySite2"), "second@example.com");
    EXPECT_EQ(StoredDword("SSLSite2"), 1u);
    EXPECT_EQ(Stored("SMTPName"), "Shared Shop");
    EXPECT_EQ(Stored("SMTPReply"), "shared@example.com");
    EXPECT_EQ(StoredDword("SSL"), 0u);

    CEmailSetup site1(RegKeyUtilities, "Site1", false);
    EXPECT_EQ(site1.GetSenderName(), "First Shop");
    EXPECT_EQ(site1.GetReplyAddress(), "");
    EXPECT_FALSE(site1.GetSSL());

    // With both switches off the same site name leads back to the unsuffixed values, while
    // "SMTPNameSite2" is still in the store.
    Store("UseDifferentSender", 0);
    CEmailSetup shared(RegKeyUtilities, "Site2", false);
    EXPECT_EQ(shared.GetSenderName(), "Shared Shop");
}

TEST_F(EmailSetupTest, TheSiteSenderAloneIsWrittenWhenTheDialogLeavesASite) {
    // Makes the value names carry the site. Without it A and B would share one set of values and
    // the checks below could not tell them apart.
    Store("SameSettings", 1);
    CEmailSetup setup(RegKeyUtilities, "A", false);
    setup.m_strSenderName = "Shop A";
    setup.m_strReplyAddress = "a@example.com";
    setup.m_bSSL = TRUE;
    setup.m_strHost = "not saved";
    EXPECT_TRUE(setup.SaveSiteSender());
    // The order matters: the names are built from m_strSite, so A has to be saved before the field
    // changes. LoadSiteSender then replaces the sender fields with B's, which are not in the store
    // and so read as empty and off.
    setup.m_strSite = "B";
    setup.LoadSiteSender();
    EXPECT_EQ(setup.GetSenderName(), "");
    EXPECT_FALSE(setup.GetSSL()) << "B's own TLS flag, not A's";
    EXPECT_EQ(Stored("SMTPNameA"), "Shop A");
    EXPECT_EQ(Stored("SMTPReplyA"), "a@example.com");
    EXPECT_EQ(StoredDword("SSLA"), 1u);
    EXPECT_EQ(StoredDword("SSLB"), 0xDEADu) << "arriving reads, it does not write";
    EXPECT_EQ(Stored("SMTPHost"), "<missing>");
}

TEST_F(EmailSetupTest, AWriteTheStoreRefusesIsReportedAndTheSaveFails) {
    // A plain file stands where the configuration folder is going to be looked for, so no folder
    // or value can be created below it.
    vqtest::WriteWholeFile(Path("not-a-folder"), "x");
    CEmailSetup setup(RegKeyUtilities, "", false);
    setup.m_strHost = "mail.example.com";
    vqtest::ScriptedMessageBoxes boxes;
    {
        vqtest::ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", Path("not-a-folder"));
        EXPECT_FALSE(setup.Save());
        EXPECT_FALSE(setup.SaveSiteSender());
    }
    // Two failed calls give two boxes, so each call stops at the first value that is refused and
    // does not report the rest one by one. The names in the texts show where each call starts
    // writing: Save at "EMailType", SaveSiteSender at "SMTPName".
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "MailSetup Error, the e-mail settings could not be saved (value \"EMailType\")");
    EXPECT_EQ(boxes.Shown()[1].text,
              "MailSetup Error, the e-mail settings could not be saved (value \"SMTPName\")");
    EXPECT_TRUE(setup.Save()) << "the store is back";
    EXPECT_EQ(Stored("SMTPHost"), "mail.example.com");
}

TEST_F(EmailSetupTest, SavedValuesComeBackAndThePasswordIsStoredScrambled) {
    CEmailSetup setup(RegKeyUtilities, "", false);
    setup.m_nEmailType = CEmailSetup::kSmtp;
    setup.m_strHost = "mail.example.com";
    setup.m_nPort = 2525;
    setup.m_strSenderName = "Shop";
    setup.m_strReplyAddress = "shop@example.com";
    setup.m_bNeedUserName = TRUE;
    setup.m_strUserName = "shop";
    // The two escaped bytes are one UTF-8 letter, so the round trip also covers characters outside
    // ASCII.
    setup.m_strPassword = "s3cret P\xc3\xa4ss";
    setup.m_nAuthenticationType = 5;
    // Off, so that GetLogFileName gives back the very path that was saved, without a date in it.
    setup.m_bLogPerDay = FALSE;
    // Nothing in this test creates logs/mail; the folder is expected to exist after Save.
    setup.m_strLogFile = CString(Path("logs/mail/EmailLog.txt").c_str());
    setup.m_nSmtpTimeout = 1;
    setup.m_strSendmailProgram = "/opt/mail/sendmail";
    EXPECT_TRUE(setup.Save());

    CString scrambled;
    ScrambleTextReversed("s3cret P\xc3\xa4ss", scrambled);
    EXPECT_EQ(Stored("Password"), scrambled);
    EXPECT_EQ(Stored("Password").Find("s3cret"), -1);
    EXPECT_TRUE(std::filesystem::is_directory(Path("logs/mail")));

    CEmailSetup loaded(RegKeyUtilities, "", false);
    EXPECT_EQ(loaded.GetConnectionType(), CEmailSetup::kSmtp);
    EXPECT_EQ(loaded.GetSMTPServer(), "mail.example.com");
    EXPECT_EQ(loaded.GetSMTPPort(), 2525);
    EXPECT_EQ(loaded.GetUserName(), "shop");
    EXPECT_EQ(loaded.GetPassword(), "s3cret P\xc3\xa4ss");
    // The field was saved as 5, but the getter answers 4: the two do not use the same numbering.
    EXPECT_EQ(loaded.GetAuthenticationType(), 4); // NTLM
    EXPECT_EQ(loaded.GetLogFileName().str(), Path("logs/mail/EmailLog.txt"));
    EXPECT_EQ(loaded.GetSMTPTimeout(), 1u);
    EXPECT_EQ(loaded.GetSendmailProgram(), "/opt/mail/sendmail");

    // Without "NeedUName" the credentials stay stored but are not handed out.
    Store("NeedUName", 0);
    CEmailSetup withoutLogin(RegKeyUtilities, "", false);
    EXPECT_EQ(withoutLogin.GetUserName(), "");
    EXPECT_EQ(withoutLogin.GetPassword(), "");
    EXPECT_EQ(Stored("UserName"), "shop");
}

// Every port saves as its number and reads back as it; a port that older saves kept widened from
// 16 signed bits (40000 as 4294941760) reads as the port it was, and is saved plain again.
TEST_F(EmailSetupTest, APortSavesAsItsNumberAndASignWidenedOneReadsAsThePort) {
    // The stored number is cut back to its low 16 bits. 40000 is 0x9C40, whose top bit is set; as
    // a signed 16-bit number it is -25536, and widened to 32 bits it becomes 0xFFFF9C40. The low
    // half is still 0x9C40, which is 40000. 32767 and 32768 are the last port without that bit and
    // the first with it.
    struct Case {
        DWORD stored; // as found in the store
        int port;     // as read
        DWORD saved;  // as the next save writes it
    } cases[] = {
        {25, 25, 25},
        {32767, 32767, 32767},
        {32768, 32768, 32768},
        {40000, 40000, 40000},
        {65535, 65535, 65535},
        {0xFFFF8000u, 32768, 32768},
        {0xFFFF9C40u, 40000, 40000},
        {0xFFFFFFFFu, 65535, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("SMTPPort", c.stored);
        CEmailSetup setup(RegKeyUtilities, "", false);
        EXPECT_EQ(setup.GetSMTPPort(), c.port);
        ASSERT_TRUE(setup.Save());
        EXPECT_EQ(StoredDword("SMTPPort"), c.saved);
        // A new setup reads what Save has just written, so the port has to stay the same once the
        // stored form has become plain.
        EXPECT_EQ(CEmailSetup(RegKeyUtilities, "", false).GetSMTPPort(), c.port);
    }
}

TEST_F(EmailSetupTest, ALogFilePerDayGetsTheDateBeforeTheLastDot) {
    struct Row {
        const char* path;
        const char* today;
    };
    // The date goes in front of the last dot, or at the end when the path has no dot at all.
    const Row rows[] = {
        {"/logs/EmailLog.txt", "/logs/EmailLog20261212.txt"},
        {"/logs/Mail", "/logs/Mail20261212"},
        {"/logs.old/Mail", "/logs20261212.old/Mail"}, // the last dot of the whole path
        {"/logs/a.b.log", "/logs/a.b20261212.log"},
    };
    CEmailSetup setup(RegKeyUtilities, "", false);
    for (const Row& row : rows) {
        setup.m_strLogFile = row.path;
        setup.m_bLogPerDay = TRUE;
        EXPECT_EQ(setup.GetLogFileName(), row.today);
        setup.m_bLogPerDay = FALSE;
        EXPECT_EQ(setup.GetLogFileName(), row.path);
    }
    setup.m_strLogFile = "/logs/EmailLog.txt";
    setup.m_bLogPerDay = TRUE;
    // The same setup, with its fields unchanged, gives a new name: the date is taken at each call,
    // so a program that runs past midnight moves on to the next day's file.
    clock.Set(2027, 1, 2, 0, 0, 1);
    EXPECT_EQ(setup.GetLogFileName(), "/logs/EmailLog20270102.txt");
}

} // namespace
