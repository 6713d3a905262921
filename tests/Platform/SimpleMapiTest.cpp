/*
 * Sends mail through Simple MAPI calls backed by a sendmail program, here a script that records
 * its arguments and input. The usual path is to load the program, log on, resolve names into
 * recipient entries, send, free the entries and log off. The message text comes from a composer
 * registered outside the session, so the fixture registers its own before each test and withdraws
 * it afterwards. Refused sends are told apart by their result code and by the number of recorded
 * runs, which does not grow when sendmail was not started.
 */
#include "Platform/Mail/SimpleMapi.h"

#include "support/Sandbox.h"
#include "support/StandInProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Writes what it is given, so the test sees exactly what the mail system was handed.
class RecordingComposer : public IMapiMessageComposer {
public:
    // Builds a subject line, a blank line and the note with CRLF ends, so that the change to LF on
    // the way to sendmail can be seen. On failure the text is left untouched.
    bool ComposeMessage(const MapiMessage& message, std::string& text) override {
        ++calls;
        if (fail)
            return false;
        text = std::string("Subject: ") + message.lpszSubject + "\r\n\r\n" + message.lpszNoteText + "\r\n";
        // The class of a recipient shows neither in this text nor in sendmail's arguments, so it
        // is noted here. The list grows over calls and is not cleared.
        for (ULONG i = 0; i < message.nRecipCount; ++i)
            classes.push_back(message.lpRecips[i].ulRecipClass);
        return true;
    }
    int calls = 0;
    bool fail = false;
    std::vector<ULONG> classes;
};

class SimpleMapiTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Registers the address of a fixture member, so TearDown has to withdraw it before the
        // fixture is destroyed.
        SetMapiMessageComposer(&composer);
        WriteSendmail(0);
    }
    void TearDown() override {
        SetMapiMessageComposer(nullptr);
        // Libraries left loaded would carry over into the next test of the same process, where a
        // logon before any load is expected to fail.
        for (HMAPILIB library : libraries)
            MapiFreeLibrary(library);
        SandboxTest::TearDown();
    }

    // The script appends its input to one file, so several runs add up there. Writing the script
    // again changes its exit code but keeps the runs recorded so far.
    void WriteSendmail(int exitCode) {
        vqtest::WriteStandInProgram(Path("bin"), "sendmail", exitCode, "cat >> '" + Path("stdin") + "'");
    }
    CString Sendmail() const { return CString(Path("bin/sendmail").c_str()); }
    // Only handles that were really obtained are noted for TearDown; a refused load returns null
    // to the test.
    HMAPILIB Load(const CString& program) {
        HMAPILIB library = MapiLoadLibrary(program);
        if (library)
            libraries.push_back(library);
        return library;
    }
    // The MAPI parameters are plain char pointers, which a string literal does not convert to,
    // hence the local array. EXPECT is used because ASSERT needs a function returning void.
    LHANDLE Logon() {
        LHANDLE session = 0;
        char empty[] = "";
        EXPECT_EQ(MAPILogon(0, empty, empty, MAPI_LOGON_UI, 0, &session), SUCCESS_SUCCESS);
        return session;
    }
    // Works on a writable copy of the name that is gone on return, so the entry must not point
    // into it. A refused name leaves the entry null.
    static MapiRecipDesc* Resolve(LHANDLE session, const char* name, ULONG* result = nullptr) {
        MapiRecipDesc* entry = nullptr;
        std::string text = name;
        ULONG code = MAPIResolveName(session, 0, text.data(), 0, 0, &entry);
        if (result)
            *result = code;
        return entry;
    }
    std::vector<std::vector<std::string>> Runs() const {
        return vqtest::StandInRuns(Path("bin"), "sendmail");
    }

    RecordingComposer composer;
    std::vector<HMAPILIB> libraries;
};

TEST_F(SimpleMapiTest, TheLoadStepNeedsAnExecutableSendmailProgram) {
    vqtest::WriteWholeFile(Path("bin/not-executable"), "#!/bin/sh\n");
    // None of the four can be started: a missing file, one without the execute bit, a folder and
    // an empty path. The folder matters because folders usually carry an execute bit too, so
    // testing that bit alone would accept it.
    EXPECT_EQ(Load(CString(Path("bin/missing").c_str())), nullptr);
    EXPECT_EQ(Load(CString(Path("bin/not-executable").c_str())), nullptr);
    EXPECT_EQ(Load(CString(Path("bin").c_str())), nullptr);
    EXPECT_EQ(Load(CString()), nullptr);

    HMAPILIB library = Load(Sendmail());
    ASSERT_NE(library, nullptr);
    for (const char* name : {"MAPILogon", "MAPILogoff", "MAPISendMail", "MAPIFreeBuffer", "MAPIResolveName"})
        EXPECT_NE(MapiGetProcAddress(library, name), nullptr) << name;
    EXPECT_EQ(MapiGetProcAddress(library, "MAPISendDocuments"), nullptr);
}

