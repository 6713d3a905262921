/*
 * Loads the e-mail settings from the registry into plain members and writes them back, with the
 * sender values stored per site when a switch asks for it. Load reads the site and the two
 * switches first, because GetSiteValueName builds the sender's value names from them. Saving goes
 * through one writer object that remembers the first refused value, and its report decides the
 * result. The password is scrambled on the way out and unscrambled on the way in.
 */
#include "Common/Settings/EmailSetup.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Time.h"

namespace {

const ErrorTitle kEmailSetupTitle("MailSetup Error");

// The default log file lives in the program folder, which tests and installations can move: it
// is worked out at each load, never stored.
CString DefaultLogFile() {
    return GetProgramPath("EmailLog.txt");
}

} // namespace

CEmailSetup::CEmailSetup(int callerId, const CString& site, bool compactForm)
    : m_strSite(site), m_nCallerId(callerId), m_bCompactForm(compactForm) {
    // Set before Load so that the object has a log path even if loading stops before it reaches
    // "LogFile".
    m_strLogFile = DefaultLogFile();
    Load();
}

CString CEmailSetup::GetSiteValueName(const CString& name) const {
    // With either switch on, "SMTPName" for the site "Site1" becomes "SMTPNameSite1". Loading and
    // saving both take their names from here, so they agree as long as the switches and m_strSite
    // are the same at both times.
    if (m_nSameSettings == 1 || m_bUseDifferentSender == TRUE) {
        CString perSite;
        perSite.Format("%s%s", name, m_strSite);
        return perSite;
    }
    return name;
}

int CEmailSetup::PortFromStored(DWORD stored) {
    // Port 40000 is 0x9C40, which an older save widened to 0xFFFF9C40; the mask takes it back to
    // 40000. The comparison is unsigned, so ordinary values such as 25 or 40000 itself fall
    // through unchanged.
    if (stored >= 0xFFFF8000u)
        return static_cast<int>(stored & 0xFFFFu);
    return static_cast<int>(stored);
}

CString CEmailSetup::GetUserName() const {
    // The switch hides the name from callers but leaves the member alone, and Save writes the
    // member, so turning the switch off and on again does not lose what was entered. The password
    // works the same way.
    return m_bNeedUserName ? m_strUserName : CString();
}

CString CEmailSetup::GetPassword() const {
    return m_bNeedUserName ? m_strPassword : CString();
}

CString CEmailSetup::GetLogFileName() const {
    if (!m_bLogPerDay)
        return m_strLogFile;
    CString first = m_strLogFile;
    CString extension;
    // The last dot of the whole path, folders included, as the old code searched it.
    int dot = m_strLogFile.ReverseFind('.');
    if (dot >= 0) {
        first = m_strLogFile.Left(dot);
        // The extension keeps its dot, so joining the parts again needs no separator; without a
        // dot it stays empty.
        extension = m_strLogFile.Mid(dot);
    }
    // The day is taken at the time of the call, so a name kept past midnight still points to the
    // day before.
    CTime now = CTime::GetCurrentTime();
    CString name;
    name.Format("%s%04d%02d%02d%s", first, now.GetYear(), now.GetMonth(), now.GetDay(), extension);
    return name;
}

void CEmailSetup::Load() {
    RunReported(kEmailSetupTitle, [&] {
        CRegistryKey key;
        // A site that is already set is kept, so calling Load again stays with the same site.
        if (m_strSite.IsEmpty())
            m_strSite = key.ReadString(RegKeyStorefront, "", "Site", "Site1");
        // If these two were read after LoadSiteSender, the sender names would be built from
        // whatever the switches held before this load, 0 and FALSE in a new object.
        m_nSameSettings = static_cast<int>(key.ReadDword(RegKeyUtilities, kSubkey, "SameSettings", 0));
        m_bUseDifferentSender =
            key.ReadDword(RegKeyUtilities, kSubkey, "UseDifferentSender", 0) ? TRUE : FALSE;

        m_nEmailType = static_cast<int>(key.ReadDword(RegKeyUtilities, kSubkey, "EMailType", kMapi));
        m_strHost = key.ReadString(RegKeyUtilities, kSubkey, "SMTPHost", "");
        m_nPort = PortFromStored(key.ReadDword(RegKeyUtilities, kSubkey, "SMTPPort", 25));
        LoadSiteSender(); // the TLS flag among them
        m_bNeedUserName = key.ReadDword(RegKeyUtilities, kSubkey, "NeedUName", 0) ? TRUE : FALSE;
        m_strUserName = key.ReadString(RegKeyUtilities, kSubkey, "UserName", "");
        // Must stay the inverse of the ScrambleTextReversed call in Save, or stored passwords no
        // longer read back.
        UnscrambleTextReversed(key.ReadString(RegKeyUtilities, kSubkey, "Password", ""), m_strPassword);
        m_bLogInfo = key.ReadDword(RegKeyUtilities, kSubkey, "LogInfo", 1) ? TRUE : FALSE;
        m_strLogFile = key.ReadString(RegKeyUtilities, kSubkey, "LogFile", DefaultLogFile());
        m_bLogPerDay = key.ReadDword(RegKeyUtilities, kSubkey, "LogPerDay", 1) ? TRUE : FALSE;
        m_nAuthenticationType =
            static_cast<int>(key.ReadDword(RegKeyUtilities, kSubkey, "AuthenticationType", 0));
        m_nSmtpTimeout = key.ReadDword(RegKeyUtilities, kSubkey, "SMTPTimeout", kDefaultSmtpTimeoutSeconds);
        m_strSendmailProgram =
            key.ReadString(RegKeyUtilities, kSubkey, "SendmailProgram", kDefaultSendmailProgram);
    });
}

