// The customer e-mail windows offscreen: the template dialog's checks, enable rules, memo note,
// message file creation and flag names; the e-mail details dialog in both forms; the flag names
// dialog on its own.
#include "Main/Ui/mail/CustomerEmailDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Main/Ui/mail/EmailFlagNamesDlg.h"
#include "Main/Ui/mail/EnterNameDlg.h"
#include "Main/Ui/mail/MailDialogIds.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Platform/Ui/Edit.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"
#include "support/WindowLayoutChecks.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using vqtest::Click;

// Drives the e-mail dialogs as a user would, clicking and filling controls from inside a modal
// hook while DoModal runs. Run installs a hook that sorts windows by type: the editor chooser, the
// assistant hint and the flag names dialog are dealt with there, and the template dialog goes to
// the test's own callback. That callback has to close the window, or DoModal does not return. The
// template tests start from ValidTemplate, then compare controls, message boxes, files, registry
// values or the record the dialog gives back.
bool Enabled(CWnd& window, int id) {
    CWnd* control = window.GetDlgItem(id);
    return control && control->IsWindowEnabled();
}

// Tries the three Qt editor classes in turn, as they have no common base with a read-only call. A
// control of another kind counts as editable, and the id has to exist in the window.
bool ReadOnly(CWnd& window, int id) {
    QWidget* widget = window.GetDlgItem(id)->GetWidget();
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return plain->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return text->isReadOnly();
    return false;
}

// Keeps the order in which the boxes appeared, so comparing with a one-entry list also proves that
// no second box came up.
std::vector<std::string> Texts(const vqtest::ScriptedMessageBoxes& boxes) {
    std::vector<std::string> texts;
    for (const auto& box : boxes.Shown())
        texts.push_back(box.text);
    return texts;
}

// A valid template: the tests change one thing at a time.
EmailTemplateRecord ValidTemplate(const CString& messageFile) {
    // Fields not set here keep the record's own defaults, and the "valid" case below relies on OK
    // accepting those as well.
    EmailTemplateRecord t;
    t.Name = "Shipped";
    t.Subject = "Order [%ORD_NUM%]";
    t.MessageFile = messageFile;
    return t;
}

class CustomerEmailDlgTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        // Flag names outlive a dialog, so they are forgotten both before and after each test.
        ForgetEmailFlagNames();
        m_message = Path("message.txt");
        vqtest::WriteWholeFile(m_message, "Hello [%INV_CUST_NAME%]\r\n");
    }
    void TearDown() override {
        ForgetEmailFlagNames();
        UiTest::TearDown();
    }

    // Runs the dialog; the hook works on it and presses the buttons. The editor window, when the
    // dialog opens one, is recorded and cancelled.
    INT_PTR Run(CCustomerEmailDlg& dialog, const std::function<void(CWnd&)>& work) {
        // One hook serves nested windows too: a click inside work may open another window, which
        // comes through here before that click returns. The template dialog is what is left after
        // the three type checks.
        CWnd::SetModalHook([&](CWnd& window) {
            if (auto* editor = dynamic_cast<CSelectProgramDlg*>(&window)) {
                m_editorFiles.push_back(static_cast<const char*>(editor->m_strFile));
                Click(window, IDCANCEL);
                return;
            }
            if (dynamic_cast<CAssistantMessageDlg*>(&window)) {
                ++m_hints;
                Click(window, m_hintAnswer);
                return;
            }
            if (auto* names = dynamic_cast<CEmailFlagNamesDlg*>(&window)) {
                // The test has to set this before it opens the names dialog, and the function has
                // to close that dialog itself.
                m_namesWork(*names);
                return;
            }
            work(window);
        });
        return dialog.DoModal();
    }

    std::string m_message;
    std::vector<std::string> m_editorFiles;
    int m_hints = 0;
    // The assistant window's Yes is its second button.
    int m_hintAnswer = IDCANCEL;
    std::function<void(CWnd&)> m_namesWork;
};