TEST_F(SimpleMapiTest, NamesResolveToTheirAddressesAndUndeliverableOnesAreRefused) {
    Load(Sendmail());
    LHANDLE session = Logon();
    struct Row {
        const char* item;
        ULONG result;
        // Null marks an item that must be refused and yield no entry.
        const char* name;
        const char* address;
    };
    // Without a display name the address serves as the name, and quotes around a display name are
    // dropped. The item with a line break must be refused, since its second line could become a
    // header of its own in the message.
    const Row rows[] = {
        {"anna@example.com", SUCCESS_SUCCESS, "anna@example.com", "SMTP:anna@example.com"},
        {"Anna Berg <anna@example.com>", SUCCESS_SUCCESS, "Anna Berg", "SMTP:anna@example.com"},
        {"\"Berg, Anna\" <anna@example.com>", SUCCESS_SUCCESS, "Berg, Anna", "SMTP:anna@example.com"},
        {"<anna@example.com>", SUCCESS_SUCCESS, "anna@example.com", "SMTP:anna@example.com"},
        {"root", SUCCESS_SUCCESS, "root", "SMTP:root"}, // a local user of the mail system
        {"", MAPI_E_UNKNOWN_RECIPIENT, nullptr, nullptr},
        {"anna@example.com\r\nBcc: eve@example.com", MAPI_E_UNKNOWN_RECIPIENT, nullptr, nullptr},
        {"Anna <anna@example.com", MAPI_E_UNKNOWN_RECIPIENT, nullptr, nullptr},
        {"anna berg@example.com", MAPI_E_UNKNOWN_RECIPIENT, nullptr, nullptr},
        {"Anna <>", MAPI_E_UNKNOWN_RECIPIENT, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // Starts with a value that no row expects, so a result that was never written is noticed.
        ULONG result = 99;
        MapiRecipDesc* entry = Resolve(session, row.item, &result);
        EXPECT_EQ(result, row.result);
        if (!row.name) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->lpszName, row.name);
        EXPECT_STREQ(entry->lpszAddress, row.address);
        EXPECT_EQ(MAPIFreeBuffer(entry), SUCCESS_SUCCESS);
    }
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(Resolve(session, "anna@example.com"), nullptr) << "a closed session resolves nothing";
}

TEST_F(SimpleMapiTest, AMessageIsPipedToSendmailWithEachRecipientAsItsOwnArgument) {
    Load(Sendmail());
    LHANDLE session = Logon();
    // None of these may reach a shell or be taken for an option.
    const char* items[] = {"Anna <anna@example.com>", "-oQ/tmp/x@example.com",
                           "$(touch${IFS}pwned)@example.com", "`touch${IFS}pwned2`@example.com"};
    std::vector<MapiRecipDesc*> entries;
    std::vector<MapiRecipDesc> recipients;
    ULONG classes[] = {MAPI_TO, MAPI_CC, MAPI_BCC, MAPI_BCC};
    for (size_t i = 0; i < std::size(items); ++i) {
        MapiRecipDesc* entry = Resolve(session, items[i]);
        ASSERT_NE(entry, nullptr) << items[i];
        // Set before the entry is copied below, because the copy takes the class by value.
        entry->ulRecipClass = classes[i];
        entries.push_back(entry);
        recipients.push_back(*entry); // the copy points into the entry, freed after the send
    }
    std::string subject = "Order 17";
    std::string note = "Line one\r\nLine two";
    MapiMessage message{};
    message.lpszSubject = subject.data();
    message.lpszNoteText = note.data();
    message.nRecipCount = static_cast<ULONG>(recipients.size());
    // Taken after the last push_back, as a growing vector moves its elements and would leave this
    // pointer dangling.
    message.lpRecips = recipients.data();

    EXPECT_EQ(MAPISendMail(session, 0, &message, 0, 0), SUCCESS_SUCCESS);

    EXPECT_EQ(Runs(), (std::vector<std::vector<std::string>>{
                          {"-i", "--", "anna@example.com", "-oQ/tmp/x@example.com",
                           "$(touch${IFS}pwned)@example.com", "`touch${IFS}pwned2`@example.com"}}));
    // The local mail system takes LF line ends.
    EXPECT_EQ(vqtest::ReadWholeFile(Path("stdin")), "Subject: Order 17\n\nLine one\nLine two\n");
    EXPECT_EQ(composer.classes, (std::vector<ULONG>{MAPI_TO, MAPI_CC, MAPI_BCC, MAPI_BCC}));
    // A shell would have made them in the working folder.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
    for (MapiRecipDesc* entry : entries)
        MAPIFreeBuffer(entry);
    MAPILogoff(session, 0, 0, 0);
}