// Reads for the site now in m_strSite and overwrites the sender members. To change sites, call
// SaveSiteSender first, then set m_strSite, then call this.
void CEmailSetup::LoadSiteSender() {
    RunReported(kEmailSetupTitle, [&] {
        CRegistryKey key;
        m_strSenderName = key.ReadString(RegKeyUtilities, kSubkey, GetSiteValueName("SMTPName"), "");
        m_strReplyAddress = key.ReadString(RegKeyUtilities, kSubkey, GetSiteValueName("SMTPReply"), "");
        m_bSSL = key.ReadDword(RegKeyUtilities, kSubkey, GetSiteValueName("SSL"), 0) ? TRUE : FALSE;
    });
}

namespace {

// Collects the writes of one save: the first value the store refused names the failure.
class CSettingsWriter {
public:
    void String(const CString& name, const CString& text) {
        Note(name, m_key.WriteString(RegKeyUtilities, CEmailSetup::kSubkey, name, text));
    }
    void Dword(const CString& name, DWORD value) {
        Note(name, m_key.WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, name, value));
    }
    // Reports the first refused value; true when everything was written.
    bool Report() const {
        // An empty name stands for "nothing failed", so a value written through this class needs a
        // name that is not empty.
        if (m_strFailed.IsEmpty())
            return true;
        CString text;
        text.Format("%s, the e-mail settings could not be saved (value \"%s\")", kEmailSetupTitle.title,
                    m_strFailed);
        ReportFailureText(text, kEmailSetupTitle.caption);
        return false;
    }

private:
    void Note(const CString& name, bool written) {
        // Later refusals do not replace the first name, and the remaining values are still written
        // after a failure.
        if (!written && m_strFailed.IsEmpty())
            m_strFailed = name;
    }
    CRegistryKey m_key;
    CString m_strFailed;
};

// The TLS flag travels with the sender values: it is per site like them, so leaving a site must
// keep that site's flag and arriving must show the new site's own.
void WriteSiteSender(const CEmailSetup& setup, CSettingsWriter& writer) {
    writer.String(setup.GetSiteValueName("SMTPName"), setup.m_strSenderName);
    writer.String(setup.GetSiteValueName("SMTPReply"), setup.m_strReplyAddress);
    writer.Dword(setup.GetSiteValueName("SSL"), setup.m_bSSL ? 1 : 0);
}

} // namespace

BOOL CEmailSetup::SaveSiteSender() {
    // Starts false so that a body which ends before Report gives FALSE.
    bool saved = false;
    RunReported(kEmailSetupTitle, [&] {
        CSettingsWriter writer;
        WriteSiteSender(*this, writer);
        saved = writer.Report();
    });
    return saved ? TRUE : FALSE;
}

BOOL CEmailSetup::Save() {
    bool saved = false;
    RunReported(kEmailSetupTitle, [&] {
        CSettingsWriter writer;
        writer.Dword("EMailType", static_cast<DWORD>(m_nEmailType));
        writer.String("SMTPHost", m_strHost);
        writer.Dword("SMTPPort", static_cast<DWORD>(m_nPort));
        // The names follow the switches in memory, not the stored ones. The same switches are
        // written further down, so the next Load builds the same names.
        WriteSiteSender(*this, writer);
        writer.Dword("LogInfo", m_bLogInfo ? 1 : 0);
        writer.String("LogFile", m_strLogFile);
        writer.Dword("LogPerDay", m_bLogPerDay ? 1 : 0);
        writer.Dword("UseDifferentSender", m_bUseDifferentSender ? 1 : 0);
        writer.Dword("NeedUName", m_bNeedUserName ? 1 : 0);
        writer.String("UserName", m_strUserName);
        writer.Dword("AuthenticationType", static_cast<DWORD>(m_nAuthenticationType));
        CString scrambled;
        ScrambleTextReversed(m_strPassword, scrambled);
        writer.String("Password", scrambled);
        writer.Dword("SameSettings", static_cast<DWORD>(m_nSameSettings));
        writer.Dword("SMTPTimeout", m_nSmtpTimeout);
        writer.String("SendmailProgram", m_strSendmailProgram);
        // Failures (a folder that exists, one that cannot be made) are the mail writer's concern.
        if (!m_strLogFile.IsEmpty())
            CreateFolderPath(m_strLogFile, true);
        // Only refused registry values decide the result; making the log folders has no part in
        // it.
        saved = writer.Report();
    });
    return saved ? TRUE : FALSE;
}
