/*
 * Makes an HTML page per order from a template and puts it in the shop's web folder by FTP, using
 * the settings of one site kept in the registry. SendTrackingDetails builds a fresh object for the
 * site, whose Upload gathers the order numbers, sends the failure page, opens a shared connection
 * when no questions are to be asked, and calls UploadOrderPage per order. A page that arrives can
 * leave a note in the order's memo. Log lines are captured during the upload and shown at its end.
 */
#include "Main/mail/TrackOptions.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderLineDetail.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Main/documents/OrderMacroExpander.h"
#include "Main/documents/OrderSubstRecord.h"
#include "Main/mail/OrderMemoNote.h"
#include "Main/mail/ResultsCapture.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Net/WinInet.h"
#include "Platform/Win/MessageBox.h"

#include <set>
#include <stdlib.h>
#include <unistd.h>

namespace {
const ErrorTitle kTrackOptionsTitle("TrackDetails Error");
constexpr const char* kAgent = "Microsoft Internet Explorer";
constexpr const char* kNoServerLine =
    "No FTP server is set up for the order tracking pages: set one on the Order "
    "Tracking page of Tools > Options";
constexpr const char* kRunFailedLine = "No tracking details were sent. Run Failed.";

// A new empty file "_dwd" + six characters in the program folder; empty when none could be made.
CString MakeWorkFile() {
    return CreateUniqueProgramFile("_dwd");
}
} // namespace

CTrackOptions::CTrackOptions(const CString& site) : m_sSite(site) {
    LoadSettings();
}

// Reads the site's registry key, with a default for values that are not stored. The password box
// is reset afterwards, so text typed there but not saved is lost.
void CTrackOptions::LoadSettings() {
    RunReported(kTrackOptionsTitle, [&] {
        SetErrorStep(1);
        CRegistryKey key;
        const CString subkey = CString(kSubkey) + "\\" + m_sSite;
        m_bConfirmEachOrder =
            key.ReadDword(RegKeyOrderProcessing, subkey, "ConfirmEachOrder", 1) ? TRUE : FALSE;
        m_sFtpServer = key.ReadString(RegKeyOrderProcessing, subkey, "Ftp Server", "");
        m_bPassiveFTP = key.ReadDword(RegKeyOrderProcessing, subkey, "PassiveFTP", 1) ? TRUE : FALSE;
        m_sFtpDirectory = key.ReadString(RegKeyOrderProcessing, subkey, "Ftp Directory", ".");
        m_sWebsite = key.ReadString(RegKeyOrderProcessing, subkey, "Website", "http://");
        m_sUsername = key.ReadString(RegKeyOrderProcessing, subkey, "Username", "");
        const CString scrambled = key.ReadString(RegKeyOrderProcessing, subkey, "Password", "");
        // Cleared first, so that a reload finding no stored password does not keep the earlier
        // one.
        m_sPassword.Empty();
        if (!scrambled.IsEmpty())
            UnscrambleTextReversed(scrambled, m_sPassword);
        m_sTemplate =
            key.ReadString(RegKeyOrderProcessing, subkey, "Template", GetProgramPath("OrderTracking.html"));
        m_sTemplate2 = key.ReadString(RegKeyOrderProcessing, subkey, "Template2",
                                      GetProgramPath("OrderTrackingFailed.html"));
        m_bSetMemo = key.ReadDword(RegKeyOrderProcessing, subkey, "SetMemo", 1) ? TRUE : FALSE;
        m_sMemoValue =
            key.ReadString(RegKeyOrderProcessing, subkey, "MemoValue", "Tracking details sent to website.");
        m_nFtpPort = key.ReadLong(RegKeyOrderProcessing, subkey, "Ftp Port", 21);
        // The port is later narrowed to INTERNET_PORT, which has 16 bits: 0 and 70000 both become
        // 21 here, while 65535 is kept.
        if (m_nFtpPort <= 0 || m_nFtpPort > 65535)
            m_nFtpPort = 21;
    });
    // A stored password shows as the same placeholder whatever its length; none shows none.
    m_sPasswordBox = m_sPassword.IsEmpty() ? CString() : CString(kPasswordMask);
    m_bPasswordEdited = false;
}