TEST_F(CustomerEmailDlgTest, OkChecksTheTemplateStoppingAtTheFirstFault) {
    const std::string report = Path("mine.html");
    vqtest::WriteWholeFile(report, "<html></html>");
    struct Case {
        const char* what;
        std::function<void(EmailTemplateRecord&)> change;
        const char* refusal; // null: accepted
    };
    const Case cases[] = {
        {"valid", [](EmailTemplateRecord&) {}, nullptr},
        {"no name, no recipient either",
         [](EmailTemplateRecord& t) {
             // Two faults at once, an empty name and a SendTo of 2 without an address. Just the
             // name is reported, since checking stops there.
             t.Name = "";
             t.SendTo = 2;
         },
         "You must enter a name"},
        {"own report without a file",
         [](EmailTemplateRecord& t) {
             // ReportType 3 is the user's own report, the kind whose file name is checked; with
             // type 0 a path that does not exist passes, as a later case shows.
             t.IncludeReport = true;
             t.ReportType = 3;
         },
         "You must enter file to attach"},
        {"file to attach empty", [](EmailTemplateRecord& t) { t.IncludeFile = true; },
         "You must enter a file to attach"},
        {"a file to attach that does not exist is accepted",
         [](EmailTemplateRecord& t) {
             // Unlike an own report, this file is checked for an empty name but not for existence.
             t.IncludeFile = true;
             t.FileName = "/nowhere/terms.pdf";
         },
         nullptr},
        {"own report missing",
         [&](EmailTemplateRecord& t) {
             t.IncludeReport = true;
             t.ReportType = 3;
             t.ReportName = Path("missing.html").c_str();
         },
         "The report to attach does not exist"},
        {"own report present",
         [&](EmailTemplateRecord& t) {
             t.IncludeReport = true;
             t.ReportType = 3;
             t.ReportName = report.c_str();
         },
         nullptr},
        {"invoice needs no report file",
         [](EmailTemplateRecord& t) {
             t.IncludeReport = true;
             t.ReportType = 0;
             t.ReportName = "/nowhere/x.html";
         },
         nullptr},
        {"fixed address empty", [](EmailTemplateRecord& t) { t.SendTo = 2; },
         "You must enter an email address to send to"},
        {"supplier with empty CC", [](EmailTemplateRecord& t) { t.SendTo = 3; }, nullptr},
        {"typed in with empty CC", [](EmailTemplateRecord& t) { t.SendTo = 1; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmailTemplateRecord t = ValidTemplate(m_message.c_str());
        c.change(t);
        // New for each case, so that Shown holds the boxes of this run alone.
        vqtest::ScriptedMessageBoxes boxes;
        // Built after the change, as the dialog takes its values from the record in the
        // constructor.
        CCustomerEmailDlg dialog(t);
        const INT_PTR result = Run(dialog, [&](CWnd& window) {
            Click(window, IDOK);
            // A refusal leaves the dialog open, so it has to be cancelled; after an accepted OK
            // there is nothing left to close.
            if (!boxes.Shown().empty())
                Click(window, IDCANCEL);
        });
        if (c.refusal) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(Texts(boxes), std::vector<std::string>{c.refusal});
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
}

TEST_F(CustomerEmailDlgTest, AcceptedFieldsComeBackWithTheHtmlFormatAndTheSampleMarkKept) {
    EmailTemplateRecord t = ValidTemplate(m_message.c_str());
    // Goes in as 1 and comes back as 6: the dialog returns its own format and not the one it was
    // given.
    t.Format = 1;
    t.SendTo = 2;
    t.CC = "[%INV_EMAIL%]";
    t.BCC = "audit@example.com";
    t.Edit = 2;
    t.AddToMemo2 = true;
    t.CheckEmailBeforeSent = true;
    t.ChckEmailBeforeSentNum = 3;
    CCustomerEmailDlg dialog(t);
    // The message file is read by the constructor; DoModal has not run yet.
    EXPECT_EQ(dialog.m_sMessageText, "Hello [%INV_CUST_NAME%]\r\n");
    ASSERT_EQ(Run(dialog,
                  [&](CWnd& window) {
                      EXPECT_EQ(window.GetDlgItemText(IDC_CEMAIL_CC), "[%INV_EMAIL%]");
                      // The stored number counts from zero: 3 ticks the fourth flag.
                      EXPECT_TRUE(window.IsDlgButtonChecked(IDC_CEMAIL_FLAG4));
                      window.SetDlgItemText(IDC_CEMAIL_NAME, "Renamed");
                      Click(window, IDC_CEMAIL_EDIT_EACH);
                      Click(window, IDOK);
                  }),
              IDOK);
    EmailTemplateRecord back;
    // Set on the receiving record, not in the dialog: CopyTo writes its own fields and must leave
    // this mark as it finds it.
    back.Sample = true;
    dialog.CopyTo(back);
    EXPECT_EQ(back.Name, "Renamed");
    EXPECT_EQ(back.Format, 6);
    // Was 2; the click on the edit-each choice made it 1.
    EXPECT_EQ(back.Edit, 1);
    EXPECT_EQ(back.SendTo, 2);
    EXPECT_EQ(back.BCC, "audit@example.com");
    EXPECT_TRUE(back.AddToMemo2);
    EXPECT_TRUE(back.CheckEmailBeforeSent);
    EXPECT_EQ(back.ChckEmailBeforeSentNum, 3);
    EXPECT_EQ(back.MessageFile, m_message.c_str());
    EXPECT_TRUE(back.Sample);
}

TEST_F(CustomerEmailDlgTest, ControlsAreEnabledByTheTicksAndChoices) {
    CCustomerEmailDlg dialog(ValidTemplate(m_message.c_str()));
    Run(dialog, [&](CWnd& w) {
        // Nothing is ticked yet, so the fields that depend on a tick start out disabled.
        for (int id :
             {IDC_CEMAIL_REPORT_FILE, IDC_CEMAIL_BROWSE_REPORT, IDC_CEMAIL_FORMAT, IDC_CEMAIL_REPORT_INVOICE,
              IDC_CEMAIL_REPORT_OWN, IDC_CEMAIL_ZIP, IDC_CEMAIL_ATTACH_FILE, IDC_CEMAIL_BROWSE_ATTACH,
              IDC_CEMAIL_MEMO_TEXT, IDC_CEMAIL_FLAG1, IDC_CEMAIL_FLAG4})
            EXPECT_FALSE(Enabled(w, id)) << id;
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_EDIT_MESSAGE));
        EXPECT_EQ(w.GetDlgItemText(IDC_CEMAIL_FLAG1), "Order Shipped");
        EXPECT_EQ(w.GetDlgItemText(IDC_CEMAIL_FLAG2), "Feedback");
        EXPECT_EQ(w.GetDlgItemText(IDC_CEMAIL_FLAG3), "Flag 3");
        EXPECT_EQ(w.GetDlgItemText(IDC_CEMAIL_FLAG4), "Flag 4");

        Click(w, IDC_CEMAIL_INCLUDE_REPORT);
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_FORMAT));
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_REPORT_OWN));
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_ZIP));
        EXPECT_FALSE(Enabled(w, IDC_CEMAIL_REPORT_FILE)) << "only for the user's own report";
        Click(w, IDC_CEMAIL_REPORT_OWN);
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_REPORT_FILE));
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_BROWSE_REPORT));
        // The second click takes the tick off. The own-report choice is not touched, so the file
        // field needs the tick as well as the choice.
        Click(w, IDC_CEMAIL_INCLUDE_REPORT);
        EXPECT_FALSE(Enabled(w, IDC_CEMAIL_REPORT_FILE));
        EXPECT_FALSE(Enabled(w, IDC_CEMAIL_ZIP));

        Click(w, IDC_CEMAIL_INCLUDE_FILE);
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_ATTACH_FILE));
        // Zip serves both kinds of attachment: it went off with the report and comes on for the
        // file alone.
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_ZIP));

        Click(w, IDC_CEMAIL_SET_FLAG);
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_FLAG3));
        // Taken off again so that the next check rests on the other tick alone; either one enables
        // the flags.
        Click(w, IDC_CEMAIL_SET_FLAG);
        Click(w, IDC_CEMAIL_CHECK_FLAG);
        EXPECT_TRUE(Enabled(w, IDC_CEMAIL_FLAG3));

        // Setting the text runs the change handling at once, so no click is needed for the button
        // to be disabled.
        w.SetDlgItemText(IDC_CEMAIL_MESSAGE_FILE, "");
        EXPECT_FALSE(Enabled(w, IDC_CEMAIL_EDIT_MESSAGE));
        Click(w, IDCANCEL);
    });
}

