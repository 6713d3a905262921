/*
 * Checks one node of the MIME tree: the header, body and footer it produces, its reading of
 * attachment files, and the way copies treat children and boundaries. Small helpers turn the
 * buffer and length that the part hands out into strings, so that the tests can compare whole
 * outputs. A part's header opens with its parent's boundary, so a part has to be added to a parent
 * before its header can be asked for. The file tests run in a sandbox folder, the others in
 * memory.
 */
#include "email/lib/SmtpBodyPart.h"

#include "Platform/Win/LastError.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Turns a refusal into a marker string, so that the table can list refused headers beside real
// ones. The length does not count the closing NUL, which is checked apart.
std::string Header(CSmtpBodyPart& part) {
    std::unique_ptr<char[]> buffer;
    int length = -1;
    if (!part.GetHeader(buffer, length))
        return "<refused>";
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion can stand only in a function
    // that returns void.
    EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
    return std::string(buffer.get(), static_cast<size_t>(length));
}

// An empty body and a failed one are different results: an empty file gives "", an unreadable one
// gives nullopt.
std::optional<std::string> Body(CSmtpBodyPart& part, bool dotStuff = true) {
    std::unique_ptr<char[]> buffer;
    int length = -1;
    if (!part.GetBody(dotStuff, buffer, length))
        return std::nullopt;
    EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
    return std::string(buffer.get(), static_cast<size_t>(length));
}

// Searches from the start again after each replacement, so the new text must not contain the old
// one or the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t pos; (pos = text.find(from)) != std::string::npos;)
        text.replace(pos, from.size(), to);
    return text;
}

// Boundaries differ from object to object, so the expected text holds placeholders that are filled
// in once the parts exist.
struct PartHeaderCase {
    const char* name;
    std::function<void(CSmtpBodyPart&)> setUp;
    bool withChild;
    // "P" stands for the parent's boundary, "B" for the part's own.
    std::string expected;
};

TEST(SmtpBodyPart, HeadersOfEachKind) {
    auto text = [](CSmtpBodyPart& p) { p.SetText("hello"); };
    const PartHeaderCase cases[] = {
        {"quoted-printable text", text, false,
         "\r\n--P\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
         "quoted-printable\r\n\r\n"},
        {"base64 text, which wins over quoted-printable",
         [](CSmtpBodyPart& p) {
             p.SetText("hello");
             p.SetBase64(true);
         },
         false,
         "\r\n--P\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"},
        {"unencoded text",
         [](CSmtpBodyPart& p) {
             p.SetText("hello");
             p.SetQuotedPrintable(false);
         },
         false, "\r\n--P\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n"},
        {"text with children", text, true,
         "\r\n--P\r\nContent-Type: text/plain; charset=UTF-8; Boundary=\"B\"\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n"},
        {"html with base, id and location",
         [](CSmtpBodyPart& p) {
             p.SetText("<p>hi</p>");
             p.SetContentType("text/html");
             p.SetContentBase("http://shop.example/");
             p.SetContentID("<part1@shop>");
             p.SetContentLocation("page.html");
         },
         false,
         "\r\n--P\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: "
         "quoted-printable\r\n"
         "Content-Base: http://shop.example/\r\nContent-ID: <part1@shop>\r\nContent-Location: "
         "page.html\r\n\r\n"},
        {"attachment", [](CSmtpBodyPart& p) { p.SetFilename("/data/out/Invoice 7.pdf"); }, false,
         "\r\n\r\n--P\r\nContent-Type: application/octet-stream; name=\"Invoice 7.pdf\"\r\n"
         "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"Invoice "
         "7.pdf\"\r\n\r\n"},
        {"attachment with children", [](CSmtpBodyPart& p) { p.SetFilename("orders.zip"); }, true,
         "\r\n\r\n--P\r\nContent-Type: application/octet-stream; name=\"orders.zip\"; Boundary=\"B\"\r\n"
         "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
         "filename=\"orders.zip\"\r\n\r\n"},
        // A file name may hold a line break; it must not reach the header.
        {"title with a line break", [](CSmtpBodyPart& p) { p.SetFilename("/data/out/a\r\nX-Evil: 1.pdf"); },
         false, "<refused>"},
        {"content id with a line break",
         [](CSmtpBodyPart& p) {
             p.SetText("x");
             p.SetContentID("<a>\nX-Evil: 1");
         },
         false, "<refused>"},
    };
    for (const auto& c : cases) {
        CSmtpBodyPart parent;
        CSmtpBodyPart part;
        c.setUp(part);
        if (c.withChild)
            part.AddChild(CSmtpBodyPart());
        // The parent keeps its own copy, found by the index that AddChild returns. That copy has a
        // boundary of its own, so the header and the expected text must both come from the child
        // and not from the local part.
        CSmtpBodyPart* child = parent.GetChild(parent.AddChild(part));
        // The parent's boundary is put on the delimiter line and the child's into the Boundary
        // parameter, which is expected just in the rows with children.
        const std::string expected =
            Replace(Replace(c.expected, "--P\r\n", "--" + parent.GetBoundary().str() + "\r\n"), "\"B\"",
                    "\"" + child->GetBoundary().str() + "\"");
        EXPECT_EQ(Header(*child), expected) << c.name;
    }
    CSmtpBodyPart root;
    EXPECT_EQ(Header(root), "<refused>") << "a part without a parent has no header";
}

