/*
 * Keeps the customer e-mail templates and the sending settings in memory and moves them to and
 * from the settings store. Building a page loads it at once; later changes live in the array until
 * they are saved, and a reload overwrites them. A template is known by its position, both in the
 * array and in its stored value names, so deleting one renumbers those after it. The pause methods
 * only read the sent counter, which the sending code maintains. The flag names are separate: one
 * process-wide set, shared between pages and read when first asked for.
 */
#include "Main/mail/EmailCustomersPage.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Clock.h"

#include <chrono>

namespace {

const ErrorTitle kEmailCustomersPageTitle("EmailCustomers Error");
const CString kSubkey = "\\Email Templates";
// No leading separator: the key is a sibling of the product key, as it has always been stored.
const CString kFlagNamesSubkey = "Email Flag Option Names";

// One row of built-in text, which MakeDefaultTemplate turns into a full record; the settings that
// differ between rows are in its switch, not here.
struct DefaultTemplate {
    const char* name;
    const char* subject;
    const char* memo; // null: the subject
    const char* messageFile;
};

// The position of a row is its meaning: MakeDefaultTemplate picks special settings by index, and
// the first eight rows fill an empty list. Inserting or moving a row means changing the switch and
// the constants below as well.
const DefaultTemplate kDefaults[CEmailCustomersPage::kDefaultTemplates] = {
    {"Orders received", "Order [%ORD_NUM%] has been received", nullptr, "FennickOrdRec.txt"},
    {"Payments received", "Order [%ORD_NUM%]. Payment has been received", nullptr, "FennickPayRec.txt"},
    {"Orders shipped", "Order [%ORD_NUM%] has been shipped", nullptr, "FennickOrdShp.txt"},
    {"Orders delayed", "Your order, [%ORD_NUM%], has been delayed", nullptr, "FennickDelayed.txt"},
    {"Customer Feedback", "Thankyou for your recent order [%ORD_NUM%]",
     "Customer Feedback Request [%ORD_NUM%]", "FeedbackEmail.txt"},
    {"Track Order", "Tracking your order [%ORD_NUM%]", nullptr, "TrackOrderEmail.txt"},
    {"CityLink", "Tracking your order [%ORD_NUM%]", nullptr, "CityLinkEmail.html"},
    {"Business Post", "Tracking your order [%ORD_NUM%]", nullptr, "BusinessPostEmail.html"},
    {"Drop Ship", "Despatch request [%ORD_NUM%]", nullptr, "dropship.txt"},
    {"Suppliers", "Order Despatch [%ORD_NUM%]", "Order Despatch to [%SUPPLIER_NAME1-1%] [%ORD_NUM%]",
     "SuppliersPO.txt"},
};
// A count of rows, while the two constants after it are row indexes; the count and the first index
// are both 8 because the later templates follow directly.
constexpr int kFirstDefaults = 8;
constexpr int kDropShip = 8;
constexpr int kSuppliers = 9;

// The pause lengths the page accepts run to 999, which has always meant "no pause".
bool IsPauseLength(int seconds) {
    return seconds >= 1 && seconds <= 998;
}

// The names and the mark that GetEmailFlagNames uses to read the store only once.
struct FlagNames {
    CString names[4];
    bool loaded = false;
};
// A function-local static is built on the first call, so the names are usable whatever the order
// in which source files are initialised.
FlagNames& ProcessFlagNames() {
    static FlagNames names;
    return names;
}
const char* const kFlagDefaults[4] = {"Order Shipped", "Feedback", "Flag 3", "Flag 4"};

} // namespace

CEmailCustomersPage::CEmailCustomersPage() {
    LoadTemplates();
}

// A number outside the table gives a blank record, not an error, so a caller that needs a real
// template must pass 0 to 9.
EmailTemplateRecord CEmailCustomersPage::MakeDefaultTemplate(int number) {
    EmailTemplateRecord record;
    if (number < 0 || number >= kDefaultTemplates)
        return record;
    const DefaultTemplate& d = kDefaults[number];
    record.Name = d.name;
    record.Subject = d.subject;
    // The memo note has its own wording only for rows 4 and 9; for row 0 both subject and note are
    // "Order [%ORD_NUM%] has been received".
    record.AddToMemoText = d.memo ? d.memo : d.subject;
    record.MessageFile = GetProgramPath(d.messageFile);
    record.AddToMemo = true;
    switch (number) {
    case 2:
        // Checking and setting the same flag makes this a once-per-order e-mail: the first sending
        // sets flag 0, and the check then holds back a second one.
        record.CheckEmailBeforeSent = record.SetFlagWhenSent = true;
        record.ChckEmailBeforeSentNum = 0;
        break;
    case 4:
        record.CheckEmailBeforeSent = record.SetFlagWhenSent = true;
        // Uses flag 1, so a feedback request does not depend on whether the shipped e-mail, which
        // uses flag 0, has gone out.
        record.ChckEmailBeforeSentNum = 1;
        break;
    case kDropShip:
        record.SendTo = 1;
        break;
    case kSuppliers:
        // Comes on top of AddToMemo, so the order gets both the short note and the whole message.
        record.AddToMemo2 = true;
        record.SendTo = 3;
        break;
    default:
        break;
    }
    return record;
}