TEST_F(SimpleMapiTest, SendsThatCannotBeDeliveredFail) {
    Load(Sendmail());
    LHANDLE session = Logon();
    MapiRecipDesc* entry = Resolve(session, "anna@example.com");
    ASSERT_NE(entry, nullptr);
    std::string text = "x";
    MapiMessage message{};
    message.lpszSubject = text.data();
    message.lpszNoteText = text.data();
    message.nRecipCount = 1;
    message.lpRecips = entry;

    // The mail system refuses.
    WriteSendmail(75);
    // Sendmail did run and ended with 75, so this failure adds a run, unlike the ones that follow.
    EXPECT_EQ(MAPISendMail(session, 0, &message, 0, 0), MAPI_E_FAILURE);
    EXPECT_EQ(Runs().size(), 1u);
    WriteSendmail(0);

    // No composer, or one that cannot make the message: nothing is started.
    composer.fail = true;
    EXPECT_EQ(MAPISendMail(session, 0, &message, 0, 0), MAPI_E_FAILURE);
    SetMapiMessageComposer(nullptr);
    EXPECT_EQ(MAPISendMail(session, 0, &message, 0, 0), MAPI_E_FAILURE);
    SetMapiMessageComposer(&composer);
    composer.fail = false;

    // A missing attachment, no recipients, a session that is not one.
    std::string missing = Path("missing.pdf");
    MapiFileDesc file{};
    file.lpszPathName = missing.data();
    message.nFileCount = 1;
    message.lpFiles = &file;
    EXPECT_EQ(MAPISendMail(session, 0, &message, 0, 0), MAPI_E_ATTACHMENT_NOT_FOUND);
    // A count of 0 is enough to drop the attachment, although lpFiles still points to it. Each
    // change is undone before the next, so that one cause at a time is tested.
    message.nFileCount = 0;
    message.nRecipCount = 0;
    EXPECT_EQ(MAPISendMail(session, 0, &message, 0, 0), MAPI_E_INVALID_RECIPS);
    message.nRecipCount = 1;
    EXPECT_EQ(MAPISendMail(session + 1, 0, &message, 0, 0), MAPI_E_INVALID_SESSION);
    // Still the one run from the refusal above: the failures since then came before sendmail was
    // started.
    EXPECT_EQ(Runs().size(), 1u);

    // The same message now goes out, which shows that the refusals came from the altered values
    // and left the session usable.
    EXPECT_EQ(MAPISendMail(session, 0, &message, 0, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(Runs().size(), 2u);
    MAPIFreeBuffer(entry);
    MAPILogoff(session, 0, 0, 0);
}

TEST_F(SimpleMapiTest, AnEmptyProfileUsesTheProgramLoadedLast) {
    LHANDLE session = 0;
    char empty[] = "";
    EXPECT_EQ(MAPILogon(0, empty, empty, 0, 0, &session), MAPI_E_LOGIN_FAILURE) << "nothing loaded";

    vqtest::WriteStandInProgram(Path("other"), "sendmail", 0);
    // Loaded first and kept loaded, so the later logon has two programs to choose from and must
    // take the other one.
    HMAPILIB first = Load(CString(Path("other/sendmail").c_str()));
    Load(Sendmail());
    session = Logon();
    MapiRecipDesc* entry = Resolve(session, "anna@example.com");
    std::string text = "x";
    MapiMessage message{};
    message.lpszSubject = text.data();
    message.lpszNoteText = text.data();
    message.nRecipCount = 1;
    message.lpRecips = entry;
    EXPECT_EQ(MAPISendMail(session, 0, &message, 0, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_TRUE(vqtest::StandInRuns(Path("other"), "sendmail").empty());
    MAPIFreeBuffer(entry);
    MAPILogoff(session, 0, 0, 0);
    // The first logoff ended the session, so its handle is no longer accepted.
    EXPECT_EQ(MAPILogoff(session, 0, 0, 0), MAPI_E_INVALID_SESSION);
    (void)first;
}

} // namespace