TEST(SmtpBodyPart, TextBodies) {
    CSmtpBodyPart part;
    // The lone E9 is followed by a t and so is not valid UTF-8, while C3 A9 is. The text mixes the
    // three kinds of line break, and SetText turns them into CRLF without touching the stray byte.
    part.SetText("line one\n.second\rthird\r\n\xE9t\xC3\xA9");
    EXPECT_EQ(part.GetText(), "line one\r\n.second\r\nthird\r\n\xE9t\xC3\xA9");
    EXPECT_EQ(part.GetContentType(), "text/plain");
    // UTF-8 on the wire (the stray byte read as Windows-1252), quoted-printable, then dot-stuffed.
    EXPECT_EQ(Body(part), "line one\r\n..second\r\nthird\r\n=C3=A9t=C3=A9");
    EXPECT_EQ(Body(part, false), "line one\r\n.second\r\nthird\r\n=C3=A9t=C3=A9");
    part.SetQuotedPrintable(false);
    // Without quoted-printable the bytes go out as they are, but the stray E9 has still become C3
    // A9 and the period is still doubled.
    EXPECT_EQ(Body(part), "line one\r\n..second\r\nthird\r\n\xC3\xA9t\xC3\xA9");
    part.SetBase64(true);
    // The encoded text decodes to a single period before "second": base64 output cannot begin a
    // line with a period, so nothing is doubled.
    EXPECT_EQ(Body(part), "bGluZSBvbmUNCi5zZWNvbmQNCnRoaXJkDQrDqXTDqQ==");
    part.SetBase64(false);
    // Base64 is turned off first because it would win. In this charset both forms of the letter
    // come out as the single byte E9.
    part.SetCharset("iso-8859-1");
    EXPECT_EQ(Body(part, false), "line one\r\n.second\r\nthird\r\n\xE9t\xC3\xA9");

    std::unique_ptr<char[]> buffer;
    int length = 0;
    // The footer is built from the part's own boundary, since it closes the list of that part's
    // children.
    ASSERT_TRUE(part.GetFooter(buffer, length));
    EXPECT_EQ(std::string(buffer.get(), static_cast<size_t>(length)),
              "\r\n--" + part.GetBoundary().str() + "--");
}

class SmtpBodyPartFiles : public vqtest::SandboxTest {};