bool CTrackOptions::SaveSettings() {
    if (m_sWebsite.Left(7) != "http://") {
        MessageBoxA(nullptr, "The Website address for Order Tracking Details must start with 'http://'",
                    "Fennick Order Processing", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // An untouched box holds only the placeholder; copying it without this test would save the X
    // characters as the password.
    if (m_bPasswordEdited)
        m_sPassword = m_sPasswordBox;
    return RunReported(kTrackOptionsTitle, [&] {
        SetErrorStep(2);
        CRegistryKey key;
        const CString subkey = CString(kSubkey) + "\\" + m_sSite;
        CString scrambled;
        // The password is stored scrambled, the form LoadSettings undoes. "Ftp Port" is read there
        // but not written here, so saving leaves it alone.
        ScrambleTextReversed(m_sPassword, scrambled);
        key.WriteDword(RegKeyOrderProcessing, subkey, "ConfirmEachOrder", m_bConfirmEachOrder ? 1 : 0);
        key.WriteString(RegKeyOrderProcessing, subkey, "Ftp Server", m_sFtpServer);
        key.WriteDword(RegKeyOrderProcessing, subkey, "PassiveFTP", m_bPassiveFTP ? 1 : 0);
        key.WriteString(RegKeyOrderProcessing, subkey, "Username", m_sUsername);
        key.WriteString(RegKeyOrderProcessing, subkey, "Password", scrambled);
        key.WriteString(RegKeyOrderProcessing, subkey, "Ftp Directory", m_sFtpDirectory);
        key.WriteString(RegKeyOrderProcessing, subkey, "Website", m_sWebsite);
        key.WriteString(RegKeyOrderProcessing, subkey, "Template", m_sTemplate);
        key.WriteString(RegKeyOrderProcessing, subkey, "Template2", m_sTemplate2);
        key.WriteDword(RegKeyOrderProcessing, subkey, "SetMemo", m_bSetMemo ? 1 : 0);
        key.WriteString(RegKeyOrderProcessing, subkey, "MemoValue", m_sMemoValue);
        m_sPasswordBox = m_sPassword.IsEmpty() ? CString() : CString(kPasswordMask);
        m_bPasswordEdited = false;
    });
}

CString CTrackOptions::RemotePrefix(const CString& folder) {
    if (folder.IsEmpty())
        return folder;
    const char last = folder[folder.GetLength() - 1];
    if (last == '\\' || last == '/')
        return folder;
    // "." becomes "./" and "web\track" becomes "web\track\", while "web/track/" was already
    // returned unchanged above.
    return folder + (folder.Find('\\') >= 0 ? "\\" : "/");
}

bool CTrackOptions::IsUnsafeOrderNumber(const CString& number) {
    if (number.IsEmpty() || number.FindOneOf("/\\") >= 0 || number.Find("..") >= 0)
        return true;
    for (int i = 0; i < number.GetLength(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast keeps accented letters usable.
        const unsigned char c = static_cast<unsigned char>(number[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

void CTrackOptions::SendTrackingDetails(const CString& site, const CString& orderIds, const CString&,
                                        long tickedCount, const std::vector<CViewField*>& fields,
                                        bool pricesIncludeVAT, int currentView, COrdersWindowSide* window) {
    // The installed object serves every orders object, on any thread: each call works on a copy of
    // its own site's values.
    CTrackOptions run(site);
    // Upload and UploadOrderPage read these two from the object, so they are set before the run
    // starts.
    run.m_nCurrentView = currentView;
    run.m_pWindow = window;
    run.Upload(orderIds, tickedCount, fields, pricesIncludeVAT);
}

void CTrackOptions::Upload(const CString& orderIds, long tickedCount, const std::vector<CViewField*>& fields,
                           bool pricesIncludeVAT) {
    // The orders in the recordset's order, each once, read before any upload so that the memo
    // notes never write under an open cursor.
    std::vector<long> orders;
    // Tells a query that could not be opened, which ends the run without a summary, from one that
    // found no orders, which still sends the failure page.
    bool opened = false;
    RunReported(kTrackOptionsTitle, [&] {
        SetErrorStep(3);
        CDBAccess db;
        COrderLineDetail rs(&db.GetDatabase());
        rs.m_strFilter.Format("TOrderLine.nOrderSeq = TOrder.[nOrderSeq] AND [TOrder].[nOrderSeq] IN (%s)",
                              orderIds);
        if (!db.IsOpen() || !rs.Open())
            return;
        opened = true;
        // An order comes once per order line. insert().second is true only the first time, so 5,
        // 5, 8, 5 gives 5, 8.
        std::set<long> seen;
        for (; !rs.IsEOF(); rs.MoveNext())
            if (seen.insert(rs.m_nOrderSeq).second)
                orders.push_back(rs.m_nOrderSeq);
        rs.Close();
    });
    if (!opened)
        return;

    CResultsCapture capture;
    long sent = 0;
    long attempted = 0;
    // Set once every order is handled; a run that stops before that sent none of the rest.
    bool reachedOrders = false;
    // Declared outside the reported step so that they can be closed below whichever way the step
    // ends.
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    RunReported(kTrackOptionsTitle, [&] {
        SetErrorStep(4);
        CString server = m_sFtpServer;
        if (server.Trim().IsEmpty()) {
            g_Log.AddLine(kNoServerLine);
            return;
        }
        const CString prefix = RemotePrefix(m_sFtpDirectory);
        // FtpSendFile gives 0 for success. The failure page goes first because the snippet falls
        // back to it for order numbers without a page; if it can't be sent, the run stops before
        // the orders.
        if (FtpSendFile(m_sFtpServer, m_sUsername, m_sPassword, m_sTemplate2,
                        prefix + GetFileNameFromPath(m_sTemplate2), m_bPassiveFTP != FALSE,
                        m_nFtpPort) != 0) {
            g_Log.AddLine("Failed to upload tracking failure page to website");
            return;
        }
        g_Log.AddLine("Tracking failure page loaded to website");

        // One logon serves the whole run when no questions are asked. With confirmation on,
        // connection stays null and UploadOrderPage sends through FtpSendFile, so no open
        // connection waits on the user's answers.
        if (!m_bConfirmEachOrder) {
            SetErrorStep(5);
            session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
            if (!session) {
                g_Log.AddLine("Can't establish an internet connection. Run failed!");
                return;
            }
            CString line;
            line.Format("Logging onto server (%s)...", m_sFtpServer);
            g_Log.AddLine(line);
            connection = InternetConnectA(session, m_sFtpServer, static_cast<INTERNET_PORT>(m_nFtpPort),
                                          m_sUsername, m_sPassword, INTERNET_SERVICE_FTP,
                                          m_bPassiveFTP ? INTERNET_FLAG_PASSIVE : 0, 0);
            if (!connection) {
                line.Format("Can not log onto website %s (Error %s)", m_sFtpServer, GetInternetErrorText());
                g_Log.AddLine(line);
                return;
            }
        }

        reachedOrders = true;
        for (long nOrderSeq : orders) {
            SetErrorStep(6);
            if (UploadOrderPage(nOrderSeq, prefix, connection, fields, pricesIncludeVAT, attempted,
                                tickedCount))
                ++sent;
        }
    });
    // The connection was opened from the session, so it is closed first.
    if (connection)
        InternetCloseHandle(connection);
    if (session)
        InternetCloseHandle(session);
    if (m_pWindow)
        m_pWindow->ShowInfoBarText(CString());

    // With 5 orders, 1 declined and 1 that failed, attempted is 4, sent is 3 and failures is 1. A
    // run stopped before the loop reports 5 failures, since nothing was asked or sent.
    const long failures = reachedOrders ? attempted - sent : static_cast<long>(orders.size());
    CString summary;
    summary.Format("A total of %ld order tracking details were sent, with %ld failures", sent, failures);
    g_Log.AddLine(summary);
    if (!reachedOrders)
        g_Log.AddLine(kRunFailedLine);
    // Comes after the summary lines, so that they are among the captured lines it shows.
    capture.ShowResults("Order tracking results");
}

// Returns true only when the page reached the server. connectionHandle is null when confirmation
// is on and is not used then.
bool CTrackOptions::UploadOrderPage(long nOrderSeq, const CString& prefix, void* connectionHandle,
                                    const std::vector<CViewField*>& fields, bool pricesIncludeVAT,
                                    long& attempted, long total) {
    HINTERNET connection = static_cast<HINTERNET>(connectionHandle);
    OrderSubstRecord record;
    // Loaded before the question, which shows the customer's name and the order number.
    LoadOrderSubstData(nOrderSeq, record, static_cast<int>(g_nIncludeCountryPrintName), CString(), fields,
                       pricesIncludeVAT, g_bEUFormatForAddresses, m_nCurrentView);

    CString line;
    if (m_bConfirmEachOrder) {
        CString question;
        question.Format("Do you want to create the tracking information for %s (%s), order number %s?",
                        record.Delivery.sName, record.Delivery.sCompany, record.SalesNum);
        // Any answer but Yes skips this order alone. It returns before attempted is raised, so a
        // declined order counts neither as sent nor as failed.
        if (MessageBoxA(nullptr, question, "Fennick Order Processing", MB_YESNOCANCEL | MB_ICONQUESTION) !=
            IDYES)
            return false;
    }
    ++attempted;
    line.Format("Sending tracking details for order %s (%ld of %ld)", record.SalesNum, attempted, total);
    g_Log.AddLine(line);
    if (m_pWindow)
        m_pWindow->ShowInfoBarText(line);

    // The number becomes part of the remote path: one that could leave the folder is not sent.
    if (IsUnsafeOrderNumber(record.SalesNum)) {
        g_Log.AddLine("The order number cannot be used in the name of a tracking page");
        line.Format("Can't send tracking details to server for %s", record.SalesNum);
        g_Log.AddLine(line);
        return false;
    }

    const CString page = ExpandOrderMacros(ReadFileText(m_sTemplate), record, true, 0, 0, 0, false, false,
                                           CString(), 0, 0, 0, 35, g_bEUFormatForAddresses);
    // Both ways of sending take a file name, so the page goes through a file on disk, deleted at
    // the end of this method whether or not the upload worked.
    const CString workFile = MakeWorkFile();
    if (workFile.IsEmpty()) {
        g_Log.AddLine("Can't create temporary file");
        return false;
    }
    bool uploaded = false;
    if (!WriteFileText(workFile, page)) {
        g_Log.AddLine("Problem saving file to send");
    } else {
        // Matched by Indent(-1) below; a return added between the two would leave later log lines
        // indented.
        g_Log.Indent(1);
        // Prefix "./" and order number 1042 give "./_ZV_1042.html". BuildTrackingSnippet forms the
        // same name and kPagePattern matches it, so the three must change together.
        const CString remote = prefix + "_ZV_" + record.SalesNum + ".html";
        if (m_bConfirmEachOrder) {
            uploaded = FtpSendFile(m_sFtpServer, m_sUsername, m_sPassword, workFile, remote,
                                   m_bPassiveFTP != FALSE, m_nFtpPort) == 0;
        } else {
            line.Format("Transfering %s to %s", workFile, remote);
            g_Log.AddLine(line);
            // Unlike FtpSendFile, this call reports success as nonzero, hence the opposite test.
            uploaded = FtpPutFileA(connection, workFile, remote, FTP_TRANSFER_TYPE_ASCII, 0) != FALSE;
            if (!uploaded) {
                line.Format("Error copying file (%s)", GetInternetErrorText());
                g_Log.AddLine(line);
            }
        }
        // Noted only after a successful upload. The result of the note is not used, so an order
        // whose memo could not be written still counts as sent.
        if (uploaded && m_bSetMemo) {
            CDBAccess db;
            AppendOrderMemoNote(nOrderSeq, m_sMemoValue, db);
        }
        g_Log.Indent(-1);
        if (!uploaded) {
            line.Format("Can't send tracking details to server for %s", record.SalesNum);
            g_Log.AddLine(line);
        }
    }
    ::unlink(workFile);
    return uploaded;
}

// Works with the values this object holds now rather than a fresh copy for the site. The pattern
// takes in names such as "_ZV_1042.html"; a failure page named "OrderTrackingFailed.html" does not
// match it and stays.
void CTrackOptions::RemoveTrackingFiles() {
    if (MessageBoxA(nullptr,
                    "Are you sure that you want to remove all of the tracking files from your server?",
                    "Fennick Order Processing", MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    // Starts after the question, so a refusal shows no results window.
    CResultsCapture capture;
    RunReported(kTrackOptionsTitle, [&] {
        SetErrorStep(7);
        FtpRemoveFiles(m_sFtpServer, m_sUsername, m_sPassword, m_sFtpDirectory, kPagePattern,
                       m_bPassiveFTP != FALSE, m_nFtpPort);
    });
    capture.ShowResults("Order Details removal");
}
