/*
 * Builds a mailer from one request's settings and sends a single message without copies,
 * attachments or zipping, handing back the mailer's own result code.
 */
#include "email/lib/MailerSendService.h"

#include "email/lib/Mailer.h"

int CMailerSendService::Send(const MailSendRequest& request) {
    CMailer mailer(request.site, request.connectionType, request.host, request.port, request.senderName,
                   request.senderAddress, request.userName, request.password, request.productId,
                   request.loginMethod, request.useSSL);
    return mailer.Send(request.to, CString(), request.subject, request.body, CString(), false, CString());
}
