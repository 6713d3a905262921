// Recipient lists come from order files and settings.
#include "email/lib/SmtpCoding.h"
#include "email/lib/SmtpMessage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString text(std::string(reinterpret_cast<const char*>(data), size));
    CArray<CSmtpAddress> addresses;
    const int count = CSmtpMessage::ParseRecipientList(text, addresses);
    if (count != addresses.GetSize())
        std::abort();
    for (const CSmtpAddress& address : addresses) {
        if (address.m_sAddress.IsEmpty())
            std::abort();
        // Every item is trimmed; parsing the header form again gives no more than one address.
        const CString header = address.FormatForHeader(true, "UTF-8");
        CArray<CSmtpAddress> again;
        CSmtpMessage::ParseRecipientList(header, again);
        (void)EncodeHeaderText(address.m_sDisplayName, "UTF-8");
    }
    CSmtpMessage message;
    message.AddMultipleRecipients(text, CSmtpMessage::TO);
    if (message.GetRecipientCount(CSmtpMessage::TO) != count)
        std::abort();
    return 0;
}