// The order matters: the count is bounded first, then the list is filled, and only then are the
// later templates appended behind it.
void CEmailCustomersPage::LoadTemplates() {
    RunReported(kEmailCustomersPageTitle, [&] {
        CRegistryKey key;
        const int id = RegKeyOrderProcessing;
        long stored = key.ReadLong(id, kSubkey, "NumTemplates", 0);
        // The array holds 200; a count outside 0 to 200 is not a list this page wrote.
        if (stored < 0)
            stored = 0;
        // The count becomes an array bound below, so it must not pass the array's size: 250 is cut
        // to 200, and -3 has already become 0, which leads to the defaults.
        if (stored > kMaxTemplates)
            stored = kMaxTemplates;
        m_nTemplates = static_cast<int>(stored);
        m_bConfirm = key.ReadBool(id, kSubkey, "Confirm", true);
        m_bStopOnError = key.ReadBool(id, kSubkey, "StopOnError", true);
        m_nEmailsToWaitFor = key.ReadLong(id, kSubkey, "NumEmailsToWaitFor", 20);
        m_bPauseOnSend = key.ReadBool(id, kSubkey, "PauseOnSend", false);
        m_nSecondsToWait = key.ReadLong(id, kSubkey, "NumSecondsToWait", 5);

        // Zero stands for a store without a list as well as for a list saved empty, so deleting
        // every template and saving brings the defaults back at the next load.
        if (m_nTemplates == 0) {
            for (int i = 0; i < kFirstDefaults; ++i)
                m_Templates[i] = MakeDefaultTemplate(i);
            m_nTemplates = kFirstDefaults;
        } else {
            for (int i = 0; i < m_nTemplates; ++i) {
                SetErrorStep(i);
                EmailTemplateRecord& t = m_Templates[i];
                // A reload runs over an array already in use; starting from a blank record keeps a
                // field without a read below from holding the former template's value.
                t = EmailTemplateRecord();
                // Stored names count from 0 like the array, so template 3 has its subject under
                // "Subject" followed by 3.
                auto name = [i](const char* field) { return AppendNumber(field, i); };
                t.Name = key.ReadString(id, kSubkey, name("Name"), "");
                t.IncludeReport = key.ReadBool(id, kSubkey, name("IncludeReport"), false);
                t.ReportName = key.ReadString(id, kSubkey, name("ReportName"), "");
                t.Format = key.ReadLong(id, kSubkey, name("Format"), 1);
                t.ZipReport = key.ReadBool(id, kSubkey, name("ZipReport"), false);
                t.CC = key.ReadString(id, kSubkey, name("CC"), "");
                t.BCC = key.ReadString(id, kSubkey, name("BCC"), "");
                t.Subject = key.ReadString(id, kSubkey, name("Subject"), "");
                t.MessageFile = key.ReadString(id, kSubkey, name("MessageFile"), "");
                t.IncludeFile = key.ReadBool(id, kSubkey, name("IncludeFile"), false);
                t.FileName = key.ReadString(id, kSubkey, name("FileName"), "");
                t.Sample = key.ReadBool(id, kSubkey, name("Sample"), false);
                t.ReportType = key.ReadLong(id, kSubkey, name("ReportType"), 0);
                t.SendTo = key.ReadLong(id, kSubkey, name("SendTo"), 0);
                t.Edit = key.ReadLong(id, kSubkey, name("Edit"), 0);
                t.AddToMemo = key.ReadBool(id, kSubkey, name("AddToMemo"), false);
                t.AddToMemo2 = key.ReadBool(id, kSubkey, name("AddToMemo2"), false);
                t.AddToMemoText = key.ReadString(id, kSubkey, name("AddToMemoText"), "");
                // Must be read before SetFlagWhenSent, whose fallback is this value.
                t.CheckEmailBeforeSent = key.ReadBool(id, kSubkey, name("CheckEmailBeforeSent"), false);
                // Lists stored before the set flag existed set whatever they checked.
                t.SetFlagWhenSent =
                    key.ReadBool(id, kSubkey, name("SetFlagWhenSent"), t.CheckEmailBeforeSent);
                t.ChckEmailBeforeSentNum = key.ReadLong(id, kSubkey, name("ChckEmailBeforeSentNum"), 0);
            }
        }

        // The two later templates join an older list once; the marks are stored with the list
        // by SaveTemplates, so a list that is never saved gets them again next time.
        m_bExtraTemplates1 = key.ReadLong(id, kSubkey, "ExtraTemplates1", 0) != 0;
        // A fresh list goes from 8 to 10 templates here. With 199 stored and both marks unset,
        // only the first fits; the second stays unmarked and is tried again at a later load. The
        // mark is set only when the template was really added.
        if (!m_bExtraTemplates1 && m_nTemplates < kMaxTemplates) {
            m_Templates[m_nTemplates++] = MakeDefaultTemplate(kDropShip);
            m_bExtraTemplates1 = true;
        }
        m_bExtraTemplates2 = key.ReadLong(id, kSubkey, "ExtraTemplates2", 0) != 0;
        if (!m_bExtraTemplates2 && m_nTemplates < kMaxTemplates) {
            m_Templates[m_nTemplates++] = MakeDefaultTemplate(kSuppliers);
            m_bExtraTemplates2 = true;
        }
    });
}

