#pragma once
// Messages between users at different PCs of one installation, carried as notices of a notice file:
// the addressee PC's name, "||", the sender PC's name, "~~" and the message. The window that shows a
// message and takes the answer (CUserMessageDlg) belongs to the main program; what it does with the
// notice file and the settings is here.
#include "Platform/Afx/String.h"

class CMessageFile;

// The private notice file of a data folder, which carries the messages.
inline constexpr const char* kUserMessageFileName = "LPMBK";

// The reply field's limit, in bytes as every text limit of the windows.
constexpr int kMaxUserMessageReplyLength = 100;

// "%s||%s~~%s"
CString FormatUserMessage(const CString& addressee, const CString& sender, const CString& message);
// Sender and message of a notice: the text after the first "||", cut at its first "~~". False, with
// both emptied, when either separator is missing.
bool SplitUserMessage(const CString& notice, CString& sender, CString& message);
// "You have received a message from %s"
CString FormatUserMessageCaption(const CString& sender);

// When the window opens: splits the notice and takes it out of the notice file in the folder, so
// that it is shown once. Any other notice is left where it is and gives false.
bool ReceiveUserMessage(CMessageFile& notices, const CString& folder, const CString& notice, CString& sender,
                        CString& message);

// The last reply sent from this PC, offered as the next one.
CString ReadLastUserMessageReply();

// The window's OK: remembers the reply and posts it to the sender of the message, from this PC, in
// the folder. The posted reply stays in the file until its addressee reads it, whatever the
// notice file object does afterwards. A reply over the limit is refused untouched. True when the
// reply is in the file.
bool SendUserMessageReply(CMessageFile& notices, const CString& folder, const CString& sender,
                          const CString& reply);
