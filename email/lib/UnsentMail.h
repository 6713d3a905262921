#pragma once
// Mail that could not be sent, kept on disk until a later send gets it out: one file per message
// in a folder of the program folder, each written whole or not at all, holding the recipients,
// the subject and the text. Nothing of the mail setup is kept (no server, no password): the
// mailer of the later send brings the setup of its day.
#include "Platform/Afx/String.h"

#include <vector>

class CRunLinesFile;

class CUnsentMail {
public:
    static constexpr const char* kFolderName = "Unsent mail";

    struct Message {
        CString path; // empty for a message that is not on disk
        CString to;
        CString subject;
        CString body; // a message on disk keeps its text there (ReadBody), from bodyOffset on
        long long bodyOffset = 0;
    };

    // The folder "Unsent mail" beside the program log when none is given.
    explicit CUnsentMail(const CString& folder = CString());

    // Writes the message as a new file of the folder and returns its path; empty when it could
    // not be written (no folder, a full disk) or the recipients or subject hold a line break,
    // which no mailer would send.
    CString Keep(const CString& to, const CString& subject, const CString& body);
    // The same with a run's lines as the text, each followed by CR LF, copied a buffer at a time.
    CString Keep(const CString& to, const CString& subject, const CRunLinesFile& lines);
    // The kept messages, oldest first, without their texts: a run's mail can be larger than the
    // memory it may take. Files of other kinds are left alone, and so are the parts a writer still
    // alive is writing; those of a killed writer are removed.
    std::vector<Message> Load() const;
    // The whole text of a loaded message.
    static CString ReadBody(const Message& message);
    bool Remove(const Message& message) const;

    const CString& Folder() const { return m_sFolder; }

private:
    CString m_sFolder;
};