TEST_F(CustomerEmailDlgTest, TickingTheMemoNoteFillsAnEmptyOneWithTheSubject) {
    for (const char* note : {"", "Already noted"}) {
        SCOPED_TRACE(note);
        EmailTemplateRecord t = ValidTemplate(m_message.c_str());
        t.AddToMemoText = note;
        CCustomerEmailDlg dialog(t);
        CString shown;
        Run(dialog, [&](CWnd& w) {
            // Changed in the window before the tick, so the note shows whether it was filled from
            // the field or from the record's own subject, "Order [%ORD_NUM%]".
            w.SetDlgItemText(IDC_CEMAIL_SUBJECT, "Edited [%ORD_NUM%]");
            Click(w, IDC_CEMAIL_ADD_MEMO);
            EXPECT_TRUE(Enabled(w, IDC_CEMAIL_MEMO_TEXT));
            shown = w.GetDlgItemText(IDC_CEMAIL_MEMO_TEXT);
            Click(w, IDCANCEL);
        });
        // An empty note is expected to take the edited subject; one with text stays as it was.
        EXPECT_EQ(shown, *note ? note : "Edited [%ORD_NUM%]");
    }
}

TEST_F(CustomerEmailDlgTest, EditingAMissingMessageFileCreatesItOnlyWhenAsked) {
    struct Case {
        // One answer for each box, in order. The count is compared with the boxes shown, so an
        // extra question fails the case.
        std::vector<int> answers;
        const char* written; // "html", "text" or null for no file
        bool editorOpened;
    };
    // The first answer decides whether a file is wanted, the second its kind. Yes then Cancel
    // writes nothing and opens nothing, while a plain No still opens the editor on a file that
    // does not exist.
    const Case cases[] = {
        {{IDYES, IDYES}, "html", true}, {{IDYES, IDNO}, "text", true}, {{IDYES, IDCANCEL}, nullptr, false},
        {{IDCANCEL}, nullptr, false},   {{IDNO}, nullptr, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        // A new name each time, new0.txt to new4.txt, because the first two cases leave their
        // files behind.
        const std::string file = Path("new" + std::to_string(index++) + ".txt");
        vqtest::ScriptedMessageBoxes boxes;
        for (int answer : c.answers)
            boxes.Answer(answer);
        m_editorFiles.clear();
        CCustomerEmailDlg dialog(ValidTemplate(file.c_str()));
        Run(dialog, [&](CWnd& w) {
            Click(w, IDC_CEMAIL_EDIT_MESSAGE);
            Click(w, IDCANCEL);
        });
        ASSERT_GE(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Do you want to create a template for your email?");
        // The question about the kind comes up only after a Yes to the first one.
        if (c.answers[0] == IDYES) {
            EXPECT_EQ(boxes.Shown().at(1).text, "Do you want to create an HTML email template?");
        }
        EXPECT_EQ(boxes.Shown().size(), c.answers.size());
        const bool exists = WaitForFile(file.c_str(), 1, 0);
        EXPECT_EQ(exists, c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(ReadFileText(file.c_str()), std::string(c.written) == "html"
                                                      ? CCustomerEmailDlg::DefaultHtmlMessage()
                                                      : CCustomerEmailDlg::DefaultTextMessage());
        }
        EXPECT_EQ(m_editorFiles,
                  c.editorOpened ? std::vector<std::string>{file} : std::vector<std::string>{});
    }

    // An existing file is handed to the editor as it is, without a question.
    vqtest::ScriptedMessageBoxes boxes;
    // The last case above opened the editor and left its entry here.
    m_editorFiles.clear();
    CCustomerEmailDlg dialog(ValidTemplate(m_message.c_str()));
    Run(dialog, [&](CWnd& w) {
        Click(w, IDC_CEMAIL_EDIT_MESSAGE);
        Click(w, IDCANCEL);
    });
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(m_editorFiles, std::vector<std::string>{m_message});
    EXPECT_EQ(vqtest::ReadWholeFile(m_message), "Hello [%INV_CUST_NAME%]\r\n");
}

TEST_F(CustomerEmailDlgTest, TheDefaultMessagesHoldEveryMacroLine) {
    const CString text = CCustomerEmailDlg::DefaultTextMessage();
    std::vector<std::string> lines;
    std::string all = static_cast<const char*>(text);
    // Cuts at each CR LF and steps over its two characters. Text after the last break would not be
    // collected, which is why the ending is checked separately.
    for (size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(all.substr(start, end - start));
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(all.substr(all.size() - 2), "\r\n");
    EXPECT_EQ(all.find('\n'), all.find("\r\n") + 1) << "no bare line feeds";
    EXPECT_EQ(lines[0], "Your order details are:");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Invoice customer name : [%INV_CUST_NAME%]");
    EXPECT_EQ(lines[6], "Order value (no currency) : [%ORD_VAL_SIMPLE%]");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[15], "Invoice postcode/zip : [%INV_POSTCODE%]");
    EXPECT_EQ(lines[26], "Delivery address : [%DEL_ADD%]");
    EXPECT_EQ(lines[31], "User defined field for delivery : [%DEL_USER_DEFINED%]");

    const std::string html = static_cast<const char*>(CCustomerEmailDlg::DefaultHtmlMessage());
    // A search backwards from position 0 can match at the start alone, so a result of 0 means the
    // text begins with the tag.
    EXPECT_EQ(html.rfind("<html>", 0), 0u) << "read as HTML by its first tag";
    EXPECT_EQ(html.find('\n'), std::string::npos);
    // Counts matches by searching again one character after the last hit, until nothing more is
    // found.
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1))
            ++n;
        return n;
    };
    // As many shaded cells as rows, 27, but 22 top alignments: the difference of 5 belongs to the
    // lines before the order date. A line added to the table changes these counts together.
    EXPECT_EQ(count("<tr>"), 27u);
    EXPECT_EQ(count("valign=\"top\""), 22u) << "from the order date on";
    EXPECT_EQ(count("bgcolor=\"#eeeeee\""), 27u);
    EXPECT_NE(html.find("<title>Order Email</title>"), std::string::npos);
    EXPECT_NE(html.find("text/html; charset=iso-8859-1"), std::string::npos);
    EXPECT_NE(html.find("<td width=\"226\"><b><font color=\"#0088bc\">Order value</font></b></td>"
                        "<td width=\"291\" bgcolor=\"#eeeeee\">[%ORD_VAL%]</td>"),
              std::string::npos);
    for (const char* macro : {"[%INV_EMAIL%]", "[%DEL_EMAIL%]", "[%DEL_USER_DEFINED%]", "[%INV_ADD%]"})
        EXPECT_NE(html.find(macro), std::string::npos) << macro;
    EXPECT_LT(html.find("[%INV_USER_DEFINED%]"), html.find("[%INV_EMAIL%]"));
}