// Only the templates in use are written. Values left under higher numbers from a longer list stay
// in the store, but the smaller NumTemplates keeps LoadTemplates from reading them.
void CEmailCustomersPage::SaveTemplates() {
    RunReported(kEmailCustomersPageTitle, [&] {
        CRegistryKey key;
        const int id = RegKeyOrderProcessing;
        key.WriteLong(id, kSubkey, "NumTemplates", m_nTemplates);
        // The page fields are BOOL, that is int, so the comparison turns a nonzero value into a
        // plain true.
        key.WriteBool(id, kSubkey, "Confirm", m_bConfirm != FALSE);
        key.WriteBool(id, kSubkey, "StopOnError", m_bStopOnError != FALSE);
        key.WriteLong(id, kSubkey, "NumEmailsToWaitFor", m_nEmailsToWaitFor);
        key.WriteBool(id, kSubkey, "PauseOnSend", m_bPauseOnSend != FALSE);
        key.WriteLong(id, kSubkey, "NumSecondsToWait", m_nSecondsToWait);
        for (int i = 0; i < m_nTemplates; ++i) {
            SetErrorStep(i);
            const EmailTemplateRecord& t = m_Templates[i];
            auto name = [i](const char* field) { return AppendNumber(field, i); };
            key.WriteString(id, kSubkey, name("Name"), t.Name);
            key.WriteBool(id, kSubkey, name("IncludeReport"), t.IncludeReport);
            key.WriteString(id, kSubkey, name("ReportName"), t.ReportName);
            key.WriteLong(id, kSubkey, name("Format"), t.Format);
            key.WriteBool(id, kSubkey, name("ZipReport"), t.ZipReport);
            key.WriteString(id, kSubkey, name("CC"), t.CC);
            key.WriteString(id, kSubkey, name("BCC"), t.BCC);
            key.WriteString(id, kSubkey, name("Subject"), t.Subject);
            key.WriteString(id, kSubkey, name("MessageFile"), t.MessageFile);
            key.WriteBool(id, kSubkey, name("IncludeFile"), t.IncludeFile);
            key.WriteString(id, kSubkey, name("FileName"), t.FileName);
            key.WriteBool(id, kSubkey, name("Sample"), t.Sample);
            key.WriteLong(id, kSubkey, name("ReportType"), t.ReportType);
            key.WriteLong(id, kSubkey, name("SendTo"), t.SendTo);
            key.WriteLong(id, kSubkey, name("Edit"), t.Edit);
            key.WriteBool(id, kSubkey, name("AddToMemo"), t.AddToMemo);
            key.WriteBool(id, kSubkey, name("AddToMemo2"), t.AddToMemo2);
            key.WriteString(id, kSubkey, name("AddToMemoText"), t.AddToMemoText);
            key.WriteBool(id, kSubkey, name("SetFlagWhenSent"), t.SetFlagWhenSent);
            key.WriteBool(id, kSubkey, name("CheckEmailBeforeSent"), t.CheckEmailBeforeSent);
            key.WriteLong(id, kSubkey, name("ChckEmailBeforeSentNum"), t.ChckEmailBeforeSentNum);
        }
        // Written only when set, since a missing mark already reads as 0.
        if (m_bExtraTemplates1)
            key.WriteLong(id, kSubkey, "ExtraTemplates1", 1);
        if (m_bExtraTemplates2)
            key.WriteLong(id, kSubkey, "ExtraTemplates2", 1);
    });
}

