/*
 * Checks a whole mail message: recipient lists, the header text, the change between plain and MIME
 * form, and the bytes that go over the wire. Tests fill a message, ask for its header and compare
 * it with fixed text, which works because the clock, the time zone and the Message-ID can be set.
 * A helper walks the tree of parts in sending order to build the wire form, which is compared byte
 * for byte and also read back by Python. Header text is checked as a whole, so one unsafe field
 * leaves the message without a header.
 */
#include "email/lib/SmtpMessage.h"

#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <unistd.h>

namespace {

// TZ for one test; tzset makes local time follow it.
class ScopedTimeZone {
public:
    // tzset has to follow the change of TZ, because the C library keeps the zone it read last.
    explicit ScopedTimeZone(const std::string& tz) : m_env(std::make_unique<vqtest::ScopedEnv>()) {
        m_env->Set("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone() {
        // The old TZ must be back before tzset runs. A plain member would be destroyed after this
        // body, and the test's zone would stay in force for later tests.
        m_env.reset();
        tzset();
    }

private:
    // Held by pointer so that the destructor can end it early.
    std::unique_ptr<vqtest::ScopedEnv> m_env;
};

struct RecipientListCase {
    const char* text;
    std::vector<std::pair<std::string, std::string>> expected; // display name, address
};

TEST(SmtpMessage, RecipientLists) {
    const RecipientListCase cases[] = {
        {"a@example.com, b@example.com; c@example.com",
         {{"", "a@example.com"}, {"", "b@example.com"}, {"", "c@example.com"}}},
        // A separator inside double quotes stays in its item.
        {"\"Smith, John\" <js@example.com>, \"Doe; Jane\" <jd@example.com>",
         {{"\"Smith, John\"", "js@example.com"}, {"\"Doe; Jane\"", "jd@example.com"}}},
        {"a@example.com,, ;  ;b@example.com,", {{"", "a@example.com"}, {"", "b@example.com"}}},
        {"js@example.com (John Smith);Jo <jo@example.com>",
         {{"John Smith", "js@example.com"}, {"Jo", "jo@example.com"}}},
        {"", {}},
        {" , ; ", {}},
        {"\"open quote, a@example.com", {{"", "\"open quote, a@example.com"}}},
    };
    for (const auto& c : cases) {
        CArray<CSmtpAddress> addresses;
        // An entry is put in beforehand to show that parsing replaces what the list held instead
        // of adding to it.
        addresses.Add(CSmtpAddress("left", "over@example.com"));
        // Empty items between separators are not counted. A quote that is not closed hides the
        // separators after it, so the rest of that text becomes a single item.
        EXPECT_EQ(CSmtpMessage::ParseRecipientList(c.text, addresses), static_cast<int>(c.expected.size()))
            << c.text;
        std::vector<std::pair<std::string, std::string>> got;
        for (const CSmtpAddress& a : addresses)
            got.emplace_back(a.m_sDisplayName.str(), a.m_sAddress.str());
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(SmtpMessage, RecipientsByType) {
    CSmtpMessage message;
    // The result tells whether the text held a recipient, so a list of separators alone gives
    // false.
    EXPECT_TRUE(message.AddMultipleRecipients("a@x.example, b@x.example", CSmtpMessage::TO));
    EXPECT_TRUE(message.AddMultipleRecipients("c@x.example", CSmtpMessage::BCC));
    EXPECT_FALSE(message.AddMultipleRecipients(" ; ", CSmtpMessage::CC));
    // AddRecipient returns the index within its own type's list, so the first CC entry is 0
    // although TO already has two. An unknown type gives -1.
    EXPECT_EQ(message.AddRecipient(CSmtpAddress("d@x.example"), CSmtpMessage::CC), 0);
    EXPECT_EQ(message.AddRecipient(CSmtpAddress("e@x.example"), 3), -1);
    // Found, though a list of no known type takes nothing.
    EXPECT_TRUE(message.AddMultipleRecipients("e@x.example", -1));
    EXPECT_EQ(message.GetRecipientCount(CSmtpMessage::TO), 2);
    EXPECT_EQ(message.GetRecipientCount(CSmtpMessage::CC), 1);
    EXPECT_EQ(message.GetRecipientCount(CSmtpMessage::BCC), 1);
    EXPECT_EQ(message.GetRecipientCount(3), 0);
    EXPECT_EQ(message.GetRecipient(1, CSmtpMessage::TO)->m_sAddress, "b@x.example");
    // An index past the end and an unknown type both give null, so a caller can loop until null.
    EXPECT_EQ(message.GetRecipient(2, CSmtpMessage::TO), nullptr);
    EXPECT_EQ(message.GetRecipient(0, 3), nullptr);
}

// The message as the mailer fills it.
void FillAsTheMailer(CSmtpMessage& message, const CString& subject) {
    const CSmtpAddress sender("Shop", "shop@example.com");
    message.m_From = sender;
    message.m_ReplyTo = sender;
    message.AddMultipleRecipients("\"Smith, John\" <js@example.com>, b@example.com", CSmtpMessage::TO);
    message.AddMultipleRecipients("Caf\xC3\xA9 <c@example.com>", CSmtpMessage::CC);
    message.AddMultipleRecipients("hidden@example.com", CSmtpMessage::BCC);
    message.m_sSubject = subject;
}

TEST(SmtpMessage, HeaderOfAPlainMessage) {
    // POSIX zone strings count hours west of Greenwich, so CET-1 lies one hour east and gives
    // +0100.
    ScopedTimeZone zone("CET-1");
    vqtest::FakeClock clock(2024, 3, 5, 14, 7, 9);
    CSmtpMessage message;
    FillAsTheMailer(message, "Order 1001");
    message.AddTextBody("Hello\n.\nBye");
    // Set by hand to make the header predictable. Left empty, it would be filled with a new
    // random-looking value.
    message.m_sMessageId = "<1001@example.com>";
    // The order of the lines is part of what is checked. Recipients are joined by a comma without
    // a blank, and the BCC address is absent.
    EXPECT_EQ(message.GetHeader(), "From: Shop <shop@example.com>\r\n"
                                   "To: \"Smith, John\" <js@example.com>,b@example.com\r\n"
                                   "Cc: =?UTF-8?q?Caf=C3=A9?= <c@example.com>\r\n"
                                   "Subject: Order 1001\r\n"
                                   "X-Mailer: CKXMSMTPConnection v2.66\r\n"
                                   "MIME-Version: 1.0\r\n"
                                   "Content-Type: text/plain;\r\n\tcharset=UTF-8\r\n"
                                   "Reply-To: Shop <shop@example.com>\r\n"
                                   "Date: Tue, 05 Mar 2024 14:07:09 +0100\r\n"
                                   "Message-ID: <1001@example.com>\r\n");
    // The text keeps its lone period here; doubling it is left to the moment the body is produced
    // for sending.
    EXPECT_EQ(message.GetText(), "Hello\r\n.\r\nBye");
    EXPECT_EQ(message.m_RootPart.GetChildCount(), 0);

    // Without Cc, X-Mailer and Reply-To; with priority and extra lines; the To line stays.
    CSmtpMessage bare;
    bare.m_From = CSmtpAddress("a@example.com");
    // An empty value drops the X-Mailer line as a whole, whereas empty To and Subject values still
    // write their lines.
    bare.m_sXMailer.Empty();
    bare.m_nPriority = CSmtpMessage::HIGH_PRIORITY;
    bare.m_CustomHeaders.Add("X-Order: 1001");
    bare.m_CustomHeaders.Add("X-Site: Main");
    bare.m_sMessageId = "<1002@example.com>";
    EXPECT_EQ(bare.GetHeader(), "From: a@example.com\r\nTo: \r\nSubject: \r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: text/plain;\r\n\tcharset=UTF-8\r\n"
                                "Date: Tue, 05 Mar 2024 14:07:09 +0100\r\n"
                                "Message-ID: <1002@example.com>\r\n"
                                "X-Priority: 1\r\nX-Order: 1001\r\nX-Site: Main\r\n");
}

// RFC 5322 wants one Message-ID per message, RFC 2045 MIME-Version beside any Content-Type.
TEST(SmtpMessage, EveryHeaderCarriesMimeVersionDateAndItsOwnMessageId) {
    // One byte less than the array is offered, so the last zero stays as the terminator even if
    // the name fills the rest.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    struct Row {
        const char* sender;
        bool mime;
        std::string domain; // the Message-ID's right side
    };
    // The right side of the Message-ID comes from the sender's domain. An address without a usable
    // one, such as a bracketed IP address, falls back to the host name.
    const Row rows[] = {
        {"shop@example.com", false, "example.com"},
        {"Shop <orders@mail.example.co.uk>", true, "mail.example.co.uk"},
        // No sender (the local mail system's road) or one without a domain that fits: this computer.
        {"", false, host},
        {"shop@[127.0.0.1]", true, host},
        {"shop@", false, host},
    };
    // Lives across the rows, so an ID has to be unique among different senders as well as between
    // two messages of one sender.
    std::set<std::string> ids;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sender);
        // Two equal messages are built for each sender, so an ID made from the content alone would
        // show up as a duplicate.
        for (int copy = 0; copy < 2; ++copy) {
            CSmtpMessage message;
            message.m_From = CSmtpAddress(CString(row.sender));
            message.SetMime(row.mime);
            message.AddTextBody("text");
            const std::string header = message.GetHeader().str();
            EXPECT_NE(header.find("\r\nMIME-Version: 1.0\r\nContent-Type: "), std::string::npos) << header;
            EXPECT_NE(header.find("\r\nDate: "), std::string::npos) << header;
            // Read after GetHeader, because that call is what fills an empty Message-ID and stores
            // it in the message.
            const std::string id = message.m_sMessageId.str();
            EXPECT_NE(header.find("\r\nMessage-ID: " + id + "\r\n"), std::string::npos) << header;
            // Makes the cuts below valid: "<", 32 digits and "@" take 34 characters, and a domain
            // must follow.
            ASSERT_GT(id.size(), 34u);
            // Leaves out positions 1 to 32, the changing digits, and compares what remains, for
            // example "<@example.com>".
            EXPECT_EQ(id.substr(0, 1) + id.substr(33), "<@" + row.domain + ">") << id;
            EXPECT_EQ(id.substr(1, 32).find_first_not_of("0123456789abcdef"), std::string::npos) << id;
            EXPECT_TRUE(ids.insert(id).second) << "a Message-ID twice: " << id;
            EXPECT_EQ(message.GetHeader().str(), header) << "the same message keeps its Message-ID";
        }
    }
}

TEST(SmtpMessage, DateLineInEachZone) {
    // The same local time is expected in each row and only the offset differs. The signs are the
    // reverse of those in the zone strings, the second row is in summer time in June, and the
    // half-hour zones show that minutes are carried with the right sign.
    const std::pair<std::string, std::string> cases[] = {
        {"UTC0", "Sun, 30 Jun 2024 23:59:58 +0000"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "Sun, 30 Jun 2024 23:59:58 +0200"},
        {"EST5", "Sun, 30 Jun 2024 23:59:58 -0500"},
        {"<+0530>-5:30", "Sun, 30 Jun 2024 23:59:58 +0530"},
        {"<-0330>3:30", "Sun, 30 Jun 2024 23:59:58 -0330"},
    };
    for (const auto& [tz, date] : cases) {
        // Set up before the clock, so that the clock's fields count as local time in this zone,
        // and undone after it.
        ScopedTimeZone zone(tz);
        vqtest::FakeClock clock(2024, 6, 30, 23, 59, 58);
        CSmtpMessage message;
        message.m_sXMailer.Empty();
        const std::string header = message.GetHeader().str();
        EXPECT_NE(header.find("\r\nDate: " + date + "\r\n"), std::string::npos) << tz << "\n" << header;
    }
}

TEST(SmtpMessage, LongSubjectsInChunks) {
    vqtest::FakeClock clock(2024, 1, 1);
    CSmtpMessage message;
    // Plain ASCII passes through unchanged and unfolded, however many chunks it takes.
    message.m_sSubject = CString(std::string(150, 's'));
    EXPECT_NE(message.GetHeader().str().find("\r\nSubject: " + std::string(150, 's') + "\r\n"),
              std::string::npos);
    std::string subject(150, 's');
    // One letter gives way to two bytes, so the subject has 151. The second chunk holds 30
    // letters, the two bytes and 38 letters, which makes 70, and 11 letters follow it.
    subject.replace(100, 1, "\xC3\xA9");
    message.m_sSubject = CString(subject);
    const std::string expected = std::string(70, 's') + "=?UTF-8?q?" + std::string(30, 's') + "=C3=A9" +
                                 std::string(38, 's') + "?=" + std::string(11, 's');
    EXPECT_NE(message.GetHeader().str().find("\r\nSubject: " + expected + "\r\n"), std::string::npos)
        << message.GetHeader();
}

TEST(SmtpMessage, HeaderTextWithLineBreaksIsNeverWritten) {
    struct Case {
        const char* name;
        // Changes a single field of a message that is otherwise in order.
        std::function<void(CSmtpMessage&)> spoil;
    };
    const Case cases[] = {
        {"subject", [](CSmtpMessage& m) { m.m_sSubject = "Hi\r\nBcc: all@example.com"; }},
        {"to name", [](CSmtpMessage& m) { m.AddRecipient(CSmtpAddress("A\nB", "a@example.com")); }},
        {"to address", [](CSmtpMessage& m) { m.AddRecipient(CSmtpAddress("", "a@example.com>\r\nDATA")); }},
        {"cc",
         [](CSmtpMessage& m) { m.AddRecipient(CSmtpAddress("", "c@example.com\r"), CSmtpMessage::CC); }},
        // Never written, but it becomes a RCPT TO command.
        {"bcc",
         [](CSmtpMessage& m) { m.AddRecipient(CSmtpAddress("", "d@example.com\nRSET"), CSmtpMessage::BCC); }},
        {"from", [](CSmtpMessage& m) { m.m_From = CSmtpAddress("Shop\x01", "shop@example.com"); }},
        {"reply-to", [](CSmtpMessage& m) { m.m_ReplyTo = CSmtpAddress("", "r@example.com\n"); }},
        {"extra line", [](CSmtpMessage& m) { m.m_CustomHeaders.Add("X-A: 1\r\nX-B: 2"); }},
        {"message id", [](CSmtpMessage& m) { m.m_sMessageId = "<1@example.com>\r\nBcc: all@example.com"; }},
    };
    for (const auto& c : cases) {
        CSmtpMessage message;
        FillAsTheMailer(message, "Order 1001");
        // If the unspoiled message were refused already, the checks below would pass for the wrong
        // reason.
        ASSERT_TRUE(message.HasSafeHeaderText());
        c.spoil(message);
        EXPECT_FALSE(message.HasSafeHeaderText()) << c.name;
        // A refusal shows as an empty header, so a sender must test for that before it writes
        // anything after DATA.
        EXPECT_EQ(message.GetHeader(), "") << c.name;
    }
}

TEST(SmtpMessage, MimeModeMovesTheTextIntoAPart) {
    CSmtpMessage message;
    message.AddTextBody("Dear customer");
    // The text given before the switch becomes the first child, and the root keeps only the notice
    // shown by readers that do not know MIME.
    message.SetMime(true);
    EXPECT_TRUE(message.GetMime());
    EXPECT_EQ(message.GetText(), "This is a multi-part message in MIME format");
    EXPECT_EQ(message.m_RootPart.GetContentType(), "multipart/mixed");
    ASSERT_EQ(message.m_RootPart.GetChildCount(), 1);
    EXPECT_EQ(message.m_RootPart.GetChild(0)->GetContentType(), "text/plain");
    EXPECT_EQ(message.m_RootPart.GetChild(0)->GetText(), "Dear customer");

    // In MIME mode there is one text part and one HTML part. A second call replaces the matching
    // part's text in place, so the number of children does not grow.
    message.AddTextBody("Replaced");
    message.AddHTMLBody("<p>one</p>", "");
    message.AddHTMLBody("<p>two</p>", "");
    ASSERT_EQ(message.m_RootPart.GetChildCount(), 2);
    EXPECT_EQ(message.m_RootPart.GetChild(0)->GetText(), "Replaced");
    EXPECT_EQ(message.m_RootPart.GetChild(1)->GetContentType(), "text/html");
    EXPECT_EQ(message.m_RootPart.GetChild(1)->GetText(), "<p>two</p>");

    message.SetMime(true); // already on: nothing changes
    EXPECT_EQ(message.m_RootPart.GetChildCount(), 2);
    // Turning MIME off drops the parts, so attachments would have to be added again after turning
    // it back on.
    message.SetMime(false);
    EXPECT_EQ(message.m_RootPart.GetChildCount(), 0);

    CSmtpMessage empty;
    // Without a text there is nothing to move, so no empty text part appears.
    empty.SetMime(true);
    EXPECT_EQ(empty.m_RootPart.GetChildCount(), 0);
    vqtest::FakeClock clock(2024, 1, 1);
    // With no parts to separate, the header names the type without a boundary.
    EXPECT_NE(empty.GetHeader().Find("MIME-Version: 1.0\r\nContent-Type: multipart/mixed\r\n"), -1);
}

// What the connection sends after DATA: the header, a blank line, then the parts in order.
std::string Wire(CSmtpMessage& message) {
    std::string wire = message.GetHeader().str() + "\r\n";
    // A std::function because the lambda has to call itself by name for the children.
    std::function<void(CSmtpBodyPart&, bool)> send = [&](CSmtpBodyPart& part, bool isRoot) {
        std::unique_ptr<char[]> buffer;
        int length = 0;
        // The root's header was already written as part of the message header, and a part without
        // a parent refuses to give one.
        if (!isRoot) {
            EXPECT_TRUE(part.GetHeader(buffer, length));
            wire.append(buffer.get(), static_cast<size_t>(length));
        }
        EXPECT_TRUE(part.GetBody(true, buffer, length));
        wire.append(buffer.get(), static_cast<size_t>(length));
        for (int i = 0; i < part.GetChildCount(); ++i)
            send(*part.GetChild(i), false);
        // The footer closes a list of children, so a part without any must not write one.
        if (part.GetChildCount() > 0) {
            EXPECT_TRUE(part.GetFooter(buffer, length));
            wire.append(buffer.get(), static_cast<size_t>(length));
        }
    };
    send(message.m_RootPart, true);
    return wire;
}

class SmtpMessageLayout : public vqtest::SandboxTest {};

TEST_F(SmtpMessageLayout, HtmlWithAttachmentsByteForByte) {
    // No zone is set in this test though +0000 is expected below, so it relies on local time being
    // UTC while it runs.
    vqtest::FakeClock clock(2024, 3, 5, 9, 0, 0);
    vqtest::WriteWholeFile(Path("Invoice 1001.html"), "<b>Total</b>");
    vqtest::WriteWholeFile(Path("empty.txt"), "");
    CSmtpMessage message;
    FillAsTheMailer(message, "Caf\xC3\xA9 order");
    message.m_sMessageId = "<1001@example.com>";
    message.SetMime(true);
    message.AddHTMLBody("<p>Dear customer,</p>\n.\n<p>thanks</p>", "");
    for (const char* name : {"Invoice 1001.html", "empty.txt"}) {
        CSmtpBodyPart attachment;
        attachment.SetFilename(CString(Path(name)));
        // The message takes a copy, so the local part may end with the loop body.
        message.AddBodyPart(attachment);
    }
    CSmtpBodyPart& root = message.m_RootPart;
    // One HTML part and two attachments. No text body was added, so no text/plain part may appear.
    ASSERT_EQ(root.GetChildCount(), 3);
    // The boundary differs from run to run, so it is read from the root and set into the expected
    // text.
    const std::string b = root.GetBoundary().str();
    // Worth noting below: the period in the HTML is doubled, the 12 bytes of the first file give
    // 16 characters without padding, and the empty file has a header followed directly by the
    // closing boundary.
    EXPECT_EQ(Wire(message), "From: Shop <shop@example.com>\r\n"
                             "To: \"Smith, John\" <js@example.com>,b@example.com\r\n"
                             "Cc: =?UTF-8?q?Caf=C3=A9?= <c@example.com>\r\n"
                             "Subject: =?UTF-8?q?Caf=C3=A9_order?=\r\n"
                             "X-Mailer: CKXMSMTPConnection v2.66\r\n"
                             "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" +
                                 b +
                                 "\"\r\n"
                                 "Reply-To: Shop <shop@example.com>\r\n"
                                 "Date: Tue, 05 Mar 2024 09:00:00 +0000\r\n"
                                 "Message-ID: <1001@example.com>\r\n"
                                 "\r\n"
                                 "This is a multi-part message in MIME format"
                                 "\r\n--" +
                                 b +
                                 "\r\nContent-Type: text/html; charset=UTF-8\r\n"
                                 "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                                 "<p>Dear customer,</p>\r\n..\r\n<p>thanks</p>"
                                 "\r\n\r\n--" +
                                 b +
                                 "\r\nContent-Type: application/octet-stream; name=\"Invoice 1001.html\"\r\n"
                                 "Content-Transfer-Encoding: base64\r\n"
                                 "Content-Disposition: attachment; filename=\"Invoice 1001.html\"\r\n\r\n"
                                 "PGI+VG90YWw8L2I+"
                                 "\r\n\r\n--" +
                                 b +
                                 "\r\nContent-Type: application/octet-stream; name=\"empty.txt\"\r\n"
                                 "Content-Transfer-Encoding: base64\r\n"
                                 "Content-Disposition: attachment; filename=\"empty.txt\"\r\n\r\n"
                                 "\r\n--" +
                                 b + "--");
}

// A mail reader that is not ours must see the same parts: Python's email package reads the wire
// form back (after undoing the dot-stuffing, as the server does).
TEST_F(SmtpMessageLayout, PythonReadsThePartsBack) {
    // As 31 is odd, its multiples run through all 256 byte values before they repeat, so the
    // attachment holds NULs, line breaks and high bytes.
    std::string binary;
    for (int i = 0; i < 1000; ++i)
        binary += static_cast<char>((i * 31) & 0xFF);
    vqtest::WriteWholeFile(Path("labels.bin"), binary);
    CSmtpMessage message;
    // The literal is split after 9C because the b and e that follow would be read as further hex
    // digits.
    FillAsTheMailer(message, "\xC3\x9C"
                             "bersicht \xE2\x82\xAC " +
                                 CString(std::string(80, 'x')));
    // Has a period at the very start, a line too long for quoted-printable and a line with a lone
    // period, each of which must survive the way there and back.
    message.AddTextBody(".Leading period\nCaf\xC3\xA9 " + CString(std::string(120, 'y')) + "\n.\nend");
    CSmtpBodyPart attachment;
    attachment.SetFilename(CString(Path("labels.bin")));
    // MIME mode was not turned on by a call here, yet the result must be multipart/mixed with the
    // text as its first part.
    message.AddBodyPart(attachment);

    std::string wire = Wire(message);
    // The loop below looks for a period after a line break and cannot see one at the very start of
    // the text, so that place is handled here.
    std::string unstuffed = wire.starts_with("..") ? wire.substr(1) : wire;
    // Searches from the beginning after each change, which is right as long as no line of the
    // original text starts with two periods; the text above has none.
    for (size_t pos; (pos = unstuffed.find("\r\n..")) != std::string::npos;)
        unstuffed.replace(pos, 4, "\r\n.");
    vqtest::WriteWholeFile(Path("mail.eml"), unstuffed);

    // Prints the decoded subject and the top-level type, then two entries for each leaf part: its
    // type with its file name, and its content. Files are printed as hex so that binary data can
    // be compared as text.
    const char* script = R"(
import sys, email, email.header, email.policy
raw = open(sys.argv[1], 'rb').read()
msg = email.message_from_bytes(raw, policy=email.policy.compat32)
# The chunks of the subject follow each other without a blank; join them as they were.
subject = ''.join(b.decode(c or 'ascii') for b, c in email.header.decode_header(msg['Subject']))
out = [subject, msg.get_content_type()]
for part in msg.walk():
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True)
    out.append(part.get_content_type() + '|' + str(part.get_filename()))
    out.append(payload.hex() if part.get_filename() else payload.decode('utf-8'))
sys.stdout.write('\n'.join(out))
)";
    const auto result = vqtest::RunProgram({"/usr/bin/python3", "-c", script, Path("mail.eml")});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string hex;
    // Unsigned, because a negative char shifted right would index before the start of the digits.
    for (const unsigned char c : binary) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    EXPECT_EQ(result.output, "\xC3\x9C"
                             "bersicht \xE2\x82\xAC " +
                                 std::string(80, 'x') +
                                 "\nmultipart/mixed\n"
                                 "text/plain|None\n"
                                 ".Leading period\r\nCaf\xC3\xA9 " +
                                 std::string(120, 'y') +
                                 // The line break before the next part's boundary line stays with the text.
                                 "\r\n.\r\nend\r\n\n" + "application/octet-stream|labels.bin\n" + hex);
}

} // namespace