TEST_F(CustomerEmailDlgTest, AnEmptyMessageFileNameBringsTheHintAndYesGoesToTheField) {
    CCustomerEmailDlg dialog(ValidTemplate(""));
    bool focused = false;
    Run(dialog, [&](CWnd& w) {
        // Focus arrives through the event loop, so it is awaited for up to two seconds. It is then
        // read once more, because running out of time here does not fail the test by itself.
        vqtest::ProcessEventsUntil(
            [&] { return w.GetDlgItem(IDC_CEMAIL_MESSAGE_FILE)->GetWidget()->hasFocus(); }, 2000);
        focused = w.GetDlgItem(IDC_CEMAIL_MESSAGE_FILE)->GetWidget()->hasFocus();
        Click(w, IDCANCEL);
    });
    // m_hintAnswer is left at IDCANCEL, the assistant's Yes, so the one hint leads to the field.
    EXPECT_EQ(m_hints, 1);
    EXPECT_TRUE(focused);
    EXPECT_EQ(dialog.m_sMessageText, "");
}

TEST_F(CustomerEmailDlgTest, FlagNamesAreEditedFromTheTemplateAndCancelUndoesTheFields) {
    // Stored before the dialog is built and after SetUp has made the program forget its flag
    // names, so that this one is read afresh.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "Email Flag Option Names", "Email Flag 3",
                               "Gift wrapped");
    m_namesWork = [](CWnd& names) {
        EXPECT_EQ(names.GetDlgItemText(IDC_FLAG_NAME3), "Gift wrapped");
        names.SetDlgItemText(IDC_FLAG_NAME2, "Reviewed");
        Click(names, IDOK);
    };
    // Declared outside the callback, as the window's texts have to be copied out before Run
    // returns.
    CString captionAfterOk, captionAfterCancel;
    CCustomerEmailDlg dialog(ValidTemplate(m_message.c_str()));
    Run(dialog, [&](CWnd& w) {
        Click(w, IDC_CEMAIL_FLAG_NAMES);
        captionAfterOk = w.GetDlgItemText(IDC_CEMAIL_FLAG2);
        // The fields of a cancelled edit have reached the names already: Cancel reads them back.
        m_namesWork = [](CWnd& names) {
            names.SetDlgItemText(IDC_FLAG_NAME1, "Not kept");
            // Moves the typed text into the dialog's variables, so that Cancel has something to
            // undo; otherwise the text might never have left the control.
            dynamic_cast<CDialog&>(names).UpdateData(TRUE);
            Click(names, IDCANCEL);
        };
        Click(w, IDC_CEMAIL_FLAG_NAMES);
        captionAfterCancel = w.GetDlgItemText(IDC_CEMAIL_FLAG1);
        Click(w, IDCANCEL);
    });
    EXPECT_EQ(captionAfterOk, "Reviewed");
    EXPECT_EQ(captionAfterCancel, "Order Shipped");
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "Email Flag Option Names", "Email Flag 2", ""),
              "Reviewed");
    // The fallback is "none", so getting the default name back shows that a value is really stored
    // under this key.
    EXPECT_EQ(
        CRegistryKey().ReadString(RegKeyOrderProcessing, "Email Flag Option Names", "Email Flag 1", "none"),
        "Order Shipped");
}