// With 20 e-mails to wait for and a length of 5, the result is 0 after 19 sent and 5 after 20. It
// stays 5 until the caller resets the counter.
int CEmailCustomersPage::GetPauseSeconds() const {
    if (m_bPauseOnSend && m_nSentCount >= m_nEmailsToWaitFor && IsPauseLength(m_nSecondsToWait))
        return m_nSecondsToWait;
    return 0;
}

// Looks neither at m_bPauseOnSend nor at the counter, so the caller asks GetPauseSeconds first.
// The calling thread is blocked for the whole length.
void CEmailCustomersPage::PauseSending() const {
    if (IsPauseLength(m_nSecondsToWait))
        afx::SleepFor(std::chrono::seconds(m_nSecondsToWait));
}

// Reads the file again on each call, so a changed message file takes effect without reloading the
// templates.
CString CEmailCustomersPage::GetTemplateText(int number) const {
    CString text;
    if (number < 0 || number >= m_nTemplates)
        return text;
    RunReported(kEmailCustomersPageTitle, [&] { text = ReadFileText(m_Templates[number].MessageFile); });
    return text;
}

bool CEmailCustomersPage::AddTemplate(const EmailTemplateRecord& record) {
    if (m_nTemplates >= kMaxTemplates)
        return false;
    m_Templates[m_nTemplates++] = record;
    return true;
}

// The range is tested first, so the array is never indexed with a number outside the list.
bool CEmailCustomersPage::CanDeleteTemplate(int number) const {
    return number >= 0 && number < m_nTemplates && !m_Templates[number].Sample;
}

bool CEmailCustomersPage::DeleteTemplate(int number) {
    if (!CanDeleteTemplate(number))
        return false;
    // Deleting number 1 of 4 copies 2 to 1 and 3 to 2, then blanks place 3. Template numbers kept
    // elsewhere, such as m_nSelected, are not adjusted here.
    for (int i = number; i + 1 < m_nTemplates; ++i)
        m_Templates[i] = m_Templates[i + 1];
    --m_nTemplates;
    // The freed place holds no stale copy of the former last template.
    m_Templates[m_nTemplates] = EmailTemplateRecord();
    return true;
}

// Callers may write through the reference. For an unknown flag the spare string is emptied on
// every call, so text written to it earlier does not come back.
CString& EmailFlagName(int flag) {
    static CString none;
    if (flag < 0 || flag > 3)
        return none = CString();
    return ProcessFlagNames().names[flag];
}

// Stored names count from 1 while flags count from 0: flag 0 is read from "Email Flag " followed
// by 1. Names edited but not saved are overwritten.
void LoadEmailFlagNames() {
    CRegistryKey key;
    for (int i = 0; i < 4; ++i)
        ProcessFlagNames().names[i] = key.ReadString(RegKeyOrderProcessing, kFlagNamesSubkey,
                                                     AppendNumber("Email Flag ", i + 1), kFlagDefaults[i]);
}

// Writes the names as they are in memory, so they must have been loaded before; an empty one is
// stored empty and reads back as its default.
void SaveEmailFlagNames() {
    CRegistryKey key;
    for (int i = 0; i < 4; ++i)
        key.WriteString(RegKeyOrderProcessing, kFlagNamesSubkey, AppendNumber("Email Flag ", i + 1),
                        ProcessFlagNames().names[i]);
}

// Clears only the mark; the old names stay in memory until the next read replaces them.
void ForgetEmailFlagNames() {
    ProcessFlagNames().loaded = false;
}

// The mark is set after the read, so a read that ends in an exception is tried again on the next
// call.
void GetEmailFlagNames(CString& flag1, CString& flag2, CString& flag3, CString& flag4) {
    FlagNames& names = ProcessFlagNames();
    if (!names.loaded) {
        LoadEmailFlagNames();
        names.loaded = true;
    }
    flag1 = names.names[0];
    flag2 = names.names[1];
    flag3 = names.names[2];
    flag4 = names.names[3];
}
