#pragma once
// One message sent with a given set of mail settings. The windows that test the settings sit below
// the mailer, so they send through this interface; the mail library implements it and each
// program installs that implementation at start.
#include "Common/Settings/RunListBox.h"
#include "Platform/Afx/String.h"

struct MailSendRequest {
    // The mailer's settings: connection type negative takes everything but the product id from the
    // stored setup of the site; 0 is MAPI, positive SMTP with the values given here.
    CString site;
    int connectionType = -1;
    CString host;
    int port = 0;
    CString senderName;
    CString senderAddress;
    CString userName;
    CString password;
    int productId = 0;
    int loginMethod = -1;
    bool useSSL = false;
    // The message.
    CString to;
    CString subject;
    CString body;
};

class CMailSendService {
public:
    virtual ~CMailSendService() = default;
    // 0 when the message went out, else the mailer's failure code. Every step is a run-log line.
    virtual int Send(const MailSendRequest& request) = 0;

    // The program's implementation (none until one is installed); returns the previous one.
    static CMailSendService* Install(CMailSendService* service);
    static CMailSendService* Installed();

    static constexpr int kNotAvailable = -10;

    // Sends with the run log pointed at listBox and silent on this thread, so that every line of
    // the send, and any failure report, lands in that list instead of a box; the run log's own
    // list box and silence come back on every way out.
    static int SendToList(CRunListBox* listBox, const MailSendRequest& request);
};