TEST_F(SmtpBodyPartFiles, AttachmentsAreReadWholeAndBase64Encoded) {
    // Steps of 7 wrap past 255, so the file holds NUL and high bytes. Its 100 bytes give one line
    // of 57 bytes as 76 characters, then 43 bytes as 60 characters with two padding signs.
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += static_cast<char>(i * 7);
    vqtest::WriteWholeFile(Path("label.bin"), bytes);
    CSmtpBodyPart part;
    EXPECT_TRUE(part.SetFilename(CString(Path("label.bin"))));
    EXPECT_EQ(part.GetTitle(), "label.bin");
    EXPECT_EQ(part.GetContentType(), "application/octet-stream");
    EXPECT_TRUE(part.IsAttachment());
    EXPECT_EQ(Body(part), "AAcOFRwjKjE4P0ZNVFtiaXB3foWMk5qhqK+2vcTL0tng5+71/AMKERgfJi00O0JJUFdeZWxzeoGI\r\n"
                          "j5adpKuyucDHztXc4+rx+P8GDRQbIikwNz5FTFNaYWhvdn2Ei5KZoKeutQ==");

    vqtest::WriteWholeFile(Path("empty.txt"), "");
    CSmtpBodyPart empty;
    empty.SetFilename(CString(Path("empty.txt")));
    EXPECT_EQ(Body(empty), "");
}

TEST_F(SmtpBodyPartFiles, UnreadableOrOversizedAttachmentsGiveNoBody) {
    vqtest::WriteWholeFile(Path("ten.bin"), "0123456789");
    vqtest::WriteWholeFile(Path("eleven.bin"), "0123456789A");
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        std::string file;
        bool readable;
    };
    for (const auto& c : {Case{"ten.bin", true}, Case{"eleven.bin", false}, Case{"missing.bin", false},
                          Case{"folder", false}}) {
        CSmtpBodyPart part;
        part.SetFilename(CString(Path(c.file)));
        // The limit is inclusive: with 10 set, the file of 10 bytes is read and the one of 11 is
        // refused.
        part.SetMaxAttachmentSize(10);
        // Cleared first, so that the error code checked below cannot be left over from an earlier
        // call.
        SetLastError(0);
        EXPECT_EQ(Body(part).has_value(), c.readable) << c.file;
        if (c.file == "eleven.bin") {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        }
    }
}

TEST(SmtpBodyPart, CopiesAreDeepWithTheirOwnBoundaries) {
    CSmtpBodyPart original;
    original.SetText("root");
    CSmtpBodyPart child;
    child.SetText("child");
    // A grandchild is needed to show that copying goes down the whole tree and that each copied
    // node points to its new parent.
    child.AddChild(CSmtpBodyPart());
    original.AddChild(child);

    CSmtpBodyPart copy(original);
    EXPECT_NE(copy.GetBoundary(), original.GetBoundary());
    EXPECT_EQ(copy.GetBoundary().GetLength(), 36);
    ASSERT_EQ(copy.GetChildCount(), 1);
    EXPECT_EQ(copy.GetChild(0)->GetParent(), &copy);
    EXPECT_EQ(copy.GetChild(0)->GetChild(0)->GetParent(), copy.GetChild(0));
    EXPECT_EQ(copy.GetChild(0)->GetText(), "child");

    // Removing the child from the original must not reach the copy, which owns its children.
    original.RemoveChild(0);
    EXPECT_EQ(copy.GetChildCount(), 1);

    CSmtpBodyPart assigned;
    // Assignment takes over the children but keeps the target's boundary, while a copy-constructed
    // part gets a new one.
    const CString boundary = assigned.GetBoundary();
    assigned = copy;
    EXPECT_EQ(assigned.GetBoundary(), boundary);
    EXPECT_EQ(assigned.GetChild(0)->GetParent(), &assigned);
    EXPECT_EQ(assigned.FindChildByType("text/plain"), assigned.GetChild(0));
    // Types are compared with regard to case, so a caller must ask in the spelling that was set.
    EXPECT_EQ(assigned.FindChildByType("TEXT/PLAIN"), nullptr);
    // An index past the end is harmless here: the call returns 1, and GetChild answers such an
    // index with null.
    EXPECT_EQ(assigned.RemoveChild(5), 1);
    EXPECT_EQ(assigned.GetChild(1), nullptr);
}

} // namespace
