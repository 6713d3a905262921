#pragma once
// The mail send service on the mailer: one CMailer per message, made and destroyed inside the
// call, so its closing lines reach the same list as the rest of the send.
#include "Common/Settings/MailSendService.h"

class CMailerSendService : public CMailSendService {
public:
    int Send(const MailSendRequest& request) override;
};