using EnterNameDlgTest = CustomerEmailDlgTest;

// Goes through the four pairs of constructor flags on the shared fixture, with a hook of its own,
// since Run takes a CCustomerEmailDlg.
TEST_F(EnterNameDlgTest, TheDetailsComeBackOnlyWithAnAddressAndOnlyWhatTheFormShows) {
    struct Case {
        bool subjectEditable;
        bool withMessage;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.subjectEditable << c.withMessage);
        vqtest::ScriptedMessageBoxes boxes;
        CEnterNameDlg dialog(c.subjectEditable, c.withMessage);
        dialog.m_sCustomer = "Ann Example";
        dialog.m_sOrder = "SO-1001";
        dialog.m_sSubject = "Order SO-1001 has been shipped";
        dialog.m_sMessage = "Dear Ann";
        // Visibility has to be read while the window is open, so the hook copies the states out
        // and the checks follow after DoModal.
        bool messageVisible = true, subjectReadOnly = false, customerReadOnly = false;
        CWnd::SetModalHook([&](CWnd& w) {
            EXPECT_EQ(w.GetDlgItemText(IDC_ENTER_CUSTOMER), "Ann Example");
            EXPECT_EQ(w.GetDlgItemText(IDC_ENTER_ORDER), "SO-1001");
            messageVisible = w.GetDlgItem(IDC_ENTER_MESSAGE)->GetWidget()->isVisible();
            subjectReadOnly = ReadOnly(w, IDC_ENTER_SUBJECT);
            customerReadOnly = ReadOnly(w, IDC_ENTER_CUSTOMER);
            Click(w, IDOK); // no address yet: refused
            // Three blanks pass: the check is for an empty field and does not trim.
            w.SetDlgItemText(IDC_ENTER_ADDRESS, "   ");
            if (c.withMessage)
                w.SetDlgItemText(IDC_ENTER_MESSAGE, "Dear Ann, it is on its way.");
            Click(w, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        // One box for two OK clicks: the first was refused, the second accepted.
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{"You must enter an email address"});
        EXPECT_EQ(messageVisible, c.withMessage);
        EXPECT_EQ(subjectReadOnly, !c.subjectEditable);
        EXPECT_TRUE(customerReadOnly);
        EXPECT_EQ(dialog.m_sAddress, "   ") << "blanks are an address here";
        EXPECT_EQ(dialog.m_sSubject, "Order SO-1001 has been shipped");
        if (c.withMessage) {
            EXPECT_EQ(dialog.m_sMessage, "Dear Ann, it is on its way.");
        }
    }
}

// The template window with its default flag names ("Order Shipped", "Feedback") and the document
// format's one entry ("Hyper Text Markup Language (HTML)"): every text shows whole.
TEST_F(CustomerEmailDlgTest, EveryTextFitsAndNoControlsOverlap) {
    CCustomerEmailDlg dialog(ValidTemplate(m_message.c_str()));
    ASSERT_EQ(Run(dialog,
                  [&](CWnd& window) {
                      // Both ticks enable controls that start out disabled, so the layout is
                      // measured with them in use, and before Cancel closes the window.
                      Click(window, IDC_CEMAIL_INCLUDE_REPORT);
                      Click(window, IDC_CEMAIL_CHECK_FLAG);
                      EXPECT_EQ(window.GetDlgItemText(IDC_CEMAIL_FLAG1), "Order Shipped");
                      vqtest::ExpectLayoutFits(window.GetWidget(), "customer-email-template", 20);
                      Click(window, IDCANCEL);
                  }),
              IDCANCEL);
}

} // namespace
