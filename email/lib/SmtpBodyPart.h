#pragma once
// One MIME body part: a text, or an attachment read from a file, with its child parts.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"
#include "email/lib/Base64Buffer.h"

#include <memory>
#include <vector>

class CSmtpBodyPart {
public:
    CSmtpBodyPart();
    // Copies everything but the coder, the boundary and the parent; children are deep copies.
    CSmtpBodyPart(const CSmtpBodyPart& other);
    CSmtpBodyPart& operator=(const CSmtpBodyPart& other);
    virtual ~CSmtpBodyPart();

    // Line ends become CR LF; the content type becomes text/plain.
    void SetText(const CString& text);
    CString GetText() const { return m_sText; }
    // Makes the part an attachment of type application/octet-stream, titled by the file name.
    bool SetFilename(const CString& path);
    CString GetFilename() const { return m_sFilename; }
    CString GetTitle() const { return m_sTitle; }

    // Each gives the part's bytes as sent, NUL-terminated, with their length. GetHeader is false
    // for a part without a parent and for a title or header value that holds a line break or
    // another control byte; GetBody is false for an attachment that cannot be read or is too big.
    bool GetHeader(std::unique_ptr<char[]>& buffer, int& length);
    bool GetBody(bool dotStuff, std::unique_ptr<char[]>& buffer, int& length);
    bool GetFooter(std::unique_ptr<char[]>& buffer, int& length);

    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    // Adds a copy of the part and returns its index.
    int AddChild(const CSmtpBodyPart& part);
    // Returns the number of children left.
    int RemoveChild(int index);
    void RemoveAllChildren();
    CSmtpBodyPart* GetChild(int index);
    // The first child of exactly this content type (case matters), or none.
    CSmtpBodyPart* FindChildByType(const CString& contentType);
    CSmtpBodyPart* GetParent() const { return m_pParent; }

    CString GetContentType() const { return m_sContentType; }
    void SetContentType(const CString& type) { m_sContentType = type; }
    CString GetCharset() const { return m_sCharset; }
    void SetCharset(const CString& charset) { m_sCharset = charset; }
    CString GetBoundary() const { return m_sBoundary; }
    void SetContentBase(const CString& base) { m_sContentBase = base; }
    void SetContentID(const CString& id) { m_sContentID = id; }
    void SetContentLocation(const CString& location) { m_sContentLocation = location; }
    void SetQuotedPrintable(bool on) { m_bQuotedPrintable = on; }
    void SetBase64(bool on) { m_bBase64 = on; }
    void SetMaxAttachmentSize(DWORD size) { m_dwMaxAttachmentSize = size; }
    bool IsAttachment() const { return !m_sFilename.IsEmpty(); }

    static constexpr DWORD kDefaultMaxAttachmentSize = 52428800;

private:
    void CopyFrom(const CSmtpBodyPart& other);

    CString m_sFilename;
    CString m_sTitle;
    CString m_sContentType = "text/plain";
    CString m_sCharset = "UTF-8";
    CString m_sContentBase;
    CString m_sContentID;
    CString m_sContentLocation;
    CString m_sText;
    CBase64Buffer m_Coder;
    std::vector<std::unique_ptr<CSmtpBodyPart>> m_Children;
    CSmtpBodyPart* m_pParent = nullptr;
    CString m_sBoundary;
    bool m_bQuotedPrintable = true;
    bool m_bBase64 = false;
    DWORD m_dwMaxAttachmentSize = kDefaultMaxAttachmentSize;
};
